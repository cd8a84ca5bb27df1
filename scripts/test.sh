#!/usr/bin/env bash
# Builds once (scripts/test_build.sh: clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# in build/test) and runs every test: the unit tests shuffled in one process per core, the script checks
# under ctest (with them the widget tests, one shuffled process on the offscreen platform, and
# the real-window checks under Xvfb), then every fuzz target for a bounded time (scripts/fuzz.sh,
# same build).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/test"
phase() { echo "== $1: $(( SECONDS - phase_start )) s"; phase_start=$SECONDS; }
phase_start=$SECONDS
"$top/scripts/test_build.sh"
phase build
# Leaks that Qt, fontconfig and the X libraries keep for the life of a process are theirs, not
# ours: suppressed by library, nothing else.
suppressions="$build/lsan_desktop.supp"
printf 'leak:%s\n' libQt6 libfontconfig libX11 libxcb libxkbcommon >"$suppressions"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS="suppressions=$suppressions"
cd "$build"
# The unit tests run once, shuffled, split into one process per core (at most 4): each process
# has its own temporary root, and state a test leaves behind fails the tests after it in its
# process. ctest runs the script checks.
shards=$(nproc); (( shards > 4 )) && shards=4
failed=0
for (( i = 0; i < shards; i++ )); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i \
        "$build/tests/orvix_tests" --gtest_shuffle --gtest_brief=1 >"$build/unit_shard_$i.log" 2>&1 &
done
for (( i = 0; i < shards; i++ )); do
    if ! wait -n; then failed=1; fi
done
for (( i = 0; i < shards; i++ )); do
    echo "-- unit tests, process $(( i + 1 )) of $shards:"
    grep -E '^\[( +PASSED|  FAILED|==========) ' "$build/unit_shard_$i.log" || true
done
if (( failed )); then
    for (( i = 0; i < shards; i++ )); do cat "$build/unit_shard_$i.log"; done
    echo "unit tests failed"; exit 1
fi
phase "unit tests"
ctest --output-on-failure -j "$(nproc)" -R '^script\.' "$@"
phase "script checks"
# Every reader of outside input is fuzzed for a bounded time (EROVAN2_FUZZ_SECONDS).
"$top/scripts/fuzz.sh"
phase fuzz
