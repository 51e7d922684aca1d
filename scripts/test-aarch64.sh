#!/usr/bin/env bash
# Cross-builds for aarch64 (no x87 unit: the software unit alone) and runs every test
# under qemu-user.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset aarch64
cmake --build --preset aarch64
ctest --preset aarch64
