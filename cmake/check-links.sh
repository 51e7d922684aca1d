#!/usr/bin/env bash
# check-links.sh NM LIST: fails when a library of the project uses a symbol that another
# library of the project defines, but that neither it nor any library it links defines:
# a library links what it uses, and the names run one way. Each line of LIST is a
# library's name, its archive, then the archives of the libraries it links, directly or
# through those they link.
set -euo pipefail
nm=$1
list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every archive must be there: a build that left one out cannot be checked.
while read -r _ archive closure; do
  # shellcheck disable=SC2086 # paths without spaces
  for file in $archive $closure; do
    [ -f "$file" ] || { echo "library_links: $file is not built" >&2; exit 1; }
  done
done <"$list"

# The external symbols each archive given defines, one a line.
defined() { "$nm" --defined-only --extern-only "$@" | awk 'NF == 3 { print $3 }' | sort -u; }

# Every symbol the project's libraries define, with the library that defines it.
while read -r name archive _; do
  defined "$archive" | sed "s/\$/ $name/"
done <"$list" | sort -k1,1 >"$work/owners"
cut -d' ' -f1 "$work/owners" | sort -u >"$work/project"

libraries=0 failures=0
while read -r name archive closure; do
  libraries=$((libraries + 1))
  "$nm" --undefined-only --extern-only "$archive" | awk 'NF == 2 && $1 == "U" { print $2 }' | sort -u >"$work/used"
  # shellcheck disable=SC2086 # the closure is a list of paths without spaces
  defined "$archive" $closure >"$work/reached"
  comm -12 "$work/used" "$work/project" | comm -23 - "$work/reached" >"$work/missing"
  if [ -s "$work/missing" ]; then
    failures=$((failures + 1))
    echo "$name uses what libraries it does not link define:"
    join "$work/missing" "$work/owners" | while read -r symbol owner; do
      echo "  $(echo "$symbol" | c++filt) (in $owner)"
    done
  fi
done <"$list"
echo "library_links: $libraries libraries, $failures using libraries they do not link"
[ "$failures" -eq 0 ]
