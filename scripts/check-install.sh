#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and plays a few headless frames from there: the
# installed game must find its assets under PREFIX/share/spire-siege, not in the source tree.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: $0 BUILD_DIR}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/spiresiege share/spire-siege/levels/ExcelLevelDesign.csv share/spire-siege/skeletons/humanoid.json \
         share/spire-siege/locale/ja/LC_MESSAGES/spiresiege.mo; do
    [[ -e "$prefix/$f" ]] || { echo "install: $f missing under the prefix"; exit 1; }
done

# A sanitizer build: system libraries' process-lifetime caches are not our leaks.
printf 'leak:libfontconfig.so\nleak:libfreetype.so\nleak:libSDL2-2.0.so\nleak:libSDL2_ttf-2.0.so\nleak:libSDL2_mixer-2.0.so\nleak:libdbus-1.so\n' \
    >"$scratch/lsan.supp"
log="$scratch/run.log"
if ! env -u SPIRESIEGE_ASSETS SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SPIRESIEGE_LOG=info \
    LSAN_OPTIONS="suppressions=$scratch/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$prefix/bin/spiresiege" --headless --frames 30 --data-dir "$scratch/data" \
    --screenshot "$scratch/frame.png" >"$log" 2>&1; then
    cat "$log"; echo "install: the installed game failed"; exit 1
fi
grep -q "Assets from $prefix/share/spire-siege (the install location)" "$log" || {
    cat "$log"; echo "install: the installed game did not read its assets from the prefix"; exit 1; }
[[ -s "$scratch/frame.png" ]] || { echo "install: no frame drawn"; exit 1; }
echo "install check passed"
