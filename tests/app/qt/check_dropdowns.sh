#!/usr/bin/env bash
# The drop-down editors in a real window: under Xvfb with openbox the widget test binary opens
# the choice list, the memo and the calendar over their cells, each kept as a screenshot; then,
# on a copy of the example database, xdotool presses a profile climate cell's drop-down button,
# double-clicks the "Example data" folder and one of its climates in the tree (screenshot), and
# the profile is saved; the sqlite3 client must find the chosen climate in the stored profile.
# Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import sqlite3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
example="${EROVAN2_BINARY_DIR:?}/example/example.gdb"
[ -f "$example" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
log="$work/drops.log"
fail() { echo "FAILED: $*"; echo "--- drop-down output:"; cat "$log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
field() { grep "^$1=" "$log" | tail -n1 | cut -d= -f2-; }

x_session_start 800x600
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"
cp "$example" "$work/example.gdb"
export EROVAN2_DROP_DATABASE="$work/example.gdb"

"$binary" --gtest_filter='RealWindowDrops.ListMemoAndCalendarOverTheirCells' >"$log" 2>&1 &
pids+=($!)
run=${pids[-1]}
for editor in list memo calendar; do
  wait_for "SHOWN $editor" || fail "the $editor did not open"
  sleep 0.7
  import -window root "$out/dropdown_$editor.png" || fail "no screenshot of the $editor"
  touch "$work/signals/$editor"
done
wait "$run" || fail "the editors' window test failed"

rm -f "$work/signals/"*
"$binary" --gtest_filter='RealWindowDrops.TreeOfAPointerCellStoresTheObjectAndTheFileIsSaved' >"$log" 2>&1 &
pids+=($!)
run=${pids[-1]}
wait_for CARET= || fail "the climate cell did not open"
read -r x y <<<"$(field CARET)"
sleep 0.5
xdotool mousemove "$x" "$y" click 1
sleep 0.5
touch "$work/signals/clicked"
wait_for FOLDER= || fail "the tree did not open"
read -r x y <<<"$(field FOLDER)"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.5
touch "$work/signals/folder"
wait_for OBJECT= || fail "the folder did not open"
read -r x y <<<"$(field OBJECT)"
import -window root "$out/dropdown_tree.png" || fail "no screenshot of the tree"
xdotool mousemove "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.5
touch "$work/signals/object"
wait "$run" || fail "the tree's window test failed"
[ "$(field SAVED)" = 1 ] || fail "the profile was not saved"
[ "$(field SHOWN)" = 'Example data\Des Moines, Iowa (example)' ] || fail "the cell shows '$(field SHOWN)'"
stored=$(sqlite3 "$work/example.gdb" \
  "SELECT data FROM profiles WHERE path = 'profiles\\Example data' AND name = 'Corn, sandy loam over clay, 250 ft (example)'")
grep -q '<Name>CLIMATE_PTR</Name><Data>[^<]*Des Moines, Iowa (example)' <<<"$stored" \
  || fail "the stored profile does not point to the chosen climate: $(grep -o '<Name>CLIMATE_PTR</Name><Data>[^<]*' <<<"$stored")"
echo "drop-downs: list, memo, calendar and tree shown over their cells; the chosen climate saved; screenshots in $out"
