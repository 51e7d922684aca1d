#!/usr/bin/env bash
# Runs the built circle under valgrind's memcheck on a normal run, error ends and a
# redirected standard output, on the x87 unit and on the software unit (87=N, passed
# through env: valgrind's launcher drops a variable whose name begins with a digit).
# Memcheck runs check memory use, never results: valgrind does not emulate the 80-bit
# format, so under it the x87 unit's results may differ from the processor's; the test
# suite checks the results. Each case is one whose end those last bits cannot change,
# and each must end as it does without valgrind, with no memory error, no leak and no
# heap allocation at all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target circle >/dev/null
circle="$PWD/build/default/solver/circle"

passed=0
failed=0
trace5=$(for _ in $(seq 19); do printf '5\r\n'; done)

# The command that starts circle on the unit under test; check runs it under memcheck.
launch=()

# check NAME INPUT STDOUT-TO EXPECTED-STATUS EXPECTED-STDOUT EXPECTED-CIRCLE.OUT
# STDOUT-TO is "pipe" or "file"; INPUT "-" means no circle.in; "-" for circle.out means absent.
check() {
  local name=$1 input=$2 to=$3 status=$4 stdout=$5 out=$6
  local dir
  dir=$(mktemp -d)
  [ "$input" = "-" ] || printf '%b' "$input" >"$dir/circle.in"
  local got=0
  # With --trace-children, env's exec of circle starts the log afresh: it is circle's.
  local memcheck=(valgrind --trace-children=yes --error-exitcode=99 --leak-check=full --show-leak-kinds=all
    --errors-for-leak-kinds=all --log-file="$dir.vg" "${launch[@]}")
  if [ "$to" = pipe ]; then
    (cd "$dir" && "${memcheck[@]}" | cat >"$dir.stdout") || got=$?
  else
    (cd "$dir" && "${memcheck[@]}" >"$dir.stdout") || got=$?
  fi
  local problems=()
  [ "$got" = "$status" ] || problems+=("exit status $got, not $status")
  [ "$(cat "$dir.stdout")" = "$(printf '%b' "$stdout")" ] || problems+=("standard output differs")
  if [ "$out" = "-" ]; then
    [ ! -e "$dir/circle.out" ] || problems+=("circle.out created")
  else
    [ "$(cat "$dir/circle.out")" = "$(printf '%b' "$out")" ] || problems+=("circle.out differs")
  fi
  grep -q 'ERROR SUMMARY: 0 errors' "$dir.vg" || problems+=("memcheck errors")
  grep -q 'total heap usage: 0 allocs, 0 frees, 0 bytes allocated' "$dir.vg" || problems+=("heap used")
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name: $(grep -o 'total heap usage.*' "$dir.vg"); $(grep -o 'ERROR SUMMARY: [0-9]* errors' "$dir.vg")"
  else
    failed=$((failed + 1))
    echo "FAIL $name: ${problems[*]}"
    cat "$dir.vg"
  fi
  rm -rf "$dir" "$dir.vg" "$dir.stdout"
}

cases() {
  local unit=$1
  check "$unit: normal run" '5\r\n' pipe 0 "$trace5" '2.72\r\n'
  check "$unit: no circle.in" - pipe 2 'Runtime error 002 at 0000:003A.\r\n' -
  check "$unit: malformed token" '5x' pipe 106 'Runtime error 106 at 0000:0059.\r\n' -
  check "$unit: out of range" '40000' pipe 201 'Runtime error 201 at 0000:004C.\r\n' -
  check "$unit: empty circle.in" '' pipe 0 "$(for _ in $(seq 20); do printf '0\r\n'; done)" '0.00\r\n'
  check "$unit: redirected output" '5' file 0 "$trace5" '2.72\r\n'
}

launch=("$circle")
cases x87
launch=(env 87=N "$circle")
cases software

echo "valgrind: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
