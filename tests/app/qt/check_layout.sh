#!/usr/bin/env bash
# The first edit through a laid-out view, in a real window: under Xvfb (a free display) with
# openbox, the widget test binary opens the default soil of a copy of the example database in
# a view laid out from the template (a tables of clay, sand and the computed erodibility).
# xdotool types 30 and Tab into the sand cell (the soil's note on a texture change answered
# OK): the erodibility cell must show a new result;
# Ctrl+Z restores both; 30 is typed again, the soil saved, and the sqlite3 client must read 30
# from the soil's XML in the database. Screenshots before and after the edit are kept with the
# test output. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import sqlite3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { import -window root "$out/layout_failed.png" 2>/dev/null; echo "FAILED: $*"; echo "--- layout output:"; cat "$work/layout.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/layout.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
field() { sed -n "s/^$1=//p" "$work/layout.log" | head -n1; }
# The soil's notes that its texture changed (while functions compute from it): each answered
# OK, the first kept as a screenshot.
answer_notes() {
  for _ in 1 2 3 4; do
    sleep 1
    note=$(xdotool search --onlyvisible --name '^Erovan2$' 2>/dev/null | head -n1)
    [ -n "$note" ] || return 0
    [ -f "$out/layout_texture_note.png" ] || import -window root "$out/layout_texture_note.png"
    xdotool windowactivate --sync "$note" key Return
  done
}

x_session_start 1100x700
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowLayout.*' >"$work/layout.log" 2>&1 &
pids+=($!)
layout=${pids[2]}

wait_for SHOWN || fail "the soil's view did not open"
sleep 1
import -window root "$out/layout_before.png" || fail "no screenshot before the edit"
touch "$work/signals/step0"
wait_for EDIT_READY || fail "the sand cell was not ready"
sleep 0.5
xdotool type --delay 50 30
xdotool key Tab
answer_notes
touch "$work/signals/step1"
wait_for AFTER_EDIT || fail "the edit was not read back"
sleep 0.5
import -window root "$out/layout_after.png" || fail "no screenshot after the edit"
read -r sand0 erod0 <<<"$(field BEFORE)"
read -r sand1 erod1 <<<"$(field TYPED)"
[ "${sand1%%.*}" = 30 ] || fail "the sand cell shows '$sand1'"
[ "$erod1" != "$erod0" ] || fail "the erodibility cell still shows '$erod0'"
[ "$(sed -n 's/^SHOWS_RESULT=//p' "$work/layout.log" | tr -d '\n')" = 11 ] ||
  fail "the erodibility cell does not show the computed value"
xdotool key ctrl+z
answer_notes
touch "$work/signals/step2"
wait_for EDIT_AGAIN || fail "the undo was not read back"
[ "$(field RESTORED)" = 1 ] || fail "Ctrl+Z did not restore the sand cell: $(field UNDONE), before $sand0"
[ "$(sed -n 's/^SHOWS_RESULT=//p' "$work/layout.log" | tr -d '\n')" = 111 ] ||
  fail "after Ctrl+Z the erodibility cell does not show the computed value"
sleep 0.5
xdotool type --delay 50 30
xdotool key Tab
answer_notes
touch "$work/signals/step3"
wait_for DATABASE= || fail "the soil was not saved"
[ "$(field SAVED)" = 1 ] || fail "the save failed"
database=$(field DATABASE)
data=$(sqlite3 "$database" "select data from soils where path='soils' and name='default'")
python3 - "$data" <<'PY' || fail "the saved soil does not hold sand 30: $data"
import re, sys
m = re.search(r"<Name>SAND</Name>.*?<Data>([^<]*)</Data>", sys.argv[1], re.S)
sys.exit(0 if m and abs(float(m.group(1).split()[0]) - 30) < 1e-9 else 1)
PY
touch "$work/signals/step4"
wait "$layout" || fail "the widget test failed"
echo "layout: sand $sand0 -> 30, erodibility $erod0 -> $erod1, undone, saved; screenshots in $out"
