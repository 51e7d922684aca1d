#!/usr/bin/env bash
# Prints the window from exec to the break handler of circle and circle-trace (Linux),
# from the default build: the time after execve during which a SIGINT still ends the
# process by the signal, as solver/tests/process/break_window.cpp measures it. First on
# the machine as it is, then loaded: the measurement and four busy loops share two
# processors (taskset), so that the run competes for them as on a busy machine.
#   scripts/break-window.sh [RUNS]   (default 1000 runs each)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
build=build/default
cmake --build --preset default --target circle circle-trace break_window >/dev/null
tool=$PWD/$build/solver/tests/process/break_window
circle=$PWD/$build/solver/circle
trace=$PWD/$build/trace/circle-trace
# circle waits in the open of circle.in, a FIFO with no writer, until it is killed.
dir=$(mktemp -d)
busy=()
cleanup() {
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/circle.in"
cd "$dir"
# The last two processors this shell may run on.
allowed=()
for range in $(taskset -pc $$ | sed 's/.*: //' | tr ',' ' '); do
  allowed+=($(seq "${range%-*}" "${range#*-}"))
done
cpus=$(printf '%s\n' "${allowed[@]}" | tail -2 | paste -sd,)
measure() {
  echo "$1:"
  $2 "$tool" "$runs" "$circle" | sed 's/^/  circle:       /'
  $2 "$tool" "$runs" "$trace" 18749 | sed 's/^/  circle-trace: /'
}
measure "as the machine is" ""
for _ in 1 2 3 4; do
  taskset -c "$cpus" bash -c 'while :; do :; done' &
  busy+=($!)
done
measure "loaded (four busy loops on processors $cpus)" "taskset -c $cpus"
