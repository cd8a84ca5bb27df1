#!/usr/bin/env bash
# Builds the release configuration and runs the program's main job on the built-in defaults.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DEROVAN2_TESTS=OFF -DEROVAN2_BENCH=ON >/dev/null
cmake --build "$top/build/release"
"$top/build/release/erovan2-headless" "$@"
