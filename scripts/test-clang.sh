#!/usr/bin/env bash
# Builds and runs every test with Clang, warnings as errors as with GCC.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset clang
cmake --build --preset clang
ctest --preset clang -j"$(nproc)"
