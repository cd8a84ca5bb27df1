#!/usr/bin/env bash
# Grid keys in a real window: under Xvfb (a free display) with openbox, the widget test binary
# shows a view with a table of layer depths, sand and clay; xdotool presses Tab, Down, Page
# Down and Ctrl+End, and after each the current parameter and row read back through the
# function API must be where the keys lead (Tab from the depths to the sand at the same row,
# Down one row, Page Down the four shown rows, Ctrl+End the last row); a screenshot is kept
# after Ctrl+End. Then Insert on the depths' row 2 appends a row after it, command 400 deletes
# row 9 and one Undo brings it back with its value. Xvfb, openbox and the program stop on
# every way out.
set -u
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- navigation output:"; cat "$work/nav.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/nav.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
expect() { grep -qx "$1" "$work/nav.log" || fail "$2 (wanted '$1')"; }

x_session_start 800x600
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowNavigation.*' >"$work/nav.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for READY || fail "the view did not open"
expect "READY NX_DEPTH 0" "the depths' first row was not current"
sleep 0.5
keys=(Tab Down Next ctrl+End)
for step in 1 2 3 4; do
  xdotool key "${keys[step - 1]}"
  sleep 0.4
  [ "$step" = 4 ] && { import -window root "$out/grid_navigation.png" || fail "no screenshot after Ctrl+End"; }
  touch "$work/signals/step$step"
  wait_for "STEP$step=" || fail "no answer after ${keys[step - 1]}"
done
expect "STEP1=NX_SAND 0" "Tab did not move to the sand at the same row"
expect "STEP2=NX_SAND 1" "Down did not move one row"
expect "STEP3=NX_SAND 5" "Page Down did not move by the four shown rows"
expect "STEP4=NX_SAND 9" "Ctrl+End did not move to the last row"
# Every column of the table and its bar show the same block: rows 6 to 9 after Ctrl+End.
expect "OFFSETS3=2 2 2 2" "the table's columns did not follow Page Down together"
expect "OFFSETS4=6 6 6 6" "the table's columns did not follow Ctrl+End together"

touch "$work/signals/step5"
wait_for INSERT_READY || fail "the depths were not ready for Insert"
expect "INSERT_READY NX_DEPTH 2" "the depths' row 2 was not current"
sleep 0.3
xdotool key Insert
sleep 0.4
touch "$work/signals/step6"
wait_for DONE || fail "the program did not report the rows"
grep -qE '^INSERTED=11 ' "$work/nav.log" || fail "Insert did not append a row"
grep -qE '^DELETED=10 100(\.0*)?$' "$work/nav.log" || fail "command 400 did not delete row 9"
grep -qE '^UNDONE=1 11 90(\.0*)?$' "$work/nav.log" || fail "Undo did not bring the row back"
touch "$work/signals/step7"
wait "$program" || fail "the widget test failed"
echo "navigation: Tab, Down, Page Down, Ctrl+End moved across the table; a row appended, deleted and undone; screenshot in $out"
