#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs them all at once:
#   ./scripts/fuzz.sh smoke   every target briefly, part of `make test` (FUZZ_SECONDS, default 15)
#   ./scripts/fuzz.sh long    every target in parallel on all cores (FUZZ_SECONDS, default 1800;
#                             FUZZ_JOBS cores in all, default nproc), then the executions reached,
#                             per target and per core-second, and the load before and after
#   ./scripts/fuzz.sh weigh   every target on one core with inputs at the longest (FUZZ_SECONDS,
#                             default 60), from the corpus a long run left: the weight_<Name>
#                             figures below (microseconds per execution of processor time)
# Each target is built from its own sources only (no engine, no SDL), so the build is quick.
# A crash leaves its input under build-fuzz/artifacts/<target>/; keep it as a file in
# tests/data/fuzz/<target>/, which every run (smoke included) replays first.
set -eu

mode="${1:-smoke}"
case "$mode" in
  smoke) seconds="${FUZZ_SECONDS:-15}" ;;
  long) seconds="${FUZZ_SECONDS:-1800}" ;;
  weigh) seconds="${FUZZ_SECONDS:-60}" ;;
  *) echo "usage: $0 smoke|long|weigh" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
cxx="${FUZZ_CXX:-clang++}"
cores="${FUZZ_JOBS:-$(nproc)}"

if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz: $cxx not found (scripts/install-deps.sh installs clang)" >&2
  exit 1
fi

# Per target (fuzz/<name>Fuzz.cpp): instrumented sources, uninstrumented ones, libraries, the
# longest input and the weight that shares out the cores (what `weigh` prints, rounded).
# Uninstrumented sources carry helpers the target never calls: built in per-function sections,
# the linker drops what is unused and nothing of the engine is needed.
targets="LevelParser Preferences AnalyticsQueue RemoteConfig BuildSettings DeepLink"
sources_LevelParser="src/level/EditUtils.cpp src/level/SheetFile.cpp app/tools/LevelsTool.cpp"
plain_LevelParser="src/foundation/Utils.cpp"
libs_LevelParser="-lfmt"
# The biggest shipped level block is under 500 bytes: 1024 holds two, and the cost of an
# execution grows with its length.
maxlen_LevelParser=1024
weight_LevelParser=69
seeds_LevelParser="tests/data/levels assets/levels"
sources_Preferences="src/engine/PreferenceStore.cpp"
plain_Preferences="src/engine/Log.cpp src/engine/AtomicFile.cpp src/engine/FileWriterThread.cpp src/engine/platform/Browser.cpp"
libs_Preferences="-lspdlog -lfmt"
maxlen_Preferences=2048
weight_Preferences=18
sources_AnalyticsQueue="src/services/AnalyticsQueue.cpp"
maxlen_AnalyticsQueue=1024  # a record line is about 100 bytes
weight_AnalyticsQueue=57
sources_RemoteConfig="src/services/RemoteConfig.cpp"
maxlen_RemoteConfig=2048
weight_RemoteConfig=33
sources_BuildSettings="src/foundation/BuildSettings.cpp"
plain_BuildSettings="src/engine/Log.cpp src/engine/Assets.cpp src/engine/AtomicFile.cpp src/engine/platform/Browser.cpp"
libs_BuildSettings="-lspdlog -lfmt"
maxlen_BuildSettings=2048
weight_BuildSettings=20
sources_DeepLink="src/services/DeepLink.cpp"
maxlen_DeepLink=1024
weight_DeepLink=3

describe() {
  eval "sources=\${sources_$1:-}; plain=\${plain_$1:-}; libs=\${libs_$1:-}; maxlen=\${maxlen_$1:-4096}"
  eval "extra=\${seeds_$1:-}; weight=\${weight_$1:-10}"
}

flags="-std=c++20 -g -O2 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
plainflags="-std=c++20 -g -O2 -ffunction-sections -fdata-sections"
includes="-I$root/src -I$root/app -I$root/fuzz -DSPDLOG_FMT_EXTERNAL"
headers_newer() {
  [ -n "$(find "$root/src" "$root/app/tools" "$root/fuzz" -name '*.h' -newer "$1" 2>/dev/null | head -n 1)" ]
}

# --- build every target (objects in parallel) ------------------------------------------------
mkdir -p "$out/obj"
# Objects built with other flags are built again.
if [ "$(cat "$out/obj/flags" 2>/dev/null)" != "$flags $plainflags" ]; then
  rm -f "$out/obj/"*.o
  echo "$flags $plainflags" >"$out/obj/flags"
fi
pids=""
for name in $targets; do
  describe "$name"
  for src in $sources fuzz/${name}Fuzz.cpp $plain; do
    obj="$out/obj/$(echo "$src" | tr '/' '_').o"
    if [ ! -f "$obj" ] || [ "$root/$src" -nt "$obj" ] || headers_newer "$obj"; then
      f="$flags"
      case " $plain " in *" $src "*) f="$plainflags" ;; esac
      # shellcheck disable=SC2086
      "$cxx" $f $includes -c "$root/$src" -o "$obj" &
      pids="$pids $!"
    fi
  done
done
status=0
for pid in $pids; do wait "$pid" || status=1; done
[ "$status" -eq 0 ] || { echo "fuzz: build failed" >&2; exit 1; }
for name in $targets; do
  describe "$name"
  objects=""
  for src in $sources fuzz/${name}Fuzz.cpp $plain; do objects="$objects $out/obj/$(echo "$src" | tr '/' '_').o"; done
  # shellcheck disable=SC2086
  "$cxx" $flags -Wl,--gc-sections $objects $libs -o "$out/${name}Fuzz"
