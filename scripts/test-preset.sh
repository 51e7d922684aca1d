#!/usr/bin/env bash
# Configures, builds and runs the suite of one preset: default (GCC), clang, asan
# (AddressSanitizer and UndefinedBehaviorSanitizer with Clang; any report stops the test
# that met it) or aarch64 (cross build, tests under qemu-user). With CIRCLE_TEST_RESULTS
# set, ctest also writes its results there as JUnit XML (skip reasons included).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-preset.sh default|clang|asan|aarch64}
scripts/deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j"${CIRCLE_BUILD_JOBS:-$(nproc)}"
results=()
if [ -n "${CIRCLE_TEST_RESULTS:-}" ]; then results=(--output-junit "$CIRCLE_TEST_RESULTS"); fi
ctest --preset "$preset" -j"${CIRCLE_BUILD_JOBS:-$(nproc)}" "${results[@]}"
