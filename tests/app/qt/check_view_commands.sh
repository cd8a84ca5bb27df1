#!/usr/bin/env bash
# The view's commands in a real window: under Xvfb (a free display) with openbox, the widget
# test binary shows a soil of a copy of the example database in the main frame. The view's
# unformatted print is a PDF that pdftotext must read as the view title, the page heading and
# the values, and that pdftoppm turns into a PNG kept with the test output; the Edit menu,
# opened with the keyboard, copies a grid's selected row (xclip must print exactly its bytes)
# and pastes a text placed with xclip (read back through the function API, then undone), and
# inserts a row into a vegetation's dates (one Undo takes it back); a value applied to three files must stand in the two the user may edit, as the sqlite3 client
# reads their stored records, and not in the third; the dump of the calculation web, with
# file names holding "'", "<" and "&", must pass xmllint. Xvfb, openbox and the program stop
# on every way out.
set -u
for tool in Xvfb openbox xdotool import xclip pdftotext pdftoppm sqlite3 xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "${EROVAN2_BINARY_DIR:?}/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
log="$work/view.log"
fail() { echo "FAILED: $*"; echo "--- view output:"; cat "$log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 600); do grep -q "^$1" "$log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
value() { sed -n "s/^$1=//p" "$log" | head -n1; }

x_session_start 1100x800
mkdir -p "$work/signals" "$work/out"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals" EROVAN2_VIEW_OUTPUT="$work/out"

"$binary" --gtest_filter='RealWindowViewCommands.*' >"$log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for SHOWN || fail "the view did not open"
sleep 1
import -window root "$out/view_commands.png" || fail "no screenshot of the view"
touch "$work/signals/step0"

# The printed PDF: the view title, the page heading, the soil's values in order.
wait_for PRINTED || fail "the view was not printed"
pdf="$work/out/view_print.pdf"
[ -s "$pdf" ] || fail "no PDF"
pdftotext -layout "$pdf" "$work/print.txt" || fail "pdftotext could not read the PDF"
cp "$work/print.txt" "$out/view_print.txt"
# pdftotext gives runs of blanks back as one.
title=$(value TITLE | tr -s ' ')
tr -s ' ' <"$work/print.txt" | grep -qF "$title" || fail "the PDF lacks the view title '$title'"
grep -q "Page 1" "$work/print.txt" || fail "the PDF lacks its page heading"
clay_line=$(grep -n "^Clay, " "$work/print.txt" | head -n1 | cut -d: -f1)
sand_line=$(grep -n "^Sand, " "$work/print.txt" | head -n1 | cut -d: -f1)
[ -n "$clay_line" ] && [ -n "$sand_line" ] && [ "$clay_line" -lt "$sand_line" ] ||
  fail "the titles are not in order (clay at '$clay_line', sand at '$sand_line')"
sed -n "$((clay_line + 1))p" "$work/print.txt" | grep -qE '\b50(\.0*)?\b' || fail "the clay value 50 does not follow its title"
pdftoppm -png -r 60 -f 1 -l 1 "$pdf" "$out/view_print" || fail "pdftoppm could not render the PDF"
ls "$out"/view_print*.png >/dev/null 2>&1 || fail "no PNG of the printed page"

# Edit > Copy and Edit > Paste through the keyboard's menu access.
wait_for CLIP_READY || fail "the grid was not ready for the clipboard"
sleep 0.5
xdotool key alt+e
sleep 0.4
import -window root "$out/view_edit_menu.png"
xdotool key c
sleep 0.6
copied=$(xclip -o -selection clipboard | od -An -tx1 | tr -d ' \n')
expected=$(value COPY_HEX)
[ -n "$expected" ] && [ "$copied" = "$expected" ] || fail "the clipboard held '$copied', not the copy '$expected'"
printf '33\r\n' | xclip -quiet -i -selection clipboard &
pids+=($!)
sleep 1.5
xdotool key alt+e
sleep 0.4
# "p" also marks "Copy as picture": it highlights the first of them, Return runs it.
xdotool key p
sleep 0.3
import -window root "$out/view_edit_paste.png"
xdotool key Return
sleep 0.6
touch "$work/signals/step1"
wait_for RESTORED || fail "the program did not finish the paste"
grep -qE '^PASTED=33(\.0*)?$' "$log" || fail "Edit > Paste did not store 33"
grep -qx 'LAST_COMMAND=CmdPaste' "$log" || fail "the paste is not one command on the list"
grep -qE '^RESTORED=50(\.0*)?$' "$log" || fail "Undo did not restore the clay value"

# Edit > Insert Rows After on the dates' grid: one row more after the current, one Undo takes it
# back.
wait_for ROWS_READY || fail "the dates' grid was not ready"
sleep 0.5
xdotool key alt+e
sleep 0.4
import -window root "$out/view_edit_rows.png"
xdotool key a
sleep 0.6
import -window root "$out/view_rows_inserted.png"
touch "$work/signals/rows"
wait_for ROWS_UNDONE || fail "the program did not finish the row insert"
before=$(value ROWS_BEFORE)
[ -n "$before" ] && [ "$(value ROWS_AFTER)" = "$((before + 1))" ] ||
  fail "Insert Rows After gave $(value ROWS_AFTER) dates, not $((before + 1))"
[ "$(value MOVED)" = "$(value ROW2)" ] || fail "the third date '$(value ROW2)' did not move down one row: '$(value MOVED)'"
grep -qx 'ROWS_COMMAND=DimInsert' "$log" || fail "the insert is not one row command on the list: $(value ROWS_COMMAND)"
[ "$(value ROWS_UNDONE)" = "$before" ] || fail "Undo left $(value ROWS_UNDONE) dates, not $before"
[ "$(value ROW2_UNDONE)" = "$(value ROW2)" ] || fail "Undo did not put the third date back"
wait_for DUMPED || fail "the program did not finish its commands"
grep -E '^(ROW|MOVED)' "$log" >"$out/view_rows.txt"

# The applied value in the stored records, as the sqlite3 client reads them.
database=$(value DATABASE)
record() {
  sqlite3 -batch -noheader "$database" \
    "SELECT data FROM soils WHERE path = 'soils\\Example data' AND name = '$1'"
}
applied='<Name>ORGANIC_MATTER</Name><Data>3.75</Data>'
record 'Loam, well drained (example)' | grep -qF "$applied" || fail "the loam's record lacks the applied value"
record 'Silt loam, moderately permeable (example)' | grep -qF "$applied" || fail "the silt loam's record lacks the applied value"
record 'Sandy loam, rapidly permeable (example)' | grep -qF "$applied" && fail "the locked file took the value"
grep -A1 '^MESSAGE=ERR_APPLY_FILES_SKIPPED|' "$log" | grep -q 'Sandy loam' || fail "no message names the skipped file"
grep -qE '^APPLIED1=1\.5' "$log" || fail "the function API reads another value in the locked file"

# The web dump.
web=$(value WEB)
[ -s "$web" ] || fail "no web.xml at '$web'"
xmllint --noout "$web" || fail "xmllint refused web.xml"
grep -qF "O&apos;Brien &amp; &lt;Sons&gt;" "$web" || fail "the odd name is not encoded in web.xml"
grep -q '^MESSAGE=There were %s calc fns active.|[0-9]' "$log" || fail "no count message after the dump"
cp "$web" "$out/web.xml"
cp "$work/print.txt" "$out/view_print.txt" 2>/dev/null
touch "$work/signals/step2"
wait "$program" || fail "the widget test failed"
echo "view commands: printed to PDF (text and PNG checked), Edit menu copy and paste over the X clipboard and undone, a row inserted from the Edit menu and undone, a value applied to two of three stored files, web.xml well-formed; output in $out"
