#!/usr/bin/env bash
# Builds the headless program (release), the library and the example database, and runs the
# program's main job. Options and switches after the command go to the program; the example
# database is given unless --database (or --build-database) is among them, and the example
# profile unless --profile or --all is. The build's output goes to build/release/build.log and
# is shown only on failure. Afterwards it prints the line that runs the Python batch.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/release"
mkdir -p "$build"
log="$build/build.log"
echo "Building erovan2-headless (output in ${log#"$top"/})..."
if ! { cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DEROVAN2_TESTS=OFF -DEROVAN2_BENCH=OFF &&
       cmake --build "$build" --target erovan2-headless orvix example_database; } >"$log" 2>&1; then
  cat "$log"
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi
database=yes profile=yes hint=yes
for word in "$@"; do
  case $word in
    --database | --database=*) database=no profile=no ;;
    --build-database | --build-database=*) database=no profile=no hint=no ;;
    --profile | --profile=* | --all) profile=no ;;
    -h | --help | --version) database=no profile=no hint=no ;;
  esac
done
[ $profile = yes ] && set -- --profile 'profiles\Example data\Corn, silt loam, 150 ft at 6 % (example)' "$@"
[ $database = yes ] && set -- --database "$build/example/example.gdb" "$@"
status=0
"$build/erovan2-headless" "$@" || status=$?
if [ $hint = yes ]; then
  echo
  echo "The Python batch over the example database (every profile into profiles.csv):"
  printf '  PYTHONPATH=%q EROVAN2_HEADLESS=%q python3 -m erovan2.batch %q -o profiles.csv\n' \
    "$top/python" "$build/erovan2-headless" "$build/example/example.gdb"
fi
exit $status
