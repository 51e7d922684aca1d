#!/usr/bin/env bash
# Installs the Debian packages that are missing (as root):
#   scripts/deps.sh           what the build and every test need
#   scripts/deps.sh --build   only what building and running circle needs
#   scripts/deps.sh --bench   everything, and what scripts/bench.sh needs
#   scripts/deps.sh --browser everything, and Chromium for the page's tests in a browser
set -euo pipefail
# Building and running circle.
build=(cmake ninja-build g++)
# The tests: Clang and GoogleTest; clang-format, groff and dpkg-dev for the format, manual
# page and package checks; lintian on the package; xmllint and rsvg-convert for
# circle-trace's pictures; the cross compilers and qemu-user for the cross runs; Clang's
# sanitizer and libFuzzer run-times and valgrind for the sanitizer and memcheck runs; the
# MinGW-w64 cross compiler and Wine for the Windows build and its run; unzip for the
# Windows package's check; emscripten for the WebAssembly build, whose tests run under node,
# and binaryen's validator for its modules.
tests=(clang libgtest-dev libgmock-dev libbenchmark-dev googletest clang-format-14 groff-base dpkg-dev lintian
  libxml2-utils librsvg2-bin g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabihf g++-s390x-linux-gnu
  g++-riscv64-linux-gnu qemu-user libclang-rt-14-dev valgrind g++-mingw-w64-x86-64 wine64
  unzip emscripten binaryen)
# node and npm (the WebAssembly build's tests, the page's test packages): the machine's
# own where it has them (a Node.js installed on its own brings its npm), else Debian's.
command -v node >/dev/null 2>&1 || tests+=(nodejs)
command -v npm >/dev/null 2>&1 || tests+=(npm)
# scripts/test.sh installs what the tests need once for the whole run and says so in
# CIRCLE_DEPS_INSTALLED; the scripts it calls then need not look again.
if [ -n "${CIRCLE_DEPS_INSTALLED:-}" ] && [ "${1:-}" != --bench ]; then
  exit 0
fi
case "${1:-}" in
  --build) packages=("${build[@]}") ;;
  --bench) packages=("${build[@]}" "${tests[@]}" hyperfine) ;;
  --browser) packages=("${build[@]}" "${tests[@]}" chromium) ;;
  "") packages=("${build[@]}" "${tests[@]}") ;;
  *) echo "usage: scripts/deps.sh [--build|--bench|--browser]" >&2; exit 2 ;;
esac
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
