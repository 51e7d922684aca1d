#!/usr/bin/env bash
# The page's speed for n = 18749 in headless Chromium, with Chromium, node and the native
# benchmark all pinned to one processor (CIRCLE_CORE, else the last this shell may use):
# builds the page (preset wasm) and search_benchmark (preset bench), installs the page
# as `cmake --install --component web` does into a temporary prefix, and runs
# web/tests/module_timing.mjs, circle's run in each of the page's modules under node, and
# web/tests/page_timing.mjs, which prints the first run of a fresh browser from the click,
# the warm runs after it, the page's own time (n = 1), and the native search on the
# software unit measured beside them. `scripts/bench-page.sh DIR` times the page in DIR
# instead of the one built.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --browser >/dev/null
log=$(mktemp)
prefix=$(mktemp -d)
trap 'rm -rf "$log" "$prefix"' EXIT
quiet() { "$@" >"$log" 2>&1 || { status=$?; cat "$log" >&2; echo "bench-page: $* failed with status $status" >&2; exit "$status"; }; }
quiet cmake --preset wasm
quiet cmake --build build/wasm --target circle_page circle_page_tests
quiet cmake --preset bench
quiet cmake --build build/bench --target search_benchmark
page=${1:-}
if [ -z "$page" ]; then
  quiet cmake --install build/wasm --component web --prefix "$prefix"
  page=$prefix/$(sed -n 's/^CIRCLE_WEB_INSTALL_DIR:PATH=//p' build/wasm/CMakeCache.txt)
fi
core=${CIRCLE_CORE:-$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' | tail -1 | sed 's/.*-//')}
root=$PWD
cd build/wasm/web/tests
quiet npm ci --no-audit --no-fund
taskset -c "$core" node module_timing.mjs --page "$page"
taskset -c "$core" node page_timing.mjs --page "$page" --search-benchmark "$root/build/bench/solver/benchmarks/search_benchmark"
