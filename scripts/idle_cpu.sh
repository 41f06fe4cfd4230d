#!/usr/bin/env bash
# CPU use of the idle program beside its floor: the release build on the offscreen platform, fresh settings
# (no detector connects), and next to it the bare Qt program of bench/bare_tick (one main window of the
# program's size, an empty 15 ms timer). Both run at once, so they meet the same load, and are read in
# turn, slice by slice, over all their threads from WARMUP seconds after start for SPAN seconds.
# Prints each one's share of one core in percent, the ratio, then the program's threads.
# Usage: scripts/idle_cpu.sh [BINARY [BARE]]   (WARMUP=10 SPAN=60 SLICES=6 by default; set them in the environment)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/bin/ZarvaneVesk}
bare=${2:-$root/build/bench/zv_bare_tick}
warmup=${WARMUP:-10}
span=${SPAN:-60}
slices=${SLICES:-6}
[[ -x $binary ]] || { echo "no program at $binary (make build first)" >&2; exit 1; }
[[ -x $bare ]] || { echo "no bare program at $bare (build with benchmarks first)" >&2; exit 1; }

work=$(mktemp -d /tmp/zv-idle.XXXXXX)
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
pid=
barePid=
stop() {
  local p=$1
  if [[ -n $p ]] && kill -0 "$p" 2>/dev/null; then
    kill -TERM "$p" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$p" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$pid"
  stop "$barePid"
  rm -rf "$work"
}
trap cleanup EXIT

XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
  QT_QPA_PLATFORM=offscreen "$binary" >"$work/out.log" 2>&1 &
pid=$!
XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen "$bare" >"$work/bare.log" 2>&1 &
barePid=$!

# utime + stime in clock ticks: of the whole process, or of one thread's stat file; stime alone.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0; }
declare -A before
snapshot() {
  local -n into=$1
  into=()
  for t in /proc/"$pid"/task/*; do into[${t##*/}]=$(ticks "$t/stat"); done
}
alive() {
  kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/out.log" >&2; exit 1; }
  kill -0 "$barePid" 2>/dev/null || { echo "the bare program ended early:" >&2; cat "$work/bare.log" >&2; exit 1; }
}

sleep "$warmup"
alive
snapshot before
total=0
bareTotal=0
slice=$(awk -v s="$span" -v n="$slices" 'BEGIN { printf "%.3f", s / n }')
for ((i = 0; i < slices; i++)); do
  # In turn: the program's reading first on even slices, the bare program's first on odd ones.
  if ((i % 2 == 0)); then
    a=$(ticks /proc/"$pid"/stat); b=$(ticks /proc/"$barePid"/stat)
    sleep "$slice"
    a2=$(ticks /proc/"$pid"/stat); b2=$(ticks /proc/"$barePid"/stat)
  else
    b=$(ticks /proc/"$barePid"/stat); a=$(ticks /proc/"$pid"/stat)
    sleep "$slice"
    b2=$(ticks /proc/"$barePid"/stat); a2=$(ticks /proc/"$pid"/stat)
  fi
  total=$((total + a2 - a))
  bareTotal=$((bareTotal + b2 - b))
done
alive
declare -A after
snapshot after

hz=$(getconf CLK_TCK)
awk -v d=$total -v b=$bareTotal -v hz="$hz" -v s="$span" 'BEGIN {
  printf "idle CPU: %.3f%% of one core (%d ticks of 1/%d s in %d s)\n", 100 * d / hz / s, d, hz, s
  printf "bare Qt program, same run: %.3f%% of one core (%d ticks)\n", 100 * b / hz / s, b
  if (b > 0) printf "ratio: %.2f\n", d / b; else print "ratio: n/a (the bare program used no measurable time)"
}'
for tid in "${!after[@]}"; do
  name=$(cat /proc/"$pid"/task/"$tid"/comm 2>/dev/null || echo "?")
  d=$((after[$tid] - ${before[$tid]:-0}))
  awk -v d=$d -v hz="$hz" -v s="$span" -v n="$name" -v t="$tid" 'BEGIN { printf "  thread %-8s %-16s %.3f%%\n", t, n, 100 * d / hz / s }'
done
