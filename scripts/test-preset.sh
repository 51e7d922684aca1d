#!/usr/bin/env bash
# Configures, builds and runs the suite of one preset: default (GCC), clang, asan
# (AddressSanitizer and UndefinedBehaviorSanitizer with Clang; any report stops the test
# that met it), portable (the software unit from standard C++ alone) or a cross build
# (aarch64, i686, armhf, s390x, riscv64; tests under qemu-user).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-preset.sh default|clang|asan|portable|aarch64|i686|armhf|s390x|riscv64}
scripts/deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset"
ctest --preset "$preset" -j"$(nproc)"
