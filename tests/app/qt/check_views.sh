#!/usr/bin/env bash
# Attribute views in real windows: under Xvfb (a free display) with openbox, the widget test
# binary shows three objects in cascaded views with visuals of real parameters. xdotool opens
# the context menu of SLOPE_ACCT_PERIOD_LENGTH's visual and chooses its last item, the
# parameter's name, which xclip must then read from the clipboard exactly; then a modal
# builder's view opens with its buttons, and a click on another view brings the builder back.
# Screenshots are kept with the test output. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool xclip import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- views output:"; cat "$work/views.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/views.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowViews.*' >"$work/views.log" 2>&1 &
pids+=($!)
views=${pids[2]}

wait_for CASCADED || fail "the views did not open"
sleep 1
import -window root "$out/views_cascaded.png" || fail "no screenshot of the views"
touch "$work/signals/step0"
wait_for SOIL || fail "the soil view did not come to the front"
sleep 1
import -window root "$out/label_alignments.png" || fail "no screenshot of the label alignments"
touch "$work/signals/step1"
wait_for READY || fail "the periods view did not come to the front"
read -r x y < <(sed -n 's/^VISUAL=//p' "$work/views.log")
sleep 0.5

xdotool mousemove --sync "$x" "$y" click 3
sleep 1
import -window root "$out/visual_context_menu.png" || fail "no screenshot of the context menu"
xdotool key --clearmodifiers Up Return
sleep 0.5
copied=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
[ "$copied" = "SLOPE_ACCT_PERIOD_LENGTH" ] || fail "the clipboard holds '$copied'"

touch "$work/signals/step2"
wait_for MODAL || fail "the modal view did not open"
sleep 1
import -window root "$out/modal_view.png" || fail "no screenshot of the modal view"
# A click on the soil view's caption (its frame at the area's corner) sends the user back to
# the builder.
read -r wx wy < <(xdotool getwindowgeometry "$(xdotool search --onlyvisible --name '^Erovan2 views$' | head -n1)" |
  sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
xdotool mousemove --sync $((wx + 120)) $((wy + 12)) click 1
sleep 1.5
import -window root "$out/modal_raised.png" || fail "no screenshot after the click"

touch "$work/signals/done"
for _ in $(seq 100); do kill -0 "$views" 2>/dev/null || break; sleep 0.1; done
kill -0 "$views" 2>/dev/null && fail "the views did not close"
wait "$views" || fail "the views' run failed"
grep -q '\[  PASSED  \] 1 test' "$work/views.log" || fail "the views' test did not pass"
grep -qx 'MODAL_CAPTION=Apply, close or cancel this builder first AT=0,0' "$work/views.log" ||
  fail "the click did not bring the builder back to the area's corner"
echo "screenshots: $out/views_cascaded.png $out/label_alignments.png $out/visual_context_menu.png $out/modal_view.png $out/modal_raised.png"
