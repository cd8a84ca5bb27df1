#!/usr/bin/env bash
# Builds the test command's build (scripts/test_build.sh, which holds the libFuzzer targets)
# and runs each target over its seed corpus for a bounded time (EROVAN2_FUZZ_SECONDS, default
# 20) from a fixed seed (EROVAN2_FUZZ_SEED, default 1), so that a run repeats. As many targets
# run at once as there are cores (EROVAN2_FUZZ_PARALLEL).
# A longer, fresh run: EROVAN2_FUZZ_SECONDS=3600 EROVAN2_FUZZ_SEED=0 scripts/fuzz.sh
# EROVAN2_FUZZ_JOBS=n runs n fuzzing processes per target (libFuzzer's fork mode); targets that
# read from disk keep their scratch files under TMPDIR, so TMPDIR=/dev/shm speeds them up.
# EROVAN2_FUZZ_ARGS adds libFuzzer flags, for example "-max_len=512". Where a few slow inputs
# take most of the time (object XML with thousands of sub-object entries), a long run also
# passes "-entropic_scale_per_exec_time=1": faster inputs get more of the mutations, and the
# run no longer repeats from its seed.
# Where every input runs much code (object tables made into objects of a started core), the
# bookkeeping of rare features takes about half of each execution and most of the replay that
# starts each fork job; a long run of such a target passes "-entropic=0" (the plain schedule):
# each input runs the same, about 1.7 times as many per second, the replay about 6 times faster.
# Usage: scripts/fuzz.sh [target ...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/test_build.sh"
build="$top/build/test"
seconds=${EROVAN2_FUZZ_SECONDS:-20}
seed=${EROVAN2_FUZZ_SEED:-1}
jobs=${EROVAN2_FUZZ_JOBS:-1}
parallel=${EROVAN2_FUZZ_PARALLEL:-$(nproc)}
fork=()
[ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
read -r -a extra <<< "${EROVAN2_FUZZ_ARGS:-}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$top"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
# Runs one target; its log and findings stay in $work for the report below.
fuzz_one() {
  local t=$1 corpus="$work/$1" found="$work/$1.found" status=0
  mkdir -p "$corpus" "$found"
  [ -d "$top/tests/fuzz/corpus/$t" ] && cp -r "$top/tests/fuzz/corpus/$t/." "$corpus/"
  (cd "$work" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -seed="$seed" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$found/" "${fork[@]}" "${extra[@]}" "$corpus" > "$work/$t.log" 2>&1) ||
    status=$?
  echo "$status" > "$work/$t.status"
}
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $parallel at a time"
running=0
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then wait -n || true; running=$((running - 1)); fi
done
wait
passed=0 failed=0
for t in "${targets[@]}"; do
  status=$(cat "$work/$t.status")
  # Fork mode counts timeouts and out-of-memory inputs and goes on, and a leak found as a worker
  # exits leaves only an empty crash input: any input written but a slow one is a finding.
  findings=$(find "$work/$t.found" -type f ! -name 'slow-unit-*')
  if [ "$status" -eq 0 ] && [ -z "$findings" ]; then
    passed=$((passed + 1))
    echo "$t: $(grep -E '^stat::number_of_executed_units' "$work/$t.log" | tail -1)"
  else
    failed=$((failed + 1))
    echo "$t: FAILED"
    tail -60 "$work/$t.log"
    echo "$findings"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
