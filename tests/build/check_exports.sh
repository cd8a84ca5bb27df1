#!/usr/bin/env bash
# liborvix exports exactly the C entries that orvix.h declares: every symbol that
# `nm -D --defined-only` lists is a declared entry, and every declared entry is exported.
set -u
header="$EROVAN2_SOURCE_DIR/framework/api/orvix.h"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -oE '^[[:space:]]*ORVIX_API[^(]*\(' "$header" | sed -E 's/.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*\($/\1/' |
  sort -u > "$work/declared"
if ! nm -D --defined-only "$EROVAN2_LIBORVIX" > "$work/nm"; then
  echo "nm failed on $EROVAN2_LIBORVIX"; exit 1
fi
# The bounds of the coverage instrumentation's sections (a fuzzing build) are the linker's.
awk 'NF >= 3 { print $3 }' "$work/nm" | grep -vE '^__(start|stop)___sancov_' | sort -u > "$work/exported"
status=0
extra=$(comm -13 "$work/declared" "$work/exported")
if [ -n "$extra" ]; then
  echo "exported but not a C entry of orvix.h ($(echo "$extra" | wc -l)):"; echo "$extra" | head -50; status=1
fi
missing=$(comm -23 "$work/declared" "$work/exported")
if [ -n "$missing" ]; then
  echo "declared in orvix.h but not exported:"; echo "$missing"; status=1
fi
if [ "$(wc -l < "$work/declared")" -eq 0 ]; then
  echo "no ORVIX_API entry found in $header"; status=1
fi
[ $status -eq 0 ] && echo "$(wc -l < "$work/exported") symbols, all declared in orvix.h; 1 passed, 0 failed"
exit $status
