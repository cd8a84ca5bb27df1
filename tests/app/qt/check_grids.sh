#!/usr/bin/env bash
# Grids in a real window: under Xvfb (a free display) with openbox, the widget test binary shows
# six one-cell grids in their states (computed, user, read-only, inactive, highlighted,
# selected), kept as a screenshot with the test output; then xdotool types 42 and Tab into the
# first cell of a stored soil's depth grid, and the value read back through the function API
# must be 42, the focus on the next cell, and the value after an Undo from the core's list the
# stored 5 again. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- grids output:"; cat "$work/grids.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/grids.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 800x600
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowGrids.*' >"$work/grids.log" 2>&1 &
pids+=($!)
grids=${pids[2]}

wait_for SHOWN || fail "the grids did not open"
sleep 1
import -window root "$out/grid_cell_states.png" || fail "no screenshot of the cell states"
touch "$work/signals/step0"
wait_for READY || fail "the typed grid was not ready"
sleep 0.5
xdotool type --delay 50 42
xdotool key Tab
sleep 0.5
import -window root "$out/grid_typed.png" || fail "no screenshot of the typed value"
touch "$work/signals/step1"
wait_for UNDONE || fail "the program did not read the value back"
wait "$grids" || fail "the widget test failed"
grep -qE '^STORED=42(\.0*)?$' "$work/grids.log" || fail "42 was not stored"
grep -qx 'MOVED=1' "$work/grids.log" || fail "Tab did not move to the next cell"
grep -qE '^UNDONE=1 5(\.0*)?$' "$work/grids.log" || fail "Undo did not restore the stored value"
echo "grids: 42 typed, stored, undone; screenshots in $out"
