#!/usr/bin/env bash
# circle-trace --table against its fixed SHA-256, and the copy in data/ that the packages
# carry. The checksum is that of the listing the whole-range test writes
# (CIRCLE_WHOLE_RANGE_LISTING), its shards in order and its fields joined by tabs: the
# searches run there in-process on an in-memory platform, apart from circle-trace.
# Usage: check-table.sh CIRCLE_TRACE DATA_DIR
set -euo pipefail
trace=$1 data=$2
expected=d47c1807e108c6bb38ae4991138b6d3b89517165f03b5a9218466d09dbfbe962
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-table: $*" >&2; exit 1; }
"$trace" --table >"$work/results.tsv" || fail "circle-trace --table ended with $?"
[ "$(wc -l <"$work/results.tsv")" -eq 65536 ] || fail "not 65536 rows"
actual=$(sha256sum "$work/results.tsv" | cut -d' ' -f1)
[ "$actual" = "$expected" ] || fail "SHA-256 $actual, not $expected"
cmp "$work/results.tsv" "$data/results.tsv" || fail "data/results.tsv is not what circle-trace --table prints"
(cd "$data" && sha256sum --quiet -c results.tsv.sha256) || fail "data/results.tsv.sha256 does not match"
echo "check-table: 65536 rows, SHA-256 $actual"
