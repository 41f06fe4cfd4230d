#!/usr/bin/env bash
# The libFuzzer targets of the byte parsers (built by `make fuzz-build` into build-fuzz/fuzz).
#   scripts/fuzz.sh smoke              each target on its seed corpus, fixed runs and seed (make test)
#   scripts/fuzz.sh run [SECONDS] [TARGET...]
#                                      fuzz for SECONDS each (default 600); new corpus entries go to
#                                      fuzz-out/<target>/corpus, findings to fuzz-out/<target>/crashes
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build-fuzz/fuzz
seeds=tests/data/fuzz
mode=${1:-smoke}
shift || true

targets() {
  if [ $# -gt 0 ]; then printf '%s\n' "$@"; else (cd "$bin" && ls fuzz_* | sort); fi
}

# Runs per target in the smoke test: a few seconds each on a small machine.
smoke_runs() {
  case "$1" in
    fuzz_graph_data) echo 200 ;;   # every run saves and reloads a whole day of buckets
    fuzz_archive | fuzz_config_file | fuzz_kernel_file | fuzz_registry | fuzz_tracker_feed) echo 4000 ;;
    fuzz_wav_slot | fuzz_zrvmap_bmp) echo 8000 ;;
    *) echo 20000 ;;
  esac
}

case "$mode" in
  smoke)
    failed=0
    for t in $(targets "$@"); do
      scratch=$(mktemp -d)
      start=$(date +%s)
      if "$bin/$t" -runs="$(smoke_runs "$t")" -seed=1 -artifact_prefix="$scratch/" "$scratch" "$seeds/$t" \
          >"$scratch/log" 2>&1; then
        echo "fuzz $t: ok ($(grep -o 'Done [0-9]* runs' "$scratch/log"), $(( $(date +%s) - start )) s)"
      else
        echo "fuzz $t: FAILED"; tail -40 "$scratch/log"; failed=1
      fi
      rm -rf "$scratch"
    done
    exit $failed
    ;;
  run)
    seconds=${1:-600}
    shift || true
    for t in $(targets "$@"); do
      out=fuzz-out/$t
      mkdir -p "$out/corpus" "$out/crashes"
      echo "fuzz $t for $seconds s"
      "$bin/$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/crashes/" \
        "$out/corpus" "$seeds/$t" 2>&1 | tail -12 || true
      ls "$out/crashes" | sed "s#^#  finding: $out/crashes/#"
    done
    ;;
  *)
    echo "usage: scripts/fuzz.sh smoke | run [SECONDS] [TARGET...]" >&2
    exit 2
    ;;
esac
