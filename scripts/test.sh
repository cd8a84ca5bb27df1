#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer (the benchmarks too, so they
# keep compiling) and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DEROVAN2_SANITIZE=ON -DEROVAN2_TESTS=ON -DEROVAN2_BENCH=ON >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
# Every reader of outside input is fuzzed for a bounded time (EROVAN2_FUZZ_SECONDS).
"$top/scripts/fuzz.sh"
