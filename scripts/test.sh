#!/usr/bin/env bash
# Builds and runs every test: the suite with GCC and with Clang, the format check, the
# suite under the sanitizers, valgrind on the executable, and the aarch64 cross build
# with its tests under qemu-user. Installs what is missing first.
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
