#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks what it holds, and runs its
# executables unpacked in a scratch directory (no system-wide install).
# Usage: check-package.sh CPACK BUILD_DIR VERSION EXAMPLE_INPUT
set -euo pipefail
cpack=$1 build=$2 version=$3 example=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/circle_"$version"_*.deb)
fail() { echo "check-package: $*" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Package)" = circle ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
for path in ./usr/bin/circle ./usr/bin/circle-trace ./usr/share/man/man1/circle.1.gz ./usr/share/man/man1/circle-trace.1.gz \
  ./usr/share/doc/circle/copyright ./usr/share/doc/circle/changelog.gz ./usr/share/circle/results.tsv \
  ./usr/share/circle/results.tsv.sha256; do
  dpkg-deb -c "$deb" | awk '{print $6}' | grep -qx "$path" || fail "missing $path"
done
dpkg-deb -x "$deb" "$work/root"
zcat "$work/root/usr/share/man/man1/circle.1.gz" | grep -q "circle $version" || fail "man page version"
(cd "$work/root/usr/share/circle" && sha256sum --quiet -c results.tsv.sha256) || fail "results.tsv checksum"
[ "$(grep -c . "$work/root/usr/share/circle/results.tsv")" -eq 65536 ] || fail "results.tsv: not 65536 rows"
grep -q "^License: MIT" "$work/root/usr/share/doc/circle/copyright" || fail "copyright: no MIT licence"
[ "$("$work/root/usr/bin/circle-trace" --version)" = "circle-trace $version" ] || fail "circle-trace --version"
mkdir "$work/run"
cp "$example" "$work/run/circle.in"
(cd "$work/run" && "$work/root/usr/bin/circle" >/dev/null) || fail "circle exit status $?"
[ "$(cat "$work/run/circle.out")" = $'2.72\r' ] || fail "circle.out: $(od -c "$work/run/circle.out")"
echo "check-package: $(basename "$deb") holds and runs circle and circle-trace"
