#!/usr/bin/env bash
# Builds with GCC (Release) and runs the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default
cmake --build --preset default
ctest --preset default -j"$(nproc)"
