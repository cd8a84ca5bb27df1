#!/usr/bin/env bash
# Configures and builds the test command's one build (build/test): clang with AddressSanitizer
# and UndefinedBehaviorSanitizer, line tables only for debug information (stack traces keep
# their lines; the folder stays small). The same objects serve the unit tests, the script
# checks, the benchmarks (built so they keep compiling) and the fuzz targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/test"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DEROVAN2_SANITIZE=ON -DEROVAN2_FUZZ=ON -DEROVAN2_TESTS=ON -DEROVAN2_BENCH=ON >/dev/null
cmake --build "$build"
