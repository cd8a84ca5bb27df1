#!/usr/bin/env bash
# The example profile's built-in layout in a real window: under Xvfb with openbox, the widget
# test binary opens a SLOPE of a copy of the example database (its results computed) in the
# attribute view with the built-in template, which lays itself out. Screenshots are kept of the
# general folder and of the general folder above the daily erosion folder. Every table of each
# folder must stand at its folder cell, and ImageMagick must read the slope graphic's grey
# topography band at the point the test reports. Xvfb, openbox and the program stop on every
# way out.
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
  for _ in $(seq 1200); do grep -q "^$1" "$work/layout.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
field() { sed -n "s/^$1=//p" "$work/layout.log" | head -n1; }

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_SLOPE_LAYOUT_WINDOW="$work/signals"

"$binary" --gtest_filter='RealWindowSlopeLayout.*' >"$work/layout.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for GENERAL || fail "the general folder was not laid out"
sleep 1
import -window root "$out/slope_general.png" || fail "no screenshot of the general folder"
read -r gx gy gw gh <<<"$(field GRAPHIC)"
[ "${gw:-0}" -gt 100 ] && [ "${gh:-0}" -gt 100 ] || fail "the graphic's place is ${gw}x${gh}"
read -r tx ty <<<"$(field TOPOGRAPHY)"
colour=$(convert "$out/slope_general.png" -crop "1x1+$tx+$ty" -format '%[hex:p{0,0}]' info:)
case "$colour" in 808080*) ;; *) fail "the graphic's topography band is $colour, not grey" ;; esac
read -r count misplaced <<<"$(field GENERAL_TABLES)"
[ "${count:-0}" -gt 0 ] || fail "the general folder shows no tables"
[ "$misplaced" = 0 ] || fail "$misplaced of the general folder's tables stand away from their cells"
touch "$work/signals/step0"
wait_for RESULT || fail "the result folder was not laid out"
sleep 1
import -window root "$out/slope_daily_erosion.png" || fail "no screenshot of the result folder"
read -r count misplaced <<<"$(field RESULT_TABLES)"
[ "${count:-0}" -gt 0 ] || fail "the result folder shows no tables"
[ "$misplaced" = 0 ] || fail "$misplaced of the result folder's tables stand away from their cells"
touch "$work/signals/done"

wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the layout test failed ($status)"
grep -q "\[  PASSED  \] 1 test" "$work/layout.log" || fail "the layout test did not pass"
echo "screenshots: $out/slope_general.png $out/slope_daily_erosion.png"
