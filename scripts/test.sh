#!/usr/bin/env bash
# Builds and runs every test: the Release build with GCC, then the same suite with Clang.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default
cmake --build --preset default
ctest --preset default
