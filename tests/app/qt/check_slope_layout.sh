#!/usr/bin/env bash
# The example profile's built-in layout in a real window: under Xvfb with openbox, the widget
# test binary opens a SLOPE of a copy of the example database in the attribute view with the
# built-in template; screenshots are kept of the bare view, of the general folder's areas
# outlined where the layout puts them, and of the general folder above the daily erosion
# folder. ImageMagick reads the slope graphic's place in the screenshot: its outline's colour
# at the rectangle the test reports. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- layout output:"; cat "$work/layout.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 600); do grep -q "^$1" "$work/layout.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_SLOPE_LAYOUT_WINDOW="$work/signals"

"$binary" --gtest_filter='RealWindowSlopeLayout.*' >"$work/layout.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for BARE || fail "the profile's view did not open"
sleep 1
import -window root "$out/slope_bare_view.png" || fail "no screenshot of the bare view"
touch "$work/signals/step0"
wait_for GENERAL || fail "the general folder's areas were not drawn"
sleep 1
import -window root "$out/slope_general.png" || fail "no screenshot of the general folder"
read -r gx gy gw gh < <(sed -n 's/^GRAPHIC=//p' "$work/layout.log")
[ "${gw:-0}" -gt 100 ] && [ "${gh:-0}" -gt 100 ] || fail "the graphic's place is ${gw}x${gh}"
colour=$(convert "$out/slope_general.png" -crop 1x1+$((gx + gw / 2))+$((gy + gh / 2)) -format '%[hex:p{0,0}]' info:)
case "$colour" in FFE08A*) ;; *) fail "the middle of the graphic's place is $colour, not its outline's colour" ;; esac
touch "$work/signals/step1"
wait_for RESULT || fail "the result folder's areas were not drawn"
sleep 1
import -window root "$out/slope_daily_erosion.png" || fail "no screenshot of the result folder"
touch "$work/signals/done"

wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the layout test failed ($status)"
grep -q "\[  PASSED  \] 1 test" "$work/layout.log" || fail "the layout test did not pass"
echo "screenshots: $out/slope_bare_view.png $out/slope_general.png $out/slope_daily_erosion.png"
