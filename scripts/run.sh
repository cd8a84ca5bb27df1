#!/usr/bin/env bash
# Builds the headless program (release) with the example database and runs the program's main
# job: one example profile calculated from the example database (with switches or options
# after the command, the program runs with those instead). The build's output goes to
# build/release/build.log and is shown only on failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/release"
mkdir -p "$build"
log="$build/build.log"
echo "Building erovan2-headless (output in ${log#"$top"/})..."
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEROVAN2_TESTS=OFF -DEROVAN2_BENCH=OFF &&
       cmake --build "$build" --target erovan2-headless example_database; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  set -- --database "$build/example/example.gdb" \
    --profile 'profiles\Example data\Corn, silt loam, 150 ft at 6 % (example)'
fi
"$build/erovan2-headless" "$@"
