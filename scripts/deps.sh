#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
need=()
for pkg in cmake ninja-build g++ clang clang-format-14 groff-base dpkg-dev libgtest-dev libgmock-dev \
  libbenchmark-dev googletest g++-aarch64-linux-gnu qemu-user; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# Clang's sanitizer and libFuzzer run-times, and valgrind, for scripts/test-sanitizers.sh
# and scripts/test-valgrind.sh.
for pkg in libclang-rt-14-dev valgrind; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi
