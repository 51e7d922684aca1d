#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing;
# with --bench also what scripts/bench.sh needs.
set -euo pipefail
# The build and the unit tests; clang-format, groff and dpkg-dev for the format, manual
# page and package checks; the cross compilers and qemu-user for the cross runs; Clang's
# sanitizer and libFuzzer run-times and valgrind for the sanitizer and memcheck runs.
packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev googletest
  clang-format-14 groff-base dpkg-dev g++-aarch64-linux-gnu g++-i686-linux-gnu g++-arm-linux-gnueabihf
  g++-s390x-linux-gnu g++-riscv64-linux-gnu qemu-user libclang-rt-14-dev valgrind)
if [ "${1:-}" = "--bench" ]; then packages+=(hyperfine); fi
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
