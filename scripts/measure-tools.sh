#!/bin/sh
# Process times of the tools, against python3 reading the same sheet by the same rules:
#   scripts/measure-tools.sh [BUILD_DIR]     (hyperfine from Debian: apt-get install hyperfine)
# The sheet is the shipped levels repeated to 1,000 levels.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
sheet="$(mktemp --suffix=.csv)"
trap 'rm -f "$sheet"' EXIT
python3 - "$root/assets/levels/ExcelLevelDesign.csv" "$sheet" <<'PY'
import re, sys
blocks = re.findall(r"(Level\d+.*?\nEnd[^\n]*\n)", open(sys.argv[1]).read(), re.S)
out, n = [], 0
while n < 1000:
    for b in blocks[: 1000 - n]:
        n += 1
        out.append(re.sub(r"^Level\d+", "Level%d" % n, b))
open(sys.argv[2], "w").write("".join(out))
PY
cmp -s "$("$build/spiresiege" levels check "$sheet" >"$sheet.c"; echo "$sheet.c")" \
       "$(python3 "$root/scripts/levels_check.py" "$sheet" >"$sheet.p"; echo "$sheet.p")" \
  || { echo "measure: the tool and the python reading disagree" >&2; exit 1; }
rm -f "$sheet.c" "$sheet.p"
hyperfine -N --warmup 5 --min-runs 50 \
  "$build/spiresiege --help" \
  "$build/spiresiege levels check $sheet" \
  "$build/spiresiege-game levels check $sheet" \
  "python3 $root/scripts/levels_check.py $sheet"
