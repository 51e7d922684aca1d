#!/usr/bin/env bash
# circle-trace --svg N for n <= 0, 1, 5, 354, 18749 and 20000: well-formed XML, rendered to
# PNG without an error, carrying the result circle-trace N gives and every pass's number,
# every colour attribute a colour, with no script and no external resource; and
# docs/search-5.svg is exactly the picture for 5.
# Usage: check-picture.sh CIRCLE_TRACE SOURCE_DIR
set -euo pipefail
trace=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "check-picture: n = $n: $*" >&2; failures=$((failures + 1)); }
for n in -5 -3 1 5 354 18749 20000; do
  svg=$work/search$n.svg
  "$trace" --svg "$n" >"$svg" || fail "exit status $?"
  xmllint --noout "$svg" 2>"$work/xmllint.err" || fail "not well-formed: $(cat "$work/xmllint.err")"
  rsvg-convert -o "$work/search$n.png" "$svg" 2>"$work/rsvg.err" || fail "does not render: $(cat "$work/rsvg.err")"
  [ ! -s "$work/rsvg.err" ] || fail "rsvg-convert: $(cat "$work/rsvg.err")"
  [ "$(head -c 8 "$work/search$n.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG"
  result=$("$trace" "$n" | awk -F'\t' '$1 == "result" { print $2 "\t" $3 }')
  radius=${result%$'\t'*} lines=${result#*$'\t'}
  grep -q "circle's radius search for n = $n: result $radius, $lines trace lines</text>" "$svg" || fail "no title with $radius"
  grep -q "result (circle.out): $radius</text>" "$svg" || fail "no result $radius"
  for pass in $(seq 20); do
    grep -qE "text-anchor=\"end\"[^>]*>$pass</text>" "$svg" || fail "no row for pass $pass"
  done
  # Every trial radius, exactly as circle-trace N prints it, stands in the table.
  while IFS=$'\t' read -r pass mid _ value _ bound; do
    grep -qF ">$mid</text>" "$svg" || fail "pass $pass: no mid $mid"
    [ "$value" = - ] || grep -qF ">$value</text>" "$svg" || fail "pass $pass: no A(mid) $value"
  done < <("$trace" "$n" | sed -n '2,21p')
  # Every fill and stroke is "none", a #rrggbb colour or a reference to a clip path.
  bad=$(grep -oE '(fill|stroke)="[^"]*"' "$svg" | grep -vE '^(fill|stroke)="(none|#[0-9a-f]{6})"$' | sort -u || true)
  [ -z "$bad" ] || fail "colour attributes that are no colour: $bad"
  if grep -qiE '<script|xlink:href|href=|@import|url\((http|file)' "$svg"; then fail "script or external resource"; fi
done
cmp -s "$source/docs/search-5.svg" <("$trace" --svg 5) && cmp -s "$source/docs/search-5.svg" <(env 87=N "$trace" --svg 5) || { echo "check-picture: docs/search-5.svg is not what circle-trace --svg 5 writes on both units" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "check-picture: pictures for n = -5 -3 1 5 354 18749 20000 are well-formed, render and carry their numbers"
