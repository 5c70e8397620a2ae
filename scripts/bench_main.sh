#!/usr/bin/env bash
# Benchmark of the main program (not a test):
#  1. realtime pacing, headless: CPU time (user + system, from /proc) over 30 s of wall time
#     once the main loop runs, with the track off and with the track on and 10 locomotives;
#  2. free pacing under callgrind: instructions per main-loop pass, track off and track on.
# Usage: scripts/bench_main.sh [build dir] [realtime|callgrind]   (default: build, both)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
only=${2:-}
prog="$build/bin/spoorvex"
[ -x "$prog" ] || { echo "bench_main: $prog is not built" >&2; exit 1; }
work=$(mktemp -d /tmp/spx-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

# Ten locomotives of mixed types with functions on, two turnouts.
database() {
  local types=(N1 N3 MN M5 NB N1 MN N3 M5 MO) i=0 t
  for t in "${types[@]}"; do
    i=$((i + 1))
    local addr=$((i + 2)); [ "$t" = N3 ] && addr=$((1000 + i))
    printf '%s  "Loc %-14d" %5d %5d     %2d %2d' "$t" "$i" "$addr" 0 1 0
    printf '%3d' 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0
    printf ' \n'
  done
  printf 'NA      5    1 \nMA      6    1 \n'
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# realtime: start-up (calibration) first, then 30 s measured
realtime() {
  local name=$1 script=$2 dir="$work/$1"
  mkdir -p "$dir"
  database > "$dir/spoorvex.dbf"
  printf '%s' "$script" > "$dir/script.txt"
  (cd "$dir" && SPX_PACE=realtime SPX_SCREEN=headless SPX_COM2=none SPX_SCRIPT=script.txt \
     SPX_STOP_AFTER=60 exec "$prog" </dev/null >/dev/null 2>&1) &
  local pid=$!
  sleep 15
  local t0 w0 t1 w1
  t0=$(ticks $pid); w0=$(date +%s.%N)
  sleep 30
  t1=$(ticks $pid); w1=$(date +%s.%N)
  kill $pid 2>/dev/null || true
  wait $pid 2>/dev/null || true
  local hz; hz=$(getconf CLK_TCK)
  awk -v a="$t0" -v b="$t1" -v hz="$hz" -v w0="$w0" -v w1="$w1" -v n="$name" \
    'BEGIN { cpu = (b - a) / hz; wall = w1 - w0;
             printf "%-26s cpu %.2f s over %.1f s wall: %.2f %% of one core\n", n, cpu, wall, 100 * cpu / wall }'
}

# callgrind, one run: "<instructions> <main-loop passes>"
cg_run() {
  local dir=$1 script=$2 stop=$3
  rm -rf "$dir"; mkdir -p "$dir"
  database > "$dir/spoorvex.dbf"
  printf '%s' "$script" > "$dir/script.txt"
  (cd "$dir" && SPX_PACE=free SPX_SCREEN=headless SPX_COM2=none SPX_SCRIPT=script.txt \
     SPX_STOP_AFTER=$stop valgrind --tool=callgrind --callgrind-out-file=cg.out "$prog" \
     </dev/null >/dev/null 2>&1) || true
  callgrind_annotate --inclusive=yes --tree=caller "$dir/cg.out" 2>/dev/null > "$dir/cg.txt"
  local total k
  total=$(grep 'PROGRAM TOTALS' "$dir/cg.txt" | awk '{gsub(",", "", $1); print $1}')
  # Keyboard runs once per main-loop pass: its callers are listed just above its own entry
  k=$(awk '/^ *[0-9,]+ .*< / { if (match($0, /\(([0-9,]+)x\)/)) { c = substr($0, RSTART + 1, RLENGTH - 3);
                                 gsub(",", "", c); sum += c } next }
           /\* +.*[^_]Keyboard\(\)/ { print sum; exit }
           { sum = 0 }' "$dir/cg.txt")
  echo "${total:-0} ${k:-0}"
}

# Instructions per main-loop pass in the steady state: the difference of two runs that stop
# 10 s of virtual time apart, so start-up and the switch-on are not counted.
passes() {
  local name=$1 script=$2 from=$3
  local a b
  a=$(cg_run "$work/cg-a" "$script" "$from")
  b=$(cg_run "$work/cg-b" "$script" "$((from + 10))")
  awk -v a="$a" -v b="$b" -v n="$name" 'BEGIN {
    split(a, x, " "); split(b, y, " ");
    if (y[2] - x[2] <= 0) { printf "%-26s callgrind figures not found\n", n; exit }
    printf "%-26s %d passes in 10 s, %.0f instructions per pass\n", n, y[2] - x[2],
           (y[1] - x[1]) / (y[2] - x[2]) }'
}

if [ "$only" != callgrind ]; then
  echo "== realtime, 30 s of wall time each"
  realtime "track off" ""
  realtime "track on, 10 locomotives" "10000 key Space
"
fi
[ "$only" = realtime ] && exit 0
if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  echo "== callgrind, free pacing"
  passes "track off" "" 12
  passes "track on, 10 locomotives" "10000 key Space
" 15
else
  echo "valgrind is not installed: no instruction counts"
fi
