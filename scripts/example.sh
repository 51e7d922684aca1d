#!/usr/bin/env bash
# Builds circle alone (no tests) and runs it on examples/circle.in in a scratch
# directory, labelling what it prints. Installs only CMake, Ninja and g++ when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --build >/dev/null
build=build/example
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf 'Building circle (release, without tests) in %s ... ' "$build"
if ! { cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
  cmake --build "$build" --target circle; } >"$log" 2>&1; then
  echo "failed:"
  cat "$log"
  exit 1
fi
echo done
circle="$PWD/$build/solver/circle"
work=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$work"' EXIT
cp examples/circle.in "$work/"
echo "circle.in: $(od -An -c "$work/circle.in" | tr -s ' ')"
status=0
(cd "$work" && "$circle" >"$work/stdout") || status=$?
echo "Standard output, $(wc -l <"$work/stdout") trace lines (n, once per evaluation of the angle sum):"
nl -w4 -s': ' "$work/stdout" | tr -d '\r'
echo "exit status: $status"
if [ -e "$work/circle.out" ]; then
  echo "circle.out: $(tr -d '\r\n' <"$work/circle.out")   (bytes:$(od -An -tx1 "$work/circle.out"))"
else
  echo "circle.out: not written"
fi
