#!/usr/bin/env bash
# Prints the machine, then each timing, size and share that README.md and
# docs/DEVELOPING.md give, measured afresh (about four minutes with four free processors):
#   whole run     circle for n = 18749 on the x87 unit and on the software unit (hyperfine,
#                 one processor)
#   exact path    the share of chords that take the exact path over n = 18749's passes
#                 (chord_benchmark)
#   table         circle-trace --table on each unit: its time and processor time (-j JOBS)
#   expect        circle-trace --expect over 2,000 mixed circle.in files with -j 1 on one
#                 processor and -j 3 on three, against a shell loop that runs circle in
#                 each file's own directory and keeps its output and status (one processor)
#   page          the page's files in bytes, and its run of n = 18749 in headless Chromium
#                 with all its processes on one processor (scripts/test-web.sh)
#   long tests    how many tests the long preset runs
#
#   scripts/figures.sh [-c CPU,CPU,CPU] [-j JOBS]
#
# The CPUs (default: the first three this shell may use) are the ones the timings are
# pinned to; JOBS (default 4) the table's jobs. The builds (presets default, bench, wasm)
# are made first where missing; their output is shown only when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The CPUs this shell may use, one a line.
allowed_cpus() {
  local list
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  local IFS=,
  for range in $list; do
    seq "${range%-*}" "${range#*-}"
  done
}
cpus=$(allowed_cpus | head -3 | paste -sd,)
jobs=4
while getopts c:j: option; do
  case $option in
    c) cpus=$OPTARG ;;
    j) jobs=$OPTARG ;;
    *) echo "usage: scripts/figures.sh [-c CPU,CPU,CPU] [-j JOBS]" >&2; exit 2 ;;
  esac
done
IFS=, read -r cpu1 cpu2 cpu3 <<<"$cpus"
[ -n "${cpu3:-}" ] || { echo "figures: -c names three CPUs" >&2; exit 2; }
one=$cpu1
three=$cpu1,$cpu2,$cpu3

scripts/deps.sh --bench >/dev/null
scripts/deps.sh --browser >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quiet() { "$@" >"$work/log" 2>&1 || { status=$?; cat "$work/log" >&2; echo "figures: $* failed with status $status" >&2; exit "$status"; }; }
quiet cmake --preset default
quiet cmake --build --preset default --target circle circle-trace
quiet cmake --preset bench
quiet cmake --build --preset bench --target chord_benchmark
quiet cmake --preset wasm
quiet cmake --build --preset wasm
circle=$root/build/default/solver/circle
trace=$root/build/default/trace/circle-trace

echo "machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc --all) processors," \
  "$(uname -sr); $(g++ --version | head -1)"
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg); timings on CPUs $three"

# Seconds of wall and processor time (user and system) of a command: "W s, P s".
TIMEFORMAT='%R %U %S'
timed() {
  local times
  times=$({ time "$@" >/dev/null 2>&1; } 2>&1 | tail -1)
  awk '{ printf "%.1f s, %.1f s of processor time", $1, $2 + $3 }' <<<"$times"
}

# The whole run: the mean of hyperfine's runs, in milliseconds.
printf '18749\r\n' >"$work/circle.in"
(cd "$work" && taskset -c "$one" hyperfine --shell=none --warmup 5 --runs 30 --export-csv "$work/run.csv" \
  -n x87 "env 87=Y $circle" -n software "env 87=N $circle" >/dev/null)
awk -F, 'NR > 1 { printf "whole run, n = 18749, %s unit: %.1f ms (± %.1f)\n", $1, $2 * 1000, $3 * 1000 }' "$work/run.csv"

taskset -c "$one" "$root/build/bench/solver/fast_chords/benchmarks/chord_benchmark" --benchmark_filter='^KernelSum/' \
  --benchmark_min_time=0.01 --benchmark_format=csv 2>/dev/null |
  awk -F, '/^"KernelSum/ { gsub(/"/, "", $1); printf "exact path, %s: %.2f chords in 1000\n", substr($1, 11), $11 * 1000 }'

for unit in software x87; do
  setting=N
  [ $unit = software ] || setting=Y
  echo "table, $unit unit, -j $jobs: $(timed env 87=$setting "$trace" --table -j "$jobs")"
done

# 2,000 circle.in files from a fixed seed: numbers across the range and small ones,
# hexadecimal, signs, over-long numbers, blanks before and junk after, empty files.
mkdir "$work/expect"
awk -v dir="$work/expect" 'BEGIN {
  srand(20231225)
  split(" |  |\t|\r\n|\n|\032", blanks, "|")
  split("\r\n| x|x|\032| 9|.5|\n\n", after, "|")
  for (i = 0; i < 2000; i++) {
    value = int(rand() * 70000) - 35000
    kind = int(rand() * 7)
    if (kind == 0) number = value
    else if (kind == 1) number = int(rand() * 400)
    else if (kind == 2) number = sprintf("$%X", value < 0 ? value + 4294967296 : value)
    else if (kind == 3) number = (rand() < 0.5 ? "+" : "-") int(rand() * 20000)
    else if (kind == 4) number = sprintf("%0" (28 + int(rand() * 8)) "d", int(rand() * 100))
    else if (kind == 5) number = ""
    else number = value "x"
    printf "%s%s%s", blanks[1 + int(rand() * 6)], number, after[1 + int(rand() * 7)] > (dir "/" i ".in")
    close(dir "/" i ".in")
  }
}'
run_expect() { (cd "$work/expect" && taskset -c "$1" "$trace" --expect -j "$2" ./*.in); }
echo "expect, 2000 files, -j 1 on one processor: $(timed run_expect "$one" 1)"
echo "expect, 2000 files, -j 3 on three: $(timed run_expect "$three" 3)"
loop() {
  for file in "$work"/expect/*.in; do
    local dir=$work/loop/$(basename "$file")
    mkdir -p "$dir"
    cp "$file" "$dir/circle.in"
    (cd "$dir" && { "$circle" >stdout; echo $? >status; })
  done
}
export -f loop
export work circle
echo "expect, 2000 files, a shell loop on one processor: $(timed taskset -c "$one" bash -c loop)"

# The page: its installed files, and the run of n = 18749 that the page's test makes.
taskset -c "$one" scripts/test-web.sh >"$work/web.log" 2>&1 || { cat "$work/web.log" >&2; exit 1; }
quiet cmake --install build/wasm --component web --prefix "$work/page"
echo "page: $(find "$work/page" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d bytes (%.0f KB)", s, s / 1000 }')" \
  "in $(find "$work/page" -type f | wc -l) files"
sed -n 's/^n = 18749 in the page: /page, n = 18749, one processor: /p' "$work/web.log"
echo "page, in $(chromium --version 2>/dev/null | head -1)"

echo "long tests: $(ctest --test-dir build/default -C Long -L long -N | sed -n 's/^Total Tests: //p')"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
