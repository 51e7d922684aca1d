#!/usr/bin/env bash
# Builds the Debian package from a build tree and runs lintian on it: any error or
# warning fails, and the package carries no override to hide one.
# Usage: check-lintian.sh CPACK BUILD_DIR
set -euo pipefail
cpack=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/circle_*.deb)
if dpkg-deb -c "$deb" | grep -q 'lintian/overrides'; then
  echo "check-lintian: the package carries lintian overrides" >&2
  exit 1
fi
# --fail-on error,warning: a warning fails as an error does; the tags are shown.
lintian --fail-on error,warning "$deb" || { echo "check-lintian: lintian failed on $(basename "$deb")" >&2; exit 1; }
echo "check-lintian: lintian reports no error and no warning on $(basename "$deb")"
