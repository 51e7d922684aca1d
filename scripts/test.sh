#!/usr/bin/env bash
# Builds and runs every test: the suite with GCC and with Clang, the format check, the
# suite under the sanitizers, valgrind on the executable, the software unit from standard
# C++ alone, and the aarch64, i686, armhf, s390x and riscv64 cross builds with their
# tests under qemu-user. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/test-preset.sh default
scripts/test-preset.sh clang
scripts/test-preset.sh debug
scripts/check-format.sh
scripts/test-preset.sh asan
scripts/test-valgrind.sh
scripts/test-preset.sh aarch64
scripts/test-preset.sh portable
scripts/test-preset.sh i686
scripts/test-preset.sh armhf
scripts/test-preset.sh s390x
scripts/test-preset.sh riscv64
