#!/usr/bin/env bash
# Grids in a real window: under Xvfb (a free display) with openbox, the widget test binary shows
# six one-cell grids in their states (computed, user, read-only, inactive, highlighted,
# selected), kept as a screenshot with the test output; then xdotool types 42 and Tab into the
# first cell of a stored soil's depth grid, and the value read back through the function API
# must be 42, the focus on the next cell, and the value after an Undo from the core's list the
# stored 5 again. Then the rows of a grid are copied with Ctrl+C and xclip must print exactly
# the bytes of the copy; a text placed with xclip is pasted with Ctrl+V into rows 0 and 1 only,
# and Ctrl+Z restores them. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import xclip; do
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
wait_for CLIP_READY || fail "the clipboard grid was not ready"
read -r bx by < <(sed -n 's/^BESIDE=//p' "$work/grids.log")
xdotool mousemove "$bx" "$by" click 1
sleep 0.3
xdotool key ctrl+c
sleep 0.5
copied=$(xclip -o -selection clipboard | od -An -tx1 | tr -d ' \n')
expected=$(sed -n 's/^COPY_HEX=//p' "$work/grids.log")
[ -n "$expected" ] && [ "$copied" = "$expected" ] || fail "the clipboard held '$copied', not the copy '$expected'"
printf '7\r\n8\r\n' | xclip -quiet -loops 2 -i -selection clipboard &
pids+=($!)
sleep 0.3
xdotool key ctrl+v
sleep 0.5
touch "$work/signals/step2"
wait_for PASTED || fail "the program did not read the pasted rows"
xdotool key ctrl+z
sleep 0.5
touch "$work/signals/step3"
wait_for RESTORED || fail "the program did not read the rows after Undo"
wait "$grids" || fail "the widget test failed"
grep -qE '^PASTED=7(\.0*)? 8(\.0*)? 3(\.0*)?$' "$work/grids.log" || fail "the two lines were not pasted into rows 0 and 1 alone"
grep -qE '^RESTORED=1(\.0*)? 2\.50* 3(\.0*)?$' "$work/grids.log" || fail "Ctrl+Z did not restore the rows"
grep -qE '^STORED=42(\.0*)?$' "$work/grids.log" || fail "42 was not stored"
grep -qx 'MOVED=1' "$work/grids.log" || fail "Tab did not move to the next cell"
grep -qE '^UNDONE=1 5(\.0*)?$' "$work/grids.log" || fail "Undo did not restore the stored value"
echo "grids: 42 typed, stored, undone; rows copied and pasted over the X clipboard and undone; screenshots in $out"
