#!/usr/bin/env bash
# Tables in a real window: under Xvfb (a free display) with openbox, the widget test binary
# shows a view holding a vertical table and a horizontal table with a title bar, and the
# vertical table enlarged in its own frame, kept as a screenshot with the test output; then
# xdotool types 33 and Tab into the vertical table's first cell (read back through the function
# API), and Ctrl-drags the horizontal table's title bar to a free cell below. The table must
# stand at that cell in the folder and on the screen, and the saved template (accepted by
# xmllint) must hold its new Location. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- tables output:"; cat "$work/tables.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/tables.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1100x700
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowTables.*' >"$work/tables.log" 2>&1 &
pids+=($!)
tables=${pids[2]}

wait_for SHOWN || fail "the tables did not open"
sleep 1
import -window root "$out/tables_view.png" || fail "no screenshot of the tables"
touch "$work/signals/step0"
wait_for EDIT_READY || fail "the table cell was not ready"
sleep 0.5
xdotool type --delay 50 33
xdotool key Tab
sleep 0.5
touch "$work/signals/step1"
wait_for DRAG= || fail "the title bar was not ready"
read -r gx gy tx ty <<<"$(sed -n 's/^DRAG=//p' "$work/tables.log")"
xdotool mousemove "$gx" "$gy"
sleep 0.2
xdotool keydown ctrl
xdotool mousedown 1
sleep 0.2
xdotool mousemove "$(( (gx + tx) / 2 ))" "$(( (gy + ty) / 2 ))"
sleep 0.2
xdotool mousemove "$tx" "$ty"
sleep 0.2
xdotool mouseup 1
xdotool keyup ctrl
sleep 0.5
import -window root "$out/tables_dragged.png" || fail "no screenshot after the drag"
touch "$work/signals/step2"
wait_for TEMPLATE= || fail "the template was not saved"
template=$(sed -n 's/^TEMPLATE=//p' "$work/tables.log")
xmllint --noout "$template" || fail "the saved template is not well-formed"
grep -q "R8 C1 H" "$template" || fail "the saved template lacks the new Location"
cp "$template" "$out/tables.tpl"
touch "$work/signals/step3"
wait "$tables" || fail "the widget test failed"
grep -qE '^STORED=33(\.0*)?$' "$work/tables.log" || fail "33 was not stored"
grep -qx 'MOVED=8 1' "$work/tables.log" || fail "the table is not at its new cell"
grep -qx 'PLACED=1' "$work/tables.log" || fail "the window is not at its new cell"
grep -qx 'SAVED=1' "$work/tables.log" || fail "the template was not saved"
echo "tables: shown, 33 stored, dragged to R8 C1, template well-formed; screenshots in $out"
