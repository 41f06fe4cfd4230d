#!/usr/bin/env bash
# CPU use of the idle program: the release build on the offscreen platform, fresh settings (no detector
# connects), measured over all threads of the process from WARMUP seconds after start for SPAN seconds.
# Prints the share of one core in percent, then each thread's share.
# Usage: scripts/idle_cpu.sh [BINARY]   (WARMUP=10 SPAN=60 by default; set them in the environment)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
binary=${1:-$root/build/bin/ZarvaneVesk}
warmup=${WARMUP:-10}
span=${SPAN:-60}
[[ -x $binary ]] || { echo "no program at $binary (make build first)" >&2; exit 1; }

work=$(mktemp -d /tmp/zv-idle.XXXXXX)
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime \
  QT_QPA_PLATFORM=offscreen "$binary" >"$work/out.log" 2>&1 &
pid=$!

# utime + stime in clock ticks: of the whole process, or of one thread's stat file; stime alone.
ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$1" 2>/dev/null || echo 0; }
systicks() { awk '{ sub(/^.*\) /, ""); print $13 }' "$1" 2>/dev/null || echo 0; }
declare -A before
snapshot() {
  local -n into=$1
  into=()
  for t in /proc/"$pid"/task/*; do into[${t##*/}]=$(ticks "$t/stat"); done
}

sleep "$warmup"
kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/out.log" >&2; exit 1; }
start=$(ticks /proc/"$pid"/stat)
startSys=$(systicks /proc/"$pid"/stat)
snapshot before
sleep "$span"
kill -0 "$pid" 2>/dev/null || { echo "the program ended early:" >&2; cat "$work/out.log" >&2; exit 1; }
end=$(ticks /proc/"$pid"/stat)
endSys=$(systicks /proc/"$pid"/stat)
declare -A after
snapshot after

hz=$(getconf CLK_TCK)
awk -v d=$((end - start)) -v k=$((endSys - startSys)) -v hz="$hz" -v s="$span" \
  'BEGIN { printf "idle CPU: %.3f%% of one core (%d ticks of 1/%d s in %d s, %d of them in the kernel)\n", 100 * d / hz / s, d, hz, s, k }'
for tid in "${!after[@]}"; do
  name=$(cat /proc/"$pid"/task/"$tid"/comm 2>/dev/null || echo "?")
  d=$((after[$tid] - ${before[$tid]:-0}))
  awk -v d=$d -v hz="$hz" -v s="$span" -v n="$name" -v t="$tid" 'BEGIN { printf "  thread %-8s %-16s %.3f%%\n", t, n, 100 * d / hz / s }'
done
