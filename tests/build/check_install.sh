#!/usr/bin/env bash
# cmake --install into a temporary prefix gives the library, the public header and the headless
# program in the usual places; the installed program holds the framework itself (readelf) and
# runs from there.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
prefix="$work/prefix dir"

cmake --install "$EROVAN2_BINARY_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
program="$prefix/bin/erovan2-headless"
library=$(find "$prefix" -name 'liborvix.so*' -type f | head -n 1)
[ -x "$program" ] || fail "no installed program"
[ -n "$library" ] || fail "no installed library"
[ -f "$prefix/include/orvix.h" ] || fail "no installed orvix.h"

# The program holds the framework itself: it names no library or path of the build folder.
dynamic=$(readelf -d "$program")
! grep -q 'liborvix' <<<"$dynamic" || fail "the program needs liborvix: $dynamic"
! grep -qF "$EROVAN2_BINARY_DIR" <<<"$dynamic" || fail "the program names the build folder: $dynamic"

# The header stands alone as plain C.
cc -fsyntax-only -Wall -Wextra -x c "$prefix/include/orvix.h" 2>"$work/cc.log" || fail "orvix.h as C: $(cat "$work/cc.log")"

mkdir -p "$work/home" "$work/tmp"
out=$(cd "$work" && HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  TMPDIR="$work/tmp" EROVAN2_REGISTRY="$work/registry" "$program" 2>&1)
status=$?
[ $status -eq 0 ] || fail "installed program exit $status: $out"
grep -qxF "folder BINARIES  $prefix/bin" <<<"$out" || fail "program folder not the installed one: $out"
grep -q '^run succeeded;' <<<"$out" || fail "installed run did not succeed: $out"

[ $failed -eq 0 ] || exit 1
echo "all passed"
