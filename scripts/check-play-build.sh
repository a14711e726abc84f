#!/usr/bin/env bash
# `make play` and the Debian package configure the game without its tests: nothing the tests
# alone need (GoogleTest, Google Benchmark, SDL2_image, cpp-httplib) may be looked for then. The
# test-only packages are made unfindable; a configure that still asks for one of them fails.
#   scripts/check-play-build.sh SOURCE_DIR
set -euo pipefail
src="${1:?usage: $0 SOURCE_DIR}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "play build: $*"; exit 1; }

grep -A2 '^play:' "$src/Makefile" | grep -q -- '-DBUILD_TESTING=OFF' || fail "make play does not turn BUILD_TESTING off"
grep -q -- '-DBUILD_TESTING=OFF' "$src/debian/rules" || fail "the package build does not turn BUILD_TESTING off"

if ! cmake -S "$src" -B "$scratch/build" -DBUILD_TESTING=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_SDL2_image=ON >"$scratch/configure.log" 2>&1; then
    cat "$scratch/configure.log"
    fail "configuring without the tests needs a test-only package"
fi
! grep -q '^HTTPLIB_FOUND' "$scratch/build/CMakeCache.txt" || fail "cpp-httplib is looked for without the tests"
echo "play build check passed"
