#!/usr/bin/env bash
# Builds circle and runs it on examples/circle.in in a scratch directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >/dev/null
cmake --preset default >/dev/null
cmake --build --preset default --target circle >/dev/null
work=$(mktemp -d)
cp examples/circle.in "$work/"
(cd "$work" && "$OLDPWD/build/default/solver/circle"; echo "exit status: $?"; printf 'circle.out: '; cat circle.out)
rm -rf "$work"
