#!/bin/bash
# Builds the C libraries the browser build links (SDL2, FreeType, SDL2_ttf, SDL2_mixer, Box2D,
# zlib) with emscripten, from Debian's own sources (`apt-get source`), into a prefix kept
# outside the build folder, and prints that prefix on its last line.
#
# The prefix is keyed by the emcc version and the source versions, so a second run (or a fresh
# clone on the same machine) finds it built and does nothing. Location:
#   $SPIRESIEGE_WEB_DEPS, else ${XDG_CACHE_HOME:-~/.cache}/spire-siege/web-deps
# emscripten's "ports" download from the internet and are never used.
#
#   build-web-deps.sh --check   only says whether the libraries are built: prints the prefix and
#                               exits 0 when they are, exits 3 when not (nothing is fetched)
set -euo pipefail

CHECK=0
[ "${1:-}" = "--check" ] && CHECK=1

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}

JOBS=${JOBS:-$(nproc)}
CACHE=${SPIRESIEGE_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/spire-siege/web-deps}
PACKAGES="libsdl2 freetype libsdl2-ttf libsdl2-mixer box2d zlib"

log() { echo "build-web-deps: $*" >&2; }

command -v emcc >/dev/null || { log "emcc is missing (apt-get install emscripten)"; exit 1; }
EMCC_VERSION=$(emcc --version 2>/dev/null | head -1 | sed 's/.* \([0-9][0-9.]*\) .*/\1/')

# Debian's source packages need a deb-src entry; add one beside the deb entry when missing.
ensure_deb_src() {
    if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then return; fi
    local src=/etc/apt/sources.list.d/spiresiege-debian-src.sources
    log "adding a deb-src entry ($src)"
    local sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo tee "$src" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    $sudo apt-get update >&2
}

if [ $CHECK = 1 ]; then
    apt-get source --print-uris libsdl2 >/dev/null 2>&1 || { log "no deb-src entry yet: the libraries are not built"; exit 3; }
else
    ensure_deb_src
fi
# Versions of the sources apt would give today: part of the cache key.
VERSIONS=""
for p in $PACKAGES; do
    v=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
    [ -n "$v" ] || { log "apt knows no source package $p (is a deb-src entry there? apt-get update?)"; exit $((CHECK ? 3 : 1)); }
    VERSIONS="$VERSIONS $p=$v"
done
KEY=$(printf 'emcc %s%s rev2' "$EMCC_VERSION" "$VERSIONS" | sha1sum | cut -c1-12)
PREFIX="$CACHE/$KEY"

if [ -f "$PREFIX/.complete" ]; then
    log "libraries cached in $PREFIX"
    echo "$PREFIX"
    exit 0
fi
if [ $CHECK = 1 ]; then
    log "the libraries are not built yet (they would go to $PREFIX)"
    exit 3
fi

log "building into $PREFIX (emcc $EMCC_VERSION;$VERSIONS)"
WORK="$CACHE/work-$KEY"
# An interrupted or failed run keeps what it finished: each library has its own stamp.
mkdir -p "$WORK/src" "$PREFIX"
if [ ! -f "$WORK/src/.unpacked" ]; then
    rm -rf "$WORK/src" && mkdir -p "$WORK/src"
    ( cd "$WORK/src" && apt-get source --download-only $PACKAGES >&2 )
    for dsc in "$WORK"/src/*.dsc; do
        ( cd "$WORK/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null )
    done
    touch "$WORK/src/.unpacked"
fi
srcdir() { find "$WORK/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

COMMON=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX"
        -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)
build() {  # name source-dir cmake-args...
    local name=$1 dir=$2; shift 2
    local t0=$SECONDS
    [ -f "$PREFIX/.built-$name" ] && return 0
    emcmake cmake -S "$dir" -B "$WORK/b-$name" "${COMMON[@]}" "$@" >"$WORK/$name.log" 2>&1 &&
        cmake --build "$WORK/b-$name" -j "$JOBS" >>"$WORK/$name.log" 2>&1 &&
        cmake --install "$WORK/b-$name" >>"$WORK/$name.log" 2>&1 ||
        { log "$name failed, see $WORK/$name.log"; tail -20 "$WORK/$name.log" >&2; return 1; }
    touch "$PREFIX/.built-$name"
    log "$name built in $((SECONDS - t0)) s"
}

# zlib's own CMake file insists on a shared library as well: its sources are compiled directly.
build_zlib() {
    local dir t0=$SECONDS
    [ -f "$PREFIX/.built-zlib" ] && return 0
    dir=$(srcdir zlib)
    mkdir -p "$WORK/b-zlib" "$PREFIX/include" "$PREFIX/lib"
    ( cd "$WORK/b-zlib" &&
      for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
          emcc -O2 -DHAVE_UNISTD_H -DHAVE_STDARG_H -c "$dir/$f.c" -o "$f.o" || exit 1
      done &&
      emar rcs "$PREFIX/lib/libz.a" ./*.o ) >"$WORK/zlib.log" 2>&1 ||
        { log "zlib failed, see $WORK/zlib.log"; tail -20 "$WORK/zlib.log" >&2; return 1; }
    cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
    touch "$PREFIX/.built-zlib"
    log "zlib built in $((SECONDS - t0)) s"
}

# SDL, FreeType and Box2D do not depend on each other; SDL2_ttf and SDL2_mixer need SDL.
build sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
p1=$!
# FreeType's gzip support uses our zlib (its own copy would clash with it at link time).
( build_zlib && build freetype "$(srcdir freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$PREFIX/include" -DZLIB_LIBRARY="$PREFIX/lib/libz.a" ) &
p2=$!
build box2d "$(srcdir box2d)" -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF &
p4=$!
wait $p1; wait $p2
build sdl2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF &
p5=$!
build sdl2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF &
p6=$!
wait $p4; wait $p5; wait $p6
rm -rf "$WORK"
touch "$PREFIX/.complete"
log "libraries ready in $PREFIX"
echo "$PREFIX"
