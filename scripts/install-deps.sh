#!/bin/sh
# Installs the Debian packages the game needs, and only those that are missing.
# Safe to run again: it does nothing when everything is present.
#   scripts/install-deps.sh          what the game, its tests and benchmarks need (with the
#                                    browser build: emscripten, dpkg-dev for Debian's library
#                                    sources, Chromium and python3-websocket for its test)
#   scripts/install-deps.sh --bench  also what `make bench-report` compares against (Cairo, the
#                                    X virtual frame buffer for the idle window, hyperfine)
#   scripts/install-deps.sh --deb    also the Debian package tools `make deb` uses
set -eu

PACKAGES="cmake make g++ pkg-config git python3
libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libsdl2-image-dev
libbox2d-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
libcurl4-openssl-dev libfontconfig-dev zlib1g-dev libcpp-httplib-dev libtweeny-dev
libgtest-dev libgmock-dev googletest libbenchmark-dev
fonts-dejavu-core fonts-ipafont-gothic
clang libclang-rt-14-dev
libboost-locale-dev gettext
xdg-utils desktop-file-utils appstream man-db xvfb xauth xdotool x11-utils
emscripten dpkg-dev chromium python3-websocket"
if [ "${1:-}" = "--bench" ]; then
    PACKAGES="$PACKAGES libcairo2-dev xvfb xauth xdotool hyperfine"
fi
if [ "${1:-}" = "--deb" ]; then
    PACKAGES="$PACKAGES build-essential dpkg-dev debhelper lintian fakeroot"
fi

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    exit 0
fi

echo "install-deps: installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
if ! $SUDO apt-get install -y --no-install-recommends $missing; then
    echo "install-deps: install failed, refreshing the package lists and retrying"
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends $missing
fi
