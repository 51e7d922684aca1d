#!/usr/bin/env bash
# The table of results and trace lines is the same in the README and in circle(1).
# Usage: check-tables.sh README MAN_PAGE
set -euo pipefail
readme=$(awk '/^<!-- The same table is in man\/circle.1/ { on = 1; next } on && /^$/ { exit } on && /^\| [^-]/' "$1" |
  sed 's/^| //; s/ |$//; s/ | /\t/g')
man=$(awk '/^\.ta 18n 32n$/ { on = 1; next } on && /^\.fi$/ { exit } on' "$2" | sed 's/^\\(<= /≤ /')
if [ -z "$readme" ] || [ "$readme" != "$man" ]; then
  echo "check-tables: the README and circle.1 tables differ:" >&2
  diff <(echo "$readme") <(echo "$man") >&2 || true
  exit 1
fi
echo "check-tables: $(echo "$readme" | wc -l) rows, the same in both"
