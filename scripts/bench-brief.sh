#!/usr/bin/env bash
# Builds the benchmarks (the bench preset) and runs each once, briefly: that they build and
# run, not what they measure (scripts/bench.sh measures).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench
brief=(--benchmark_min_time=0.01)
build/bench/runtime/arithmetic/benchmarks/unit_benchmarks "${brief[@]}"
build/bench/solver/benchmarks/search_benchmark "${brief[@]}"
build/bench/solver/benchmarks/whole_run_benchmarks "${brief[@]}"
build/bench/solver/fast_chords/benchmarks/chord_benchmark "${brief[@]}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '18749\r\n' >"$work/circle.in"
(cd "$work" && "$OLDPWD/build/bench/solver/benchmarks/double_circle" >/dev/null && cat circle.out)
