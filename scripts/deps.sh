#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing;
# with --bench also what scripts/bench.sh needs.
set -euo pipefail
packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev)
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
