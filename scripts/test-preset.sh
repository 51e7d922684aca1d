#!/usr/bin/env bash
# Configures, builds and runs the suite of one preset: default (GCC), clang, debug (GCC
# at -O0, without the long and full tests), asan
# (AddressSanitizer and UndefinedBehaviorSanitizer with Clang; any report stops the test
# that met it) or aarch64 (cross build, tests under qemu-user).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-preset.sh default|clang|debug|asan|aarch64}
scripts/deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j"$(nproc)"
