#!/usr/bin/env bash
# Builds the Windows package from a windows build tree and checks what it holds: the
# executables, README and LICENSE at its top, and the table of every result with its
# checksum in share/circle.
# Usage: check-zip.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1 build=$2 version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-zip: $*" >&2; exit 1; }
"$cpack" --config "$build/CPackConfig.cmake" -G ZIP -B "$work/out" >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
zip="$work/out/circle-$version-win64.zip"
[ -f "$zip" ] || fail "no $(basename "$zip")"
unzip -q "$zip" -d "$work/root"
top="$work/root/circle-$version-win64"
for path in circle.exe circle-trace.exe README.md LICENSE share/circle/results.tsv share/circle/results.tsv.sha256; do
  [ -f "$top/$path" ] || fail "missing $path"
done
(cd "$top/share/circle" && sha256sum --quiet -c results.tsv.sha256) || fail "results.tsv checksum"
echo "check-zip: $(basename "$zip") holds the executables and the table of every result"
