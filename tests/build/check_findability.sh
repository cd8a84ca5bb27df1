#!/usr/bin/env bash
# Every calculation function that a science registration file registers can be found from its
# tests: a test file sits at the mirrored path of the source that defines it or of the header
# that declares it (tests/science/<area>/<name>_test.cpp), or a test names it. The functions
# that have neither are printed and the check fails.
set -u
cd "${EROVAN2_SOURCE_DIR:?}" || exit 1

# The file of the pattern's first match under science/, "" for none.
first_file() { grep -rlE "$1" science --include="$2" 2>/dev/null | head -1; }

missing=0
total=0
for fn in $(grep -hoE 'ORVIX_REGISTER[A-Z_]*\([A-Za-z0-9_]+\)' science/*/*_registry.cpp science/*/*/*_registry.cpp 2>/dev/null |
              sed -E 's/.*\(([A-Za-z0-9_]+)\)/\1/' | sort -u); do
  total=$((total + 1))
  found=""
  for file in "$(first_file "^[a-z][A-Za-z:<>]* \**$fn\(" '*.cpp')" "$(first_file "\b$fn\(" '*.h')"; do
    [ -n "$file" ] && [ -f "tests/${file%.*}_test.cpp" ] && found=1
  done
  [ -z "$found" ] && grep -rqw "$fn" tests --include='*.cpp' --include='*.h' && found=1
  if [ -z "$found" ]; then
    echo "$fn ($(first_file "^[a-z][A-Za-z:<>]* \**$fn\(" '*.cpp')): no mirrored test file and no test names it"
    missing=$((missing + 1))
  fi
done

echo "$((total - missing)) of $total registered functions found from their tests"
[ $missing -eq 0 ] && echo "1 passed, 0 failed"
[ $missing -eq 0 ]
