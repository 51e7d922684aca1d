#!/usr/bin/env bash
# The page in a real browser: builds the WebAssembly page (preset wasm) and the Linux
# circle and circle-trace (preset default), installs the page as `cmake --install
# --component web` does into a temporary prefix, installs the test's pinned packages from
# web/tests/package-lock.json into the build tree, and runs web/tests/page_test.mjs in
# headless Chromium against a server of its own on 127.0.0.1 serving the installed page. Chromium is `chromium` on
# PATH unless CIRCLE_CHROMIUM names another. The screenshots of the runs are kept in
# build/wasm/web/screenshots. The last line is "web: N passed, N failed".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --browser
cmake --preset wasm >/dev/null
cmake --build --preset wasm
cmake --preset default >/dev/null
cmake --build build/default --target circle circle-trace
root=$PWD
shots=$root/build/wasm/web/screenshots
rm -rf "$shots"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install build/wasm --component web --prefix "$prefix"
installed=$prefix/$(sed -n 's/^CIRCLE_WEB_INSTALL_DIR:PATH=//p' build/wasm/CMakeCache.txt)
cd build/wasm/web/tests
npm ci --no-audit --no-fund
node page_test.mjs --page "$installed" --circle "$root/build/default/solver/circle" \
  --trace "$root/build/default/trace/circle-trace" --shots "$shots"
