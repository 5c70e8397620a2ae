#!/usr/bin/env bash
# Benchmark of the main program (not a test):
#  1. realtime pacing, headless: CPU time (user + system, from /proc) over 30 s of wall time
#     once the main loop runs, with the track off and with the track on and 10 locomotives;
#  2. free pacing under callgrind: instructions per main-loop pass, track off and track on;
#  3. (only when asked: "load") realtime pacing beside as many busy-looping processes as the
#     machine has cores: 60 s with the track on and 10 locomotives, the packets the track
#     monitor found malformed, per 10^4.
# Usage: scripts/bench_main.sh [build dir] [realtime|callgrind|load]   (default: build, 1 and 2)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
only=${2:-}
prog="$build/bin/spoorvex"
[ -x "$prog" ] || { echo "bench_main: $prog is not built" >&2; exit 1; }
work=$(mktemp -d /tmp/spx-bench-XXXXXX)
busy=()  # the busy loops of the load benchmark
trap 'kill "${busy[@]}" 2>/dev/null; rm -rf "$work"' EXIT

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

# realtime beside a busy loop on every core
load() {
  local dir="$work/load" n i t0 t1
  mkdir -p "$dir"
  database > "$dir/spoorvex.dbf"
  # on at 10 s, off at 70 s by the program itself (an end taken mid-packet would cut one)
  printf '10000 key Space\n70000 key Space\n71000 stop\n' > "$dir/script.txt"
  n=$(nproc)
  for ((i = 0; i < n; i++)); do (while :; do :; done) & busy+=($!); done
  t0=$(date +%s.%N)
  (cd "$dir" && SPX_PACE=realtime SPX_SCREEN=headless SPX_COM2=none SPX_SCRIPT=script.txt \
     SPX_STOP_AFTER=80 "$prog" </dev/null >/dev/null 2>&1) || true
  t1=$(date +%s.%N)
  local la; la=$(cut -d" " -f1 /proc/loadavg)
  kill "${busy[@]}" 2>/dev/null || true
  wait "${busy[@]}" 2>/dev/null || true
  busy=()
  (cd "$dir" && "$build/bin/spx-pc" track) | awk -v n="$n" -v la="$la" -v t0="$t0" -v t1="$t1" '/^packets:/ {
    v = $2; m = $4
    printf "realtime beside %d busy loops (load average %s), 71 s of virtual time in %.1f s of wall time,\n", n, la, t1 - t0
    printf "  track on for 60 s: %d packets, %d malformed (%.1f per 10^4)\n", v + m, m, (v + m) ? 1e4 * m / (v + m) : 0 }'
}

if [ "$only" = load ]; then
  load
  exit 0
fi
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
