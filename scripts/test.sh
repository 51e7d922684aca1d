#!/usr/bin/env bash
# Builds and runs every test: the suite with GCC and with Clang, the format check, the
# suite under the sanitizers, valgrind on the executable, and the aarch64 cross build
# with its tests under qemu-user. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/test-gcc.sh
scripts/test-clang.sh
scripts/check-format.sh
scripts/test-sanitizers.sh
scripts/test-valgrind.sh
scripts/test-aarch64.sh
