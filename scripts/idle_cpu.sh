#!/usr/bin/env bash
# CPU use of the idle program beside its floor: the release build on the offscreen platform, fresh settings
# (no detector connects), and next to it the bare Qt program of bench/bare_tick (one main window of the
# program's size, an empty 15 ms timer). Both run at once, so they meet the same load.
#
# How it is read, and why:
# - Time on the CPU comes from the scheduler's own count in nanoseconds (schedstat), summed over all
#   threads. The 1/100 s ticks of utime and stime are charged by sampling, which at half a percent of a
#   core swings a ratio by a fifth.
# - Each program is pinned to a core of its own. Two idle programs that share a core share its wake-ups:
#   whichever runs first after the core slept pays for waking it, and two copies of the same program then
#   differ by half. On cores of their own each pays its own.
# - Identical programs on different cores still differ by up to a quarter over a minute: one core may
#   share its hardware with a busy neighbour for a while. So the two swap cores every SWAP seconds
#   while they run, and each spends half of every round on each core.
# - The run is made in ROUNDS: each round starts both afresh (which starts first alternates), waits
#   WARMUP seconds and reads SPAN seconds. The totals over all rounds give the ratio; the median of the
#   rounds' own ratios is printed beside it, because one unlucky round moves a total by a third.
# Prints each round, each one's share of one core in percent over all rounds, and both ratios.
# Usage: scripts/idle_cpu.sh [BINARY [BARE]]
#   (ROUNDS=6 WARMUP=10 SPAN=30 SWAP=2 by default; set them in the environment; SWAP=0 never swaps)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/bin/ZarvaneVesk}
bare=${2:-$root/build/bench/zv_bare_tick}
rounds=${ROUNDS:-6}
warmup=${WARMUP:-10}
span=${SPAN:-30}
swap=${SWAP:-2}
[[ -x $binary ]] || { echo "no program at $binary (make build first)" >&2; exit 1; }
[[ -x $bare ]] || { echo "no bare program at $bare (build with benchmarks first)" >&2; exit 1; }

# The last two cores this shell may use; on a single core both share it.
mapfile -t cores < <(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) { for (c = $1; c <= $2; c++) print c } else print $1 }')
coreA=${cores[-1]}
coreB=${cores[-2]:-$coreA}

work=$(mktemp -d /tmp/zv-idle.XXXXXX)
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

startProgram() {
  rm -rf "$work/config" "$work/data" "$work/runtime"
  mkdir -p "$work/config" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
    QT_QPA_PLATFORM=offscreen taskset -c "$1" "$binary" >"$work/out.log" 2>&1 &
  pid=$!
}
startBare() {
  mkdir -p "$work/bare-runtime"
  chmod 700 "$work/bare-runtime"
  XDG_RUNTIME_DIR=$work/bare-runtime QT_QPA_PLATFORM=offscreen taskset -c "$1" "$bare" >"$work/bare.log" 2>&1 &
  barePid=$!
}
# Waits $1 seconds, moving both programs (all their threads) to each other's core every $swap seconds;
# $2 says which core the program is on at the start (0: coreA).
runSwapping() {
  local left=$1 side=$2 step
  if ((swap <= 0)); then
    sleep "$left"
    return
  fi
  while ((left > 0)); do
    step=$((swap < left ? swap : left))
    sleep "$step"
    left=$((left - step))
    side=$((1 - side))
    if ((side == 0)); then
      taskset -apc "$coreA" "$pid" >/dev/null; taskset -apc "$coreB" "$barePid" >/dev/null
    else
      taskset -apc "$coreB" "$pid" >/dev/null; taskset -apc "$coreA" "$barePid" >/dev/null
    fi
  done
}
# Nanoseconds on the CPU, summed over all the threads of a process.
processNs() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
alive() {
  kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/out.log" >&2; exit 1; }
  kill -0 "$barePid" 2>/dev/null || { echo "the bare program ended early:" >&2; cat "$work/bare.log" >&2; exit 1; }
}

total=0
bareTotal=0
ratios=()
for ((r = 0; r < rounds; r++)); do
  if ((r % 2 == 0)); then
    startProgram "$coreA"
    startBare "$coreB"
  else
    startBare "$coreA"
    startProgram "$coreB"
  fi
  sleep "$warmup"
  alive
  a=$(processNs "$pid"); b=$(processNs "$barePid")
  runSwapping "$span" $((r % 2))
  alive
  a=$(($(processNs "$pid") - a)); b=$(($(processNs "$barePid") - b))
  total=$((total + a))
  bareTotal=$((bareTotal + b))
  awk -v r=$r -v a=$a -v b=$b 'BEGIN { printf "round %d: program %.1f ms, bare %.1f ms, ratio %.2f\n", r + 1, a / 1e6, b / 1e6, (b > 0 ? a / b : 0) }'
  ratios+=("$(awk -v a=$a -v b=$b 'BEGIN { printf "%.4f", (b > 0 ? a / b : 0) }')")
  stop "$pid"
  stop "$barePid"
  pid=
  barePid=
done

awk -v d=$total -v b=$bareTotal -v s=$((rounds * span)) 'BEGIN {
  printf "idle CPU: %.3f%% of one core (%.1f ms on the CPU in %d s)\n", 100 * d / 1e9 / s, d / 1e6, s
  printf "bare Qt program, same runs: %.3f%% of one core (%.1f ms)\n", 100 * b / 1e9 / s, b / 1e6
  if (b > 0) printf "ratio: %.2f\n", d / b; else print "ratio: n/a (the bare program used no measurable time)"
}'
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { printf "median of the rounds'"'"' ratios: %.2f\n", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
