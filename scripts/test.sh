#!/usr/bin/env bash
# Builds and runs every test, stage by stage: the suite with GCC and at -O0, the format
# check, the suite built with Clang (optimised as the release build) under the
# sanitizers, valgrind on the executable, the
# software unit from standard C++ alone, the aarch64, i686, armhf, s390x and riscv64 cross
# builds with their tests under qemu-user, the Windows cross build with its tests under
# Wine, the WebAssembly build with its tests under node, its page in headless Chromium,
# and the benchmarks, built and run once briefly. Installs what is missing first, once
# for every stage.
#
# Each stage prints a banner and a closing line with its counts, its wall time and the
# processor time of its processes; its output goes to a log (build/test-logs/NAME.log),
# shown when the stage fails. The line before the last gives the whole run's times, the
# last sums the counts of every stage: "N passed, N failed". The exit status is non-zero
# when anything failed.
#
# A stage is one line of the list at the end: `stage NAME COMMAND...`. A command that runs
# ctest through scripts/test-preset.sh is counted test by test (the stage is named after
# the preset, whose JUnit results in build/test-logs give the reasons of skipped tests); one that prints
# "N passed, N failed" (as scripts/test-valgrind.sh does) by that line; any other command
# counts as one test, passed when it exits with 0.
set -uo pipefail
cd "$(dirname "$0")/.."
logs=$PWD/build/test-logs
mkdir -p "$logs"
total_passed=0
total_failed=0
log_lines_on_failure=80
run_start=$SECONDS

# The processor time (user and system, in seconds) of this shell's finished children.
children_cpu() {
  local clock
  clock=$(getconf CLK_TCK)
  awk -v clock="$clock" '{ printf "%d\n", ($16 + $17) / clock }' /proc/$$/stat
}

# The reasons the skipped tests of a ctest run gave (GoogleTest prints the reason on the
# line after "Skipped"), each with how many tests gave it.
skip_reasons() {
  [ -f "$1" ] || return 0
  awk '/: Skipped$/ { getline; print }' "$1" | sort | uniq -c | awk '{ n = $1; $1 = ""; printf "%s%s (%d)", sep, substr($0, 2), n; sep = "; " }'
}

stage() {
  local name=$1
  shift
  local log=$logs/$name.log results=$logs/$name.xml
  rm -f "$log" "$results"
  echo "=== $name: $*"
  local start=$SECONDS cpu_start status=0
  cpu_start=$(children_cpu)
  "$@" >"$log" 2>&1 || status=$?
  local passed=0 failed=0 skipped=0 counts
  if counts=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$log" | tail -1) && [ -n "$counts" ]; then
    read -r failed _ _ _ _ total <<<"$counts"
    skipped=$(grep -c '(Skipped)$' "$log")
    passed=$((total - failed - skipped))
  elif counts=$(grep -Eo '^[a-z0-9 -]*: [0-9]+ passed, [0-9]+ failed$' "$log" | tail -1) && [ -n "$counts" ]; then
    read -r passed _ failed _ <<<"${counts#*: }"
  elif [ "$status" -eq 0 ]; then
    passed=1
  fi
  # A failure that no count shows (a build that broke, a test runner that stopped).
  if [ "$status" -ne 0 ] && [ "$failed" -eq 0 ]; then failed=1; fi
  if [ "$status" -ne 0 ]; then
    echo "--- last $log_lines_on_failure lines of $log:"
    tail -n "$log_lines_on_failure" "$log"
  fi
  if [ "$skipped" -gt 0 ]; then
    echo "    $skipped skipped (not failed), for the reasons they give: $(skip_reasons "$results")"
  fi
  echo "=== $name: $passed passed, $failed failed$([ "$status" -eq 0 ] || echo ", exit status $status")" \
    "($((SECONDS - start)) s, $(($(children_cpu) - cpu_start)) s of processor time)"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
}

echo "=== deps: scripts/deps.sh --browser installs what is missing (Chromium too, for the stage web)"
scripts/deps.sh --browser >"$logs/deps.log" 2>&1 || { cat "$logs/deps.log"; echo "0 passed, 1 failed"; exit 1; }
export CIRCLE_DEPS_INSTALLED=1

stage default scripts/test-preset.sh default
stage debug scripts/test-preset.sh debug
stage format scripts/check-format.sh
stage benchmarks scripts/bench-brief.sh
stage asan scripts/test-preset.sh asan
stage valgrind scripts/test-valgrind.sh
stage aarch64 scripts/test-preset.sh aarch64
stage portable scripts/test-preset.sh portable
stage i686 scripts/test-preset.sh i686
stage armhf scripts/test-preset.sh armhf
stage s390x scripts/test-preset.sh s390x
stage riscv64 scripts/test-preset.sh riscv64
stage windows scripts/test-preset.sh windows
stage wasm scripts/test-preset.sh wasm
stage web scripts/test-web.sh

echo "=== all stages: $((SECONDS - run_start)) s, $(children_cpu) s of processor time, on $(nproc) processors"
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
