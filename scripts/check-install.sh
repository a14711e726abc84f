#!/usr/bin/env bash
# Installs a built tree into a staged scratch prefix (DESTDIR) and checks what a desktop and a
# packager see there: the front in bin, the game in libexec, the assets, launcher, icons,
# metainfo and man page, each validated; then plays from the install the way a menu starts it.
# The installed game must find its assets under the prefix, not in the source tree.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR}"
scratch="$(mktemp -d)"
game_pid=""
cleanup() { [[ -n "$game_pid" ]] && kill -KILL "$game_pid" 2>/dev/null; rm -rf "$scratch"; }
trap cleanup EXIT
# A prefix the build was not configured for, reached through DESTDIR as a package build does.
prefix_in_stage=/opt/spiresiege-check
DESTDIR="$scratch/stage" cmake --install "$build" --prefix "$prefix_in_stage" >/dev/null
prefix="$scratch/stage$prefix_in_stage"

fail() { echo "install: $*"; exit 1; }
bindir="$(cmake -L -N "$build" 2>/dev/null | sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p')"
bindir="${bindir:-bin}"
for f in "$bindir/spiresiege" libexec/spiresiege/spiresiege-game share/spire-siege/levels/ExcelLevelDesign.csv \
         share/spire-siege/skeletons/humanoid.json share/spire-siege/locale/ja/LC_MESSAGES/spiresiege.mo \
         share/applications/spiresiege.desktop share/metainfo/io.github.spiresiege.SpireSiege.metainfo.xml \
         share/man/man6/spiresiege.6 share/doc/spiresiege/LICENSE share/doc/spiresiege/THIRD-PARTY.md; do
    [[ -e "$prefix/$f" ]] || fail "$f missing under the prefix"
done
[[ ! -e "$prefix/$bindir/spiresiege-game" ]] || fail "spiresiege-game belongs in libexec, not on the PATH"

# Icons: a real PNG of the folder's size, with an alpha channel, for every size.
for size in 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/spiresiege.png"
    [[ -s "$icon" ]] || fail "no ${size}px icon"
    python3 - "$icon" "$size" <<'PY' || fail "icon ${size}px is not a ${size}x${size} RGBA PNG"
import struct, sys
data = open(sys.argv[1], 'rb').read(33)
size = int(sys.argv[2])
assert data[:8] == b'\x89PNG\r\n\x1a\n' and data[12:16] == b'IHDR'
w, h, depth, colour = struct.unpack('>IIBB', data[16:26])
assert (w, h, depth, colour) == (size, size, 8, 6), (w, h, depth, colour)
PY
done

# What desktops and software centres read, checked by their own validators.
launcher="$prefix/share/applications/spiresiege.desktop"
desktop-file-validate "$launcher" || fail "the launcher does not validate"
# What the validator leaves optional and a games menu relies on: the icon the install holds,
# the Game category, and the Japanese name and comment.
icon_name="$(sed -n 's/^Icon=//p' "$launcher")"
[[ -n "$icon_name" && -s "$prefix/share/icons/hicolor/256x256/apps/$icon_name.png" ]] \
    || fail "the launcher's Icon=$icon_name is not an installed icon"
grep -Eq '^Categories=(.*;)?Game;' "$launcher" || fail "the launcher is not in the Game category"
for key in 'Name\[ja\]' 'Comment\[ja\]'; do
    grep -Eq "^$key=.+" "$launcher" || fail "the launcher has no ${key//\\/}"
done
appstreamcli validate --no-net "$prefix/share/metainfo/io.github.spiresiege.SpireSiege.metainfo.xml" >"$scratch/as.log" 2>&1 \
    || { cat "$scratch/as.log"; fail "the metainfo does not validate"; }
man --warnings -l "$prefix/share/man/man6/spiresiege.6" >/dev/null 2>"$scratch/man.log" || true
[[ ! -s "$scratch/man.log" ]] || { cat "$scratch/man.log"; fail "the man page has formatting errors"; }

