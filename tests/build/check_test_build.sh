#!/usr/bin/env bash
# The test command builds once: the scripts name no build folder but build/test (the test
# command, its fuzz targets included) and build/release (the main job), CI runs the test
# command, and the test build holds the unit tests and the fuzz targets from one configuration.
set -u
top=${EROVAN2_SOURCE_DIR:?}
status=0
fail() { echo "$1"; status=1; }

others=$(grep -noE '(top|^|[ "(])/?build/[A-Za-z0-9_.-]+' "$top"/scripts/*.sh "$top"/.ci/run | grep -vE 'build/(test|release)$')
[ -z "$others" ] || fail "scripts name another build folder: $others"
grep -q 'scripts/test.sh' "$top/.ci/run" || fail ".ci/run does not run scripts/test.sh"
for script in test.sh fuzz.sh; do
  grep -q 'scripts/test_build.sh' "$top/scripts/$script" || fail "scripts/$script does not build through scripts/test_build.sh"
done

# Run inside the test command's build: that build is the one configuration of both.
build=${EROVAN2_BINARY_DIR:-}
if [ "$build" = "$top/build/test" ]; then
  cache="$build/CMakeCache.txt"
  for setting in EROVAN2_SANITIZE:BOOL=ON EROVAN2_FUZZ:BOOL=ON EROVAN2_TESTS:BOOL=ON; do
    grep -qx "$setting" "$cache" || fail "build/test lacks $setting"
  done
  grep -qE '^CMAKE_CXX_COMPILER:[A-Z]+=.*clang\+\+' "$cache" || fail "build/test is not built with clang"
  for src in "$top"/tests/fuzz/*_fuzz.cpp; do
    [ -x "$build/tests/fuzz/$(basename "$src" .cpp)" ] || fail "build/test lacks the fuzz target $(basename "$src" .cpp)"
  done
  [ -x "$build/tests/orvix_tests" ] || fail "build/test lacks the unit tests"
fi
[ "$status" -eq 0 ] && echo "one test build: ok"
exit "$status"
