#!/usr/bin/env bash
# Folder tabs in a real window: under Xvfb with openbox the widget test binary shows a view of a
# soil with eight folders, its tabs wrapped into rows and the selected one highlighted (kept as a
# screenshot). xdotool presses Ctrl+Tab, clicks the fifth tab, renames the third by key and then
# by title through its context menu and the name dialog (a second screenshot), Ctrl-drags the
# first tab onto the fourth, adds a tab after the first and deletes the sixth; the test reads the
# folders back after each step and undoes the title. The saved template must be accepted by
# xmllint and hold the new key. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- tabs output:"; cat "$work/tabs.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/tabs.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
value() { sed -n "s/^$1=//p" "$work/tabs.log" | head -n1; }
signal() { sleep 0.6; touch "$work/signals/$1"; }
# The context menu of the tab at the point, then the item of the mnemonic.
menu_item() {
  xdotool mousemove $1 $2
  sleep 0.2
  xdotool click 3
  sleep 0.6
  xdotool key "$3"
  sleep 1
}
# Replaces the name dialog's text and confirms it.
answer_dialog() {
  xdotool key ctrl+a
  xdotool type --delay 40 "$1"
  xdotool key Return
}

x_session_start 1100x700
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowTabs.*' >"$work/tabs.log" 2>&1 &
pids+=($!)
tabs=${pids[2]}

wait_for SHOWN || fail "the view did not open"
sleep 1
import -window root "$out/tabs_view.png" || fail "no screenshot of the tabs"
signal step0
wait_for KEYS_READY || fail "the view did not take the focus"
xdotool key ctrl+Tab
signal step1
wait_for CLICK= || fail "no point of the fifth tab"
read -r x y <<<"$(value CLICK)"
xdotool mousemove "$x" "$y" click 1
signal step2
wait_for MENU= || fail "no point of the third tab"
read -r x y <<<"$(value MENU)"
menu_item "$x" "$y" m
answer_dialog "KEY=ROOTS"
signal step3
wait_for MENU2= || fail "the key rename was not read back"
read -r x y <<<"$(value MENU2)"
menu_item "$x" "$y" m
answer_dialog "Roots & <stems>"
signal step4
wait_for RENAMED || fail "the title rename was not read back"
import -window root "$out/tabs_renamed.png" || fail "no screenshot after the rename"
signal step5
wait_for DRAG= || fail "no points for the drag"
read -r x1 y1 x2 y2 <<<"$(value DRAG)"
xdotool mousemove "$x1" "$y1"
sleep 0.2
xdotool keydown ctrl mousedown 1
sleep 0.2
xdotool mousemove "$(( (x1 + x2) / 2 ))" "$(( (y1 + y2) / 2 ))"
sleep 0.2
xdotool mousemove "$x2" "$y2"
sleep 0.2
xdotool mouseup 1 keyup ctrl
signal step6
wait_for ADD= || fail "the drag was not read back"
read -r x y <<<"$(value ADD)"
menu_item "$x" "$y" a
answer_dialog "Cover crops"
signal step7
wait_for DELETE= || fail "the added tab was not read back"
read -r x y <<<"$(value DELETE)"
menu_item "$x" "$y" d
signal step8
wait_for TEMPLATE= || fail "the template was not saved"
template=$(value TEMPLATE)
xmllint --noout "$template" || fail "the saved template is not well-formed"
grep -q "ROOTS" "$template" || fail "the saved template lacks the new key"
cp "$template" "$out/tabs.tpl"
touch "$work/signals/step9"
wait "$tabs" || fail "the widget test failed"
expect() { grep -qxF "$1" "$work/tabs.log" || fail "expected '$1'"; }
expect "SWITCHED=TAB_2"
expect "CLICKED=TAB_5"
expect "UNDO_ENTRIES=2"
expect "KEYED=TAB_1,TAB_2,ROOTS,TAB_4,TAB_5,TAB_6,TAB_7,TAB_8"
expect "TITLE=Roots & <stems>"
expect "UNDONE=Texture"
expect "DRAGGED=TAB_2,ROOTS,TAB_4,TAB_1,TAB_5,TAB_6,TAB_7,TAB_8 TAB_1"
grep -qE '^ADDED=Cover crops\|9$' "$work/tabs.log" || fail "the added tab is not second of nine"
grep -qE '^DELETED=8 TAB_2,[A-Z_]+,ROOTS,TAB_4,TAB_1,TAB_6,TAB_7,TAB_8$' "$work/tabs.log" || fail "the sixth tab was not deleted"
grep -qx 'SAVED=1' "$work/tabs.log" || fail "the template was not saved"
rows=$(value ROWS)
[ "${rows:-0}" -gt 1 ] || fail "the tabs did not wrap (rows: $rows)"
echo "tabs: $rows rows, switched, clicked, renamed by key and title, undone, dragged, added, deleted; template well-formed; screenshots in $out"
