#!/usr/bin/env bash
# Installs what is missing, then runs the workflow preset of the same name: configure,
# build and the suite of default (GCC, with the whole range of n), clang, debug (GCC at -O0,
# without the long and full tests), asan
# (AddressSanitizer and UndefinedBehaviorSanitizer with Clang; any report stops the test
# that met it), portable (the software unit from standard C++ alone), a cross build
# (aarch64, i686, armhf, s390x, riscv64; tests under qemu-user), windows (cross build,
# tests under Wine), wasm (WebAssembly with emscripten, the page and the suite under
# node) or long. Builds and tests use every core unless CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL say otherwise. Each test preset also
# writes its results, skip reasons included, as JUnit XML to build/test-logs/PRESET.xml.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/test-preset.sh default|clang|debug|asan|portable|aarch64|i686|armhf|s390x|riscv64|windows|wasm|long}
scripts/deps.sh
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)} cmake --workflow --preset "$preset"
