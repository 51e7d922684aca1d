#!/usr/bin/env bash
# Builds and runs every test: the suite with GCC and with Clang, the format check, the
# suite under the sanitizers, valgrind on the executable, the aarch64 cross build with
# its tests under qemu-user, and the Windows cross build with its tests under Wine.
# Installs what is missing first.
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
scripts/test-preset.sh windows
