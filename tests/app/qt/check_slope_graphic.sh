#!/usr/bin/env bash
# The slope graphic in a real window: under Xvfb with openbox, the widget test binary opens the
# example database's profile (a copy, given a third segment, two flow paths at its ends and the average
# slope line) in its laid-out view. xdotool presses "Add break" and clicks inside the
# management: the function API must read two management rows, one step on the command list.
# Then "Erase break" and a click just right of the new break: one row again, a second step.
# The Edit menu's Undo takes back the erase, then the add; Redo adds the break again.
# Screenshots before, after the add and at the end are kept with the test output.
set -u
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { import -window root "$out/slope_graphic_failed.png" 2>/dev/null; echo "FAILED: $*"; echo "--- output:"; cat "$work/graphic.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 600); do grep -q "^$1" "$work/graphic.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
# The n-th (1 = first) value of a field.
field() { sed -n "s/^$1=//p" "$work/graphic.log" | sed -n "${2:-1}p"; }
click() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.5; }

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_SLOPE_GRAPHIC_WINDOW="$work/signals"

"$binary" --gtest_filter='RealWindowSlopeGraphic.*' >"$work/graphic.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for READY || fail "the profile's view did not open"
[ "$(field SEGMENTS)" = 3 ] || fail "the profile has $(field SEGMENTS) segments, not 3"
[ "$(field ROWS 1)" = "1 250" ] || fail "the management rows before are '$(field ROWS 1)'"
sleep 1
import -window root "$out/slope_graphic_before.png" || fail "no screenshot before the add"
read -r ax ay <<<"$(field ADD)"
read -r mx my <<<"$(field MANAGEMENT)"
click "$ax" "$ay"
click "$mx" "$my"
touch "$work/signals/step0"
wait_for ADDED || fail "the add was not read back"
read -r rows end0 end1 <<<"$(field ROWS 2)"
[ "$rows" = 2 ] || fail "after the add the management rows are '$(field ROWS 2)'"
# The function API reads each management's own length: together the slope's 250 ft.
[ "$(awk -v a="$end0" -v b="$end1" 'BEGIN { printf "%.4f", a + b }')" = 250.0000 ] ||
  fail "the two managements do not make the slope's length: '$(field ROWS 2)'"
[ "$(field STEPS 1)" = 1 ] || fail "the add took $(field STEPS 1) steps"
sleep 0.5
import -window root "$out/slope_graphic_added.png" || fail "no screenshot after the add"
read -r ex ey <<<"$(field ERASE)"
read -r nx ny <<<"$(field NEAR)"
click "$ex" "$ey"
click "$nx" "$ny"
touch "$work/signals/step1"
wait_for REDONE || fail "the erase was not read back"
[ "$(field ROWS 3)" = "1 250" ] || fail "after the erase the management rows are '$(field ROWS 3)'"
[ "$(field STEPS 2)" = 2 ] || fail "the add and the erase took $(field STEPS 2) steps"
case "$(field UNDO 1)" in *"Remove Break"*) ;; *) fail "the first undo is '$(field UNDO 1)'" ;; esac
[ "$(field ROWS 4)" = "$(field ROWS 2)" ] || fail "undoing the erase gave '$(field ROWS 4)'"
case "$(field UNDO 2)" in *"Insert Break"*) ;; *) fail "the second undo is '$(field UNDO 2)'" ;; esac
[ "$(field ROWS 5)" = "1 250" ] || fail "undoing the add gave '$(field ROWS 5)'"
[ "$(field ROWS 6)" = "$(field ROWS 2)" ] || fail "redoing the add gave '$(field ROWS 6)'"
sleep 1
import -window root "$out/slope_graphic_profile.png" || fail "no screenshot at the end"
touch "$work/signals/done"

wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the graphic test failed ($status)"
grep -q "\[  PASSED  \] 1 test" "$work/graphic.log" || fail "the graphic test did not pass"
echo "screenshots: $out/slope_graphic_before.png $out/slope_graphic_added.png $out/slope_graphic_profile.png"
