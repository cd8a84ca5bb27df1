#!/usr/bin/env bash
# Layout editing in a real window: under Xvfb with openbox, the widget test binary shows a
# soil's view without tabs holding a static text. xdotool right-clicks a free cell: the menu
# must hold the Tabs submenu, a separator and two items; Insert control is clicked, the sand
# parameter and the table control picked in the chooser and confirmed: the folder must hold
# the table at the clicked cell with its title, and the view must show it. The static text is then Ctrl-dragged to a free cell: the folder must hold it
# there, and the saved template (accepted by xmllint) its new Location and the table's. Screenshots of the
# menu, the chooser and the result are kept. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { import -window root "$out/layout_edit_failed.png" 2>/dev/null; echo "FAILED: $*"; echo "--- test output:"; cat "$work/edit.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/edit.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
field() { sed -n "s/^$1=//p" "$work/edit.log" | head -n1; }

x_session_start 1100x700
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowLayoutEdit.*' >"$work/edit.log" 2>&1 &
pids+=($!)
edit=${pids[2]}

wait_for SHOWN || fail "the view did not open"
sleep 1
read -r cx cy <<<"$(field CONTEXT)"
xdotool mousemove "$cx" "$cy" click 3
wait_for MENU_INSERT= || fail "the view's menu did not open"
sleep 0.5
import -window root "$out/layout_edit_menu.png" || fail "no screenshot of the menu"
items=$(field MENU)
case "$items" in
  ">|-|"*"|&Copy bitmap"|">|-|"*"|Copy bitmap") ;;
  *) fail "the menu of a view without tabs holds '$items'" ;;
esac
read -r ix iy <<<"$(field MENU_INSERT)"
xdotool mousemove "$ix" "$iy" click 1
wait_for DIALOG_SAND= || fail "the insert chooser did not open"
sleep 0.5
read -r dx dy <<<"$(field DIALOG_SAND)"
xdotool mousemove "$dx" "$dy" click 1
wait_for DIALOG_TABLE= || fail "the chooser offers no table for sand"
read -r dx dy <<<"$(field DIALOG_TABLE)"
xdotool mousemove "$dx" "$dy" click 1
sleep 0.3
import -window root "$out/layout_edit_chooser.png" || fail "no screenshot of the chooser"
xdotool key Return
sleep 0.5
touch "$work/signals/step0"
wait_for DRAG= || fail "the insert was not read back"
read -r key row col flags <<<"$(field INSERTED)"
[ "$key" = TABLE:LX_SAND ] || fail "no table of sand was inserted: '$(field INSERTED)'"
[ "$row $col" = "2 1" ] || fail "the table stands at $row $col, not at the clicked free cell 2 1"
[ "$flags" = 14 ] || fail "the table's flags are $flags"
[ "$(field USER_TITLE)" = "Sand % (LX_DEPTH)" ] || fail "the table's title is '$(field USER_TITLE)'"
[ "$(field VIEW_TABLES)" = 1 ] || fail "the view shows $(field VIEW_TABLES) tables"
read -r gx gy tx ty <<<"$(field DRAG)"
xdotool mousemove "$gx" "$gy"
sleep 0.2
xdotool keydown ctrl
xdotool mousedown 1
sleep 0.2
xdotool mousemove "$(( (3 * gx + tx) / 4 ))" "$(( (3 * gy + ty) / 4 ))"
sleep 0.3
import -window root "$out/layout_edit_dragging.png" || fail "no screenshot while dragging"
xdotool mousemove "$tx" "$ty"
sleep 0.3
xdotool mouseup 1
xdotool keyup ctrl
sleep 0.5
import -window root "$out/layout_edit_dropped.png" || fail "no screenshot after the drop"
touch "$work/signals/step1"
wait_for TEMPLATE= || fail "the template was not saved"
[ "$(field MOVED)" = "8 4" ] || fail "the static text stands at $(field MOVED), not at 8 4"
[ "$(field DRAGGING)" = 0 ] || fail "the drag did not end"
[ "$(field SAVED)" = 1 ] || fail "the template was not saved"
template=$(field TEMPLATE)
xmllint --noout "$template" || fail "the saved template is not well-formed"
folder="//Folder[Element/Name='LX_NOTE']"
note_at=$(xmllint --xpath "string($folder/Element[Name='LX_NOTE']/Location)" "$template")
[ "$note_at" = "R8 C4 H1 W3" ] || fail "the saved template places the static text at '$note_at'"
table_at=$(xmllint --xpath "string($folder/Element[Name=$folder/Table[Parameter='LX_SAND']/Name]/Location)" "$template")
case "$table_at" in "R2 C1 "*) ;; *) fail "the saved template places the sand table at '$table_at'" ;; esac
title=$(xmllint --xpath "string($folder/Table[Parameter='LX_SAND']/Title)" "$template")
[ "$title" = TABLE:LX_SAND ] || fail "the saved sand table's title is '$title'"
cp "$template" "$out/layout_edit.tpl"
touch "$work/signals/step2"
wait "$edit" || fail "the widget test failed"
echo "layout edit: menu '$items', a table of sand inserted at $row $col; static text moved to 8 4; template in $out"
