#!/usr/bin/env bash
# Measures speed: the search for n = 18749 on the program's code on each unit beside a
# bare loop of the same x87 operations and a plain port of the loop to double, and the
# nanoseconds a chord of each chord kernel, alone and summed on each unit, of each unit's
# exact path and of the double port (Google Benchmark), then the whole program for
# n = 20000, which makes no search, against a minimal C program doing the same file work,
# and the whole program for n = 18749 on the x87 unit, on the software unit and as the
# double port (hyperfine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --bench >/dev/null
# The configure and build output is kept and shown only when a step fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quiet() { "$@" >"$log" 2>&1 || { status=$?; cat "$log" >&2; echo "bench: $* failed with status $status" >&2; exit "$status"; }; }
quiet cmake --preset bench
quiet cmake --build --preset bench
build/bench/solver/benchmarks/search_benchmark --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true
build/bench/solver/fast_chords/benchmarks/chord_benchmark --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT
printf '20000\r\n' >"$work/circle.in"
circle=$PWD/build/bench/solver/circle
minimal=$PWD/build/bench/solver/benchmarks/minimal_circle
double=$PWD/build/bench/solver/benchmarks/double_circle
(cd "$work" && hyperfine --shell=none --warmup 50 --runs 1000 "$circle" "$minimal")
printf '18749\r\n' >"$work/circle.in"
# Every run starts through env, so that all pay for the same extra exec.
(cd "$work" && hyperfine --shell=none --warmup 5 --runs 50 -n x87 "env 87=Y $circle" -n software "env 87=N $circle" \
  -n double "env $double")