done

# --- replay the kept crash cases ---------------------------------------------------------------
# Allocation stacks cost a third of the run; a crash replayed by hand shows them in full.
export ASAN_OPTIONS="${ASAN_OPTIONS:-malloc_context_size=0}"
for name in $targets; do
  regressions="$root/tests/data/fuzz/$name"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
    "$out/${name}Fuzz" -runs=0 "$regressions"/* >"$out/${name}Replay.log" 2>&1 || {
      cat "$out/${name}Replay.log" >&2
      echo "fuzz: a kept case of $name fails again" >&2
      exit 1
    }
  fi
done

# --- fuzz every target at once -------------------------------------------------------------------
# Cores are shared out by weight: one each first, then the rest in proportion, what rounding
# leaves going to the heaviest.
total=0
for name in $targets; do describe "$name"; total=$((total + weight)); done
count=$(echo $targets | wc -w)
spare=$((cores - count))
[ "$spare" -ge 0 ] || spare=0
given=0
for name in $targets; do
  describe "$name"
  n=$((1 + spare * weight / total))
  eval "workers_$name=$n"
  given=$((given + n))
done
left=$((cores - given))
for name in $(for t in $targets; do describe "$t"; echo "$weight $t"; done | sort -rn | awk '{print $2}'); do
  [ "$left" -gt 0 ] || break
  eval "workers_$name=\$((workers_$name + 1))"
  left=$((left - 1))
done

load_before="$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo '?')"
pids=""
for name in $targets; do
  describe "$name"
  eval "workers=\$workers_$name"
  [ "$mode" = long ] || workers=1
  lengths=""
  [ "$mode" = weigh ] && lengths="-len_control=0"
  eval "workers_$name=$workers"
  corpus="$out/corpus/$name"
  mkdir -p "$corpus" "$out/artifacts/$name"
  seeds=""
  for d in "$root/tests/data/fuzz/$name" "$root/fuzz/seeds/$name"; do [ -d "$d" ] && seeds="$seeds $d"; done
  for d in $extra; do seeds="$seeds $root/$d"; done
  dict=""
  [ -f "$root/fuzz/$name.dict" ] && dict="-dict=$root/fuzz/$name.dict"
  # Several cores: that many whole fuzzing processes sharing the corpus folder (each logs to
  # fuzz-<n>.log in its run folder). They keep going without the restarts of fork mode, which
  # cost a fifth of the executions in a 90 s comparison.
  parallel=""
  [ "$workers" -gt 1 ] && parallel="-jobs=$workers -workers=$workers"
  rundir="$out/run/$name"
  mkdir -p "$rundir"
  rm -f "$rundir"/fuzz-*.log
  echo "fuzz: $name for ${seconds}s on $workers core(s), inputs up to $maxlen bytes"
  # `times` gives the processor time the fuzzing processes got: on a loaded machine that is less
  # than the wall time of their cores.
  # shellcheck disable=SC2086
  (
    cd "$rundir"
    rc=0
    "$out/${name}Fuzz" $parallel -max_total_time="$seconds" -timeout=5 -max_len="$maxlen" $lengths \
      -print_final_stats=1 $dict -artifact_prefix="$out/artifacts/$name/" "$corpus" $seeds || rc=$?
    times >"$rundir/times"
    exit "$rc"
  ) >"$out/$name.log" 2>&1 &
  pids="$pids $name:$!"
done
status=0
for entry in $pids; do
  name="${entry%%:*}"
  pid="${entry#*:}"
  if ! wait "$pid"; then
    status=1
    for log in "$out/$name.log" "$out/run/$name"/fuzz-*.log; do
      [ -f "$log" ] && grep -q ERROR "$log" && tail -n 60 "$log" >&2
    done
    echo "fuzz: $name failed; the input is in $out/artifacts/$name/ (keep it in tests/data/fuzz/$name/)" >&2
  fi
done
[ "$status" -eq 0 ] || exit 1

# --- what was reached ---------------------------------------------------------------------------
goal=10000000
for name in $targets; do
  eval "workers=\$workers_$name"
  # Every process prints its final stats.
  runs="$(cat "$out/$name.log" "$out/run/$name"/fuzz-*.log 2>/dev/null |
    awk '/^stat::number_of_executed_units/ {n += $2} END {print n + 0}')"
  verdict=""
  if [ "$mode" = long ] && [ "$seconds" -ge 1800 ]; then
    if [ "$runs" -ge "$goal" ]; then verdict=", goal of 10 M reached"; else verdict=", short of the 10 M goal"; fi
  fi
  # The second line of `times`: user and system time of the children, as 1m2.5s 0m0.25s.
  cpu="$(sed -n 2p "$out/run/$name/times" 2>/dev/null | tr 'ms' '  ' |
    awk -v runs="$runs" '{t = $1 * 60 + $2 + $3 * 60 + $4; if (t > 0) printf "%d per processor-second (%.0fs)", runs / t, t}')"
  echo "fuzz: $name: $runs executions in ${seconds}s on $workers core(s):" \
    "$((runs / seconds / workers)) per core-second, ${cpu:-no processor time}$verdict"
  if [ "$mode" = weigh ]; then
    sed -n 2p "$out/run/$name/times" 2>/dev/null | tr 'ms' '  ' |
      awk -v runs="$runs" -v name="$name" '{t = $1 * 60 + $2 + $3 * 60 + $4; if (runs > 0) printf "fuzz: weight_%s=%.0f\n", name, t * 1e6 / runs}'
  fi
done
echo "fuzz: load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo '?') on $(nproc) cores"
