#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each one:
#   ./scripts/fuzz.sh smoke   a short run, part of `make test`
#   ./scripts/fuzz.sh long    a long run (FUZZ_SECONDS, default 600)
# The parser is built from its own sources only (no engine, no SDL), so the build is quick.
# A crash leaves its input under build-fuzz/artifacts/; keep it as a case in
# tests/data/levels/fuzz/, which every run replays first.
set -eu

mode="${1:-smoke}"
case "$mode" in
  smoke) seconds="${FUZZ_SECONDS:-15}" ;;
  long) seconds="${FUZZ_SECONDS:-600}" ;;
  *) echo "usage: $0 smoke|long" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
cxx="${FUZZ_CXX:-clang++}"
mkdir -p "$out/obj" "$out/artifacts" "$out/corpus/LevelParser"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx not found (scripts/install-deps.sh installs clang)" >&2
  exit 1
fi

flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
includes="-I$root/src -I$root/app"
sources="src/level/EditUtils.cpp src/level/SheetFile.cpp app/tools/LevelsTool.cpp src/foundation/Utils.cpp fuzz/LevelParserFuzz.cpp"
# Utils.cpp also carries engine helpers the parser never calls: built without instrumentation
# in per-function sections, the linker drops them and nothing of the engine is needed.
plain="src/foundation/Utils.cpp"

objects=""
pids=""
for src in $sources; do
  obj="$out/obj/$(echo "$src" | tr '/' '_').o"
  objects="$objects $obj"
  if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] || [ -n "$(find "$root/src/level" "$root/src/foundation" "$root/app/tools" -name '*.h' -newer "$obj" 2>/dev/null | head -n 1)" ]; then
    f="$flags"
    case " $plain " in *" $src "*) f="-std=c++20 -g -O1 -ffunction-sections -fdata-sections" ;; esac
    # shellcheck disable=SC2086
    "$cxx" $f $includes -c "$root/$src" -o "$obj" &
    pids="$pids $!"
  fi
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || { echo "fuzz: build failed" >&2; exit 1; }
# shellcheck disable=SC2086
"$cxx" $flags -Wl,--gc-sections $objects -lfmt -o "$out/LevelParserFuzz"

seeds="$root/tests/data/levels"
regressions="$seeds/fuzz"
# Replay the kept crash cases, then fuzz from the test sheets and the shipped one.
if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
  "$out/LevelParserFuzz" -runs=0 "$regressions"/*
fi
echo "fuzz: LevelParserFuzz for ${seconds}s"
status=0
"$out/LevelParserFuzz" \
  -max_total_time="$seconds" -timeout=5 -max_len=65536 -print_final_stats=1 \
  -dict="$root/fuzz/LevelParser.dict" -artifact_prefix="$out/artifacts/" \
  "$out/corpus/LevelParser" "$seeds" "$root/assets/levels" >"$out/LevelParserFuzz.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$out/LevelParserFuzz.log" >&2
  echo "fuzz: LevelParserFuzz failed; the input is in $out/artifacts/" >&2
  exit "$status"
fi
grep -E '^(Done|stat::(number_of_executed_units|new_units_added|peak_rss_mb))' "$out/LevelParserFuzz.log"
