#!/usr/bin/env bash
# Builds the fuzz preset and runs the four fast fuzz targets side by side, each pinned to
# its own CPU, for the given seconds (default 600), each from its checked-in corpus into
# a fresh working corpus under build/fuzz/sessions; libFuzzer prints each run's figures.
#   scripts/fuzz.sh [-j JOBS] [-c CPUS] [seconds]
# JOBS: the build's parallel jobs (default: as many as processors). CPUS: the CPUs the
# targets run on, one each in the order below, as a comma-separated list (default 11;
# a target past the list's end takes the CPU after the last one given).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cpu_list=11
while getopts "j:c:" option; do
  case $option in
    j) jobs=$OPTARG ;;
    c) cpu_list=$OPTARG ;;
    *) echo "usage: scripts/fuzz.sh [-j JOBS] [-c CPU,CPU,...] [seconds]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
seconds=${1:-600}
IFS=, read -r -a cpus <<<"$cpu_list"
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
sessions=build/fuzz/sessions/$(date +%Y%m%d-%H%M%S)
# Each target's folder (its executable, its corpus) and options.
folder() {
  case $1 in
    number_text) echo solver/fuzz ;;
    format_real) echo runtime/number_text/fuzz ;;
    real6) echo runtime/real6/fuzz ;;
    soft_unit) echo runtime/arithmetic/soft/fuzz ;;
  esac
}
corpus() { [[ $1 == number_text ]] && echo solver/fuzz/number_text_corpus || echo "$(folder "$1")/corpus"; }
options() {
  case $1 in
    number_text) echo "-max_len=300 -dict=solver/fuzz/number_text.dict" ;;
    format_real) echo "-max_len=14 -entropic=0" ;;
    real6) echo "-max_len=11 -entropic=0" ;;
    soft_unit) echo "-max_len=21 -entropic=0 -use_value_profile=1" ;;
  esac
}
pids=()
next=0
for target in number_text format_real real6 soft_unit; do
  executable=build/fuzz/$(folder $target)/fuzz_$target
  [[ -x $executable ]] || continue
  cpu=${cpus[next]:-$((${cpus[-1]} + next))}
  next=$((next + 1))
  mkdir -p "$sessions/$target"
  # shellcheck disable=SC2046
  taskset -c "$cpu" "$executable" $(options $target) -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$sessions/$target-" "$sessions/$target" "$(corpus $target)" >"$sessions/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
grep -H -E 'stat::(number_of_executed_units|average_exec_per_sec)|DONE|ERROR' "$sessions"/*.log || true
exit $status
