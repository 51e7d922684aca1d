#!/usr/bin/env bash
# Builds the fuzz preset and runs the run-time's four fuzz targets side by side, each on
# its own CPU, for the given seconds (default 600), each from its checked-in corpus into
# a fresh working corpus under build/fuzz/sessions; libFuzzer prints each run's figures.
#   scripts/fuzz.sh [seconds] [first CPU]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
cpu=${2:-11}
cmake --preset fuzz
cmake --build --preset fuzz
sessions=build/fuzz/sessions/$(date +%Y%m%d-%H%M%S)
options() {
  case $1 in
    number_text) echo "-max_len=300 -dict=runtime/fuzz/number_text.dict" ;;
    format_real) echo "-max_len=14 -entropic=0" ;;
    real6) echo "-max_len=11 -entropic=0" ;;
    soft_unit) echo "-max_len=21 -entropic=0 -use_value_profile=1" ;;
  esac
}
pids=()
for target in number_text format_real real6 soft_unit; do
  [[ -x build/fuzz/runtime/fuzz/fuzz_$target ]] || continue
  mkdir -p "$sessions/$target"
  # shellcheck disable=SC2046
  taskset -c "$cpu" build/fuzz/runtime/fuzz/fuzz_$target $(options $target) -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$sessions/$target-" "$sessions/$target" "runtime/fuzz/corpus/$target" \
    >"$sessions/$target.log" 2>&1 &
  pids+=($!)
  cpu=$((cpu + 1))
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
grep -H -E 'stat::(number_of_executed_units|average_exec_per_sec)|ERROR' "$sessions"/*.log || true
exit $status
