#!/usr/bin/env bash
# Makes solver/fast_chords/tests/boundary_chords.inc again: runs the generator (the long
# test boundary_chords_tests, built in the default preset) over every shard of n, JOBS
# shards at a time on the given CPUs, takes the rows each prints and writes the table.
# Prints the rows' count and the run's wall and processor time.
#   [JOBS=6] [CPUS=0-5] scripts/boundary-chords.sh
# JOBS: shards at once. CPUS: the CPUs they share, as taskset takes them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-6}
cpus=${CPUS:-0-5}
program=build/default/solver/fast_chords/tests/boundary_chords_tests
cmake --build --preset default --target boundary_chords_tests
shards=$("$program" --gtest_list_tests | grep -c '/n_')
rows=$(mktemp -d)
trap 'rm -rf "$rows"' EXIT
# Each shard's test fails where the table differs from its rows: its status is not the
# generator's, the rows it printed are.
run_shard() {
  CIRCLE_PRINT_BOUNDARY_CHORDS=1 GTEST_TOTAL_SHARDS=$2 GTEST_SHARD_INDEX=$1 taskset -c "$3" "$4" >"$5/$1.out" 2>&1 || true
  grep -q '^\[ RUN ' "$5/$1.out" || { echo "shard $1 ran no test" >&2; exit 1; }
}
export -f run_shard
# Wall, user and system seconds of the shards, as bash's time counts them.
TIMEFORMAT='%R %U %S'
{ time seq 0 $((shards - 1)) | xargs -P "$jobs" -I{} bash -c 'run_shard "$@"' _ {} "$shards" "$cpus" "$program" "$rows"; } 2>"$rows/time"
table=solver/fast_chords/tests/boundary_chords.inc
{
  echo '// Made by scripts/boundary-chords.sh from the long test boundary_chords'
  echo '// (boundary_chords_test.cpp, its rows from BoundaryChordsOf in boundary_chords.cpp): every'
  echo '// chord of every pass for n = 1..19999 that windows of 0 get wrong, per unit and family.'
  echo 'inline constexpr BoundaryChord kBoundaryChords[] = {'
  cat "$rows"/*.out | sed -n 's/^row /    /p' | LC_ALL=C sort -t, -k1,1 -k3,3n -k2,2 -k4
  echo '};'
} >"$table"
count=$(grep -c '^    {' "$table")
read -r wall user system < <(tail -n 1 "$rows/time")
awk -v count="$count" -v table="$table" -v wall="$wall" -v cpu="$(awk -v a="$user" -v b="$system" 'BEGIN { print a + b }')" \
  -v jobs="$jobs" -v cpus="$cpus" -v processors="$(nproc)" \
  'BEGIN { printf "boundary chords: %d rows in %s; %.0f s wall, %.0f s of processor time (%d shards at once on CPUs %s of %d)\n", count, table, wall, cpu, jobs, cpus, processors }'
