#!/usr/bin/env bash
# Graph windows in a real window: under Xvfb with openbox, the widget test binary opens the
# daily soil loss rate of the example profile as a graph, then a daily parameter with one
# series per size class; a screenshot of each is kept, with the printed page turned into PNG
# by pdftoppm; then the graph chosen from a visual's menu, printed through the printer dialog
# and previewed. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- graph output:"; cat "$work/graph.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/graph.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_GRAPH_WINDOW="$work/signals" EROVAN2_GRAPH_OUTPUT="$out"

"$binary" --gtest_filter='GraphWindows.DailyAndLayeredGraphsOpenDrawPrintAndClose' >"$work/graph.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for GRAPH_READY || fail "the daily graph did not open"
sleep 1
import -window root "$out/graph_daily.png" || fail "no screenshot of the daily graph"
touch "$work/signals/step0"
wait_for LAYERED_READY || fail "the two-dimensional graph did not open"
sleep 1
import -window root "$out/graph_two_dimensional.png" || fail "no screenshot of the two-dimensional graph"
touch "$work/signals/step1"

wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the graph test failed ($status)"
grep -q "\[  PASSED  \] 1 test" "$work/graph.log" || fail "the graph test did not pass"
[ -s "$out/graph_printed.png" ] || fail "no picture of the printed page"

# The graph chosen from a visual's context menu, printed through the printer dialog and shown
# in the print preview, in the same real session.
"$binary" --gtest_filter='GraphWindows.GraphFromTheVisualsMenuPrintsThroughThePrinterDialogAndPreview' \
  >"$work/graph.log" 2>&1 || fail "the printer dialog's test failed"
grep -q "\[  PASSED  \] 1 test" "$work/graph.log" || fail "the printer dialog's test did not pass"
[ -s "$out/graph_printer_dialog.png" ] || fail "no picture of the page the printer dialog printed"
[ -s "$out/graph_print_preview.png" ] || fail "no picture of the print preview"
echo "screenshots in $out"
