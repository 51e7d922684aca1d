#!/usr/bin/env bash
# The README's tables against their other sources: the table of results and trace lines
# against circle(1)'s, and the places where a run can fail against circle(1)'s Places and
# the check sites of solver/check_sites.h that input can reach (every one but the stack
# checks at the routines' entries, k...Entry, and the six-byte stores, kStore...).
# Usage: check-tables.sh README MAN_PAGE CHECK_SITES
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

place='[0-9A-F][0-9A-F][0-9A-F][0-9A-F]:[0-9A-F][0-9A-F][0-9A-F][0-9A-F]'
readme_places=$(awk '/^### Where a run can fail$/ { on = 1; next } on && /^#/ { exit } on' "$1" |
  grep -o "^| $place |" | tr -d '| ' | sort)
man_places=$(awk '/^\.SS Places$/ { on = 1; next } on && /^\.S[HS] / { exit } on' "$2" |
  grep -x "\.B $place" | sed 's/^\.B //' | sort)
site_places=$(sed -n 's/^inline constexpr Place k\([A-Za-z]*\){0x\([0-9A-F]*\), 0x\([0-9A-F]*\)};$/\1 \2:\3/p' "$3" |
  grep -v -e '^[A-Za-z]*Entry ' -e '^Store' | cut -d' ' -f2 | sort)
for source in "circle.1:$man_places" "check_sites.h:$site_places"; do
  if [ -z "$readme_places" ] || [ "$readme_places" != "${source#*:}" ]; then
    echo "check-tables: the places of the README and of ${source%%:*} differ:" >&2
    diff <(echo "$readme_places") <(echo "${source#*:}") >&2 || true
    exit 1
  fi
done
echo "check-tables: $(echo "$readme_places" | wc -l) places where a run can fail, the same in circle.1 and check_sites.h"
