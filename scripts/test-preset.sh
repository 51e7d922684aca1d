#!/usr/bin/env bash
# Configures, builds and runs the suite of one preset: default (GCC), clang, asan
# (AddressSanitizer and UndefinedBehaviorSanitizer with Clang; any report stops the test
# that met it), aarch64 (cross build, tests under qemu-user) or windows (cross build,
# tests under Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-preset.sh default|clang|asan|aarch64|windows}
scripts/deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j"$(nproc)"
