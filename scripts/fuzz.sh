#!/usr/bin/env bash
# Fuzzing (CI runs it; not a test of its own): builds the fuzz targets with clang's libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, then runs each target
# reproducibly: every input of its seed corpus and of its regressions (the inputs of past
# findings) once, then a fixed number of runs from a fixed seed. A crash, a sanitizer report,
# a leak or a hang (an input that runs longer than 10 s) fails the run; the input is kept in
# build-fuzz/findings/ and belongs in the target's regressions once the fault is mended.
# New inputs the fuzzer finds go to a scratch directory, never into the repository.
#
# Usage: scripts/fuzz.sh [scale [seed]]
#   scale multiplies the runs (default 1, about ten minutes for all targets together);
#   a longer exploratory run outside CI: scripts/fuzz.sh 20 $RANDOM
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
scale=${1:-1}
seed=${2:-1}
build="$src/build-fuzz"
jobs=${JOBS:-8}

# target, the directory of its source, runs at scale 1 (each about two minutes)
targets=(
  "host_fuzz main 12000"
  "database_fuzz main 30000"
  "config_fuzz main 40000"
  "merge_fuzz main 20000"
  "exchange_fuzz tools/common/shared 100000"
)

cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DSPX_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz

findings="$build/findings"
mkdir -p "$findings"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/spx-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"  # the harnesses' working directories go with it

failed=0
for t in "${targets[@]}"; do
  read -r name dir runs <<<"$t"
  bin="$build/fuzz/$name"
  corpus="$src/$dir/fuzz/corpus/$name"
  regressions="$src/$dir/fuzz/regressions/$name"
  kept=("$corpus")
  [ -d "$regressions" ] && kept+=("$regressions")
  # the harnesses work in a directory of their own: every path given is absolute
  opts=(-timeout=10 -error_exitcode=1 -timeout_exitcode=1 -rss_limit_mb=4096
        "-artifact_prefix=$findings/$name-")
  echo "== $name: the kept inputs, then $((runs * scale)) runs from seed $seed"
  if ! "$bin" "${opts[@]}" -runs=0 "${kept[@]}" >"$scratch/$name.log" 2>&1 ||
     ! { mkdir -p "$scratch/$name" &&
         "$bin" "${opts[@]}" -seed="$seed" -runs=$((runs * scale)) -print_final_stats=1 \
           "$scratch/$name" "${kept[@]}" >>"$scratch/$name.log" 2>&1; }; then
    failed=1
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$scratch/$name.log" | head -20 || true
    echo "== $name FAILED (log: $findings/$name.log)"
    cp "$scratch/$name.log" "$findings/$name.log"
    continue
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added|^Done" "$scratch/$name.log" || true
done
exit $failed