# A sanitizer build: system libraries' process-lifetime caches are not our leaks.
printf 'leak:libfontconfig.so\nleak:libfreetype.so\nleak:libSDL2-2.0.so\nleak:libSDL2_ttf-2.0.so\nleak:libSDL2_mixer-2.0.so\nleak:libdbus-1.so\n' \
    >"$scratch/lsan.supp"
export LSAN_OPTIONS="suppressions=$scratch/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
log="$scratch/run.log"
if ! env -u SPIRESIEGE_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPIRESIEGE_LOG=info \
    "$prefix/$bindir/spiresiege" --headless --frames 30 --data-dir "$scratch/data" \
    --screenshot "$scratch/frame.png" >"$log" 2>&1; then
    cat "$log"; fail "the installed game failed"
fi
grep -q "Assets from $prefix/share/spire-siege (the install location)" "$log" || {
    cat "$log"; fail "the installed game did not read its assets from the prefix"; }
[[ -s "$scratch/frame.png" ]] || fail "no frame drawn"

# The launcher's line as a menu starts it: the program found on the PATH, %u given no link.
exec_line="$(sed -n 's/^Exec=//p' "$prefix/share/applications/spiresiege.desktop")"
[[ "$exec_line" == *"%u"* ]] || fail "the launcher passes no link (%u)"
read -r -a words <<<"${exec_line//%u/}"
menu_log="$scratch/menu.log"
env -u SPIRESIEGE_ASSETS PATH="$prefix/$bindir:$PATH" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPIRESIEGE_LOG=info \
    SPIRESIEGE_DATA_DIR="$scratch/menu-data" "${words[@]}" >"$menu_log" 2>&1 &
game_pid=$!
for _ in $(seq 1 600); do
    grep -q "First frame presented" "$menu_log" && break
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q "First frame presented" "$menu_log" || { cat "$menu_log"; fail "started as the menu starts it, the game showed no frame"; }
kill -TERM "$game_pid"
code=0
wait "$game_pid" || code=$?
game_pid=""
[[ "$code" == 143 ]] || { cat "$menu_log"; fail "the game started from the launcher ended with $code, not by the quit signal (143)"; }
# In a real window (Xvfb): the window's class is the launcher's StartupWMClass, so the desktop
# ties the window to its menu entry and icon; its title is the launcher's name.
wm_class="$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/spiresiege.desktop")"
name="$(sed -n 's/^Name=//p' "$prefix/share/applications/spiresiege.desktop")"
export prefix bindir scratch wm_class name
xvfb-run -a -s "-screen 0 800x1000x24" bash -c '
    env -u SPIRESIEGE_ASSETS -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy SPIRESIEGE_LOG=info \
        SPIRESIEGE_DATA_DIR="$scratch/x-data" "$prefix/$bindir/spiresiege" >"$scratch/x.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do grep -q "First frame presented" "$scratch/x.log" && break; sleep 0.1; done
    window=""
    for _ in $(seq 1 150); do
        window="$(xdotool search --name "^$name\$" 2>/dev/null | head -1)"
        [[ -n "$window" ]] && break
        sleep 0.2
    done
    xprop -id "$window" WM_CLASS _NET_WM_NAME _NET_WM_ICON >"$scratch/xprop.txt" 2>&1
    kill -TERM "$pid"; wait "$pid"' || true
grep -q "WM_CLASS(STRING) = \"$wm_class\", \"$wm_class\"" "$scratch/xprop.txt" \
    || { cat "$scratch/x.log" "$scratch/xprop.txt"; fail "the window's class is not the launcher's StartupWMClass ($wm_class)"; }
grep -q "_NET_WM_NAME(UTF8_STRING) = \"$name\"" "$scratch/xprop.txt" || { cat "$scratch/xprop.txt"; fail "the window's title is not \"$name\""; }
grep -q "Icon (64 x 64)" "$scratch/xprop.txt" || { cat "$scratch/xprop.txt"; fail "the window has no icon"; }
echo "install check passed"
