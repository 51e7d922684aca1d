#!/usr/bin/env bash
# The page on a large circle.in: a file of 64 MiB of blanks (which circle reads to its
# end) chosen in the page in headless Chromium, against the Linux build's circle on the
# same file (hyperfine), both pinned to one core (CORE, by default 1). Builds the page
# (preset wasm, target circle_page) and the Linux circle (preset default) first.
set -euo pipefail
cd "$(dirname "$0")/.."
core=${CORE:-1}
scripts/deps.sh --browser >/dev/null
cmake --preset wasm >/dev/null
cmake --build build/wasm --target circle_page circle_page_tests >/dev/null
cmake --preset default >/dev/null
cmake --build build/default --target circle >/dev/null
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install build/wasm --component web --prefix "$work/prefix" >/dev/null
installed=$work/prefix/$(sed -n 's/^CIRCLE_WEB_INSTALL_DIR:PATH=//p' build/wasm/CMakeCache.txt)
head -c $((64 * 1024 * 1024)) /dev/zero | tr '\0' ' ' >"$work/circle.in"
(cd "$work" && taskset -c "$core" hyperfine --shell=none --warmup 2 --runs 10 -n linux "$root/build/default/solver/circle")
cd build/wasm/web/tests
npm ci --no-audit --no-fund >/dev/null
taskset -c "$core" node page_bench.mjs --page "$installed" --file "$work/circle.in" --runs "${RUNS:-5}"
