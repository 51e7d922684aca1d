#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it under .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh >/dev/null
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
"$format" --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} files follow .clang-format"
