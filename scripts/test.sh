#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (the benchmarks too, so they
# keep compiling) and runs every test: the unit tests in one shuffled process, the script
# checks under ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEROVAN2_SANITIZE=ON -DEROVAN2_TESTS=ON -DEROVAN2_BENCH=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
cd "$build"
# The unit tests run once, all in one process in a shuffled order, so that state a test
# leaves behind fails the run; ctest runs the script checks.
"$build/tests/orvix_tests" --gtest_shuffle
ctest --output-on-failure -j "$(nproc)" -R '^script\.' "$@"
# Every reader of outside input is fuzzed for a bounded time (EROVAN2_FUZZ_SECONDS).
"$top/scripts/fuzz.sh"
