#!/usr/bin/env bash
# The main window's bars in a real window: under Xvfb (a free display) with openbox, erovan2
# starts on a copy of the example database; a screenshot of the whole frame (menus, toolbar
# images, dialog bar, status panes) is kept with the test output. An xdotool click on "Auto
# update" switches automatic update off (the command log records it and "Calc" shows), Ctrl+Z
# switches it on again and the box follows; F1 opens the help window on the program's help
# file. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool xprop import convert xmllint python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
program="${EROVAN2_DESKTOP:?}"
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; exit 1; }

x_session_start 1280x800
cp "$EROVAN2_BINARY_DIR/example/example.gdb" "$XDG_DATA_HOME/erovan2/quelm.gdb" || fail "no example database"

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^Erovan2$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no window titled Erovan2: $(cat "$work/program.log")"
[ -f "$XDG_DATA_HOME/erovan2/Erovan2.chm" ] || fail "the help file was not seeded into the data root"
sleep 1.5

# The box's indicator: the white pixels in the right part of the bar row (Fusion draws the
# indicator white; the toolbar's images lie to its left).
box_centre() {
  import -window root "$1" || return 1
  convert "$1" -crop 260x40+1020+30 +repage -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(b"\n", 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
xs, ys = [], []
for y in range(h):
    for x in range(w):
        i = 3 * (y * w + x)
        if pixels[i:i + 3] == b"\xff\xff\xff":
            xs.append(x); ys.append(y)
if not xs: sys.exit(1)
# The first white run from the left is the indicator.
left = min(xs)
sel = [(x, y) for x, y in zip(xs, ys) if x <= left + 14]
cx = sum(x for x, _ in sel) // len(sel) + 1020
cy = sum(y for _, y in sel) // len(sel) + 30
dark = sum(1 for x, y in [(a, b) for a in range(left, left + 13) for b in range(h)]
           if sum(pixels[3 * (y * w + x):3 * (y * w + x) + 3]) < 200)
print(cx, cy, dark)'
}
read -r bx by ticked < <(box_centre "$out/main_frame.png") || fail "no Auto update box in the bar row"
echo "screenshot: $out/main_frame.png (Auto update at $bx,$by)"

log=$(find "$work" -path '*run-*' -prune -o -name commands.xml -print | head -n1)
[ -n "$log" ] || fail "no command log"
count() { grep -c "$1" "$log"; }
offs=$(count "<user name='Autocalc' type='CalcOff' />")
ons=$(count "<user name='Autocalc' type='CalcOn' />")

xdotool mousemove --sync "$bx" "$by" click 1
sleep 1
[ "$(count "<user name='Autocalc' type='CalcOff' />")" -gt "$offs" ] || fail "the click did not switch automatic update off"
read -r _ _ unticked < <(box_centre "$out/auto_update_off.png") || fail "no box after the click"
[ "$unticked" -lt "$ticked" ] || fail "the box still shows its tick ($unticked dark pixels, $ticked before)"

xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+z
sleep 1
[ "$(count "<user name='Autocalc' type='CalcOn' />")" -gt "$ons" ] || fail "Ctrl+Z did not switch automatic update on again"
read -r _ _ again < <(box_centre "$out/auto_update_undone.png") || fail "no box after Ctrl+Z"
[ "$again" -gt "$unticked" ] || fail "the box did not follow the undo ($again dark pixels)"

xdotool windowactivate --sync "$window" key --clearmodifiers F1
help=$(xdotool search --sync --onlyvisible --name '^Erovan2 Help$' 2>/dev/null | head -n1)
[ -n "$help" ] || fail "F1 opened no help window"
sleep 0.5
import -window root "$out/help_window.png" || fail "no screenshot of the help window"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 50); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${pids[2]}" 2>/dev/null && fail "the program did not close"
xmllint --noout "$log" || fail "the command log is not well-formed: $log"
echo "1 passed, 0 failed"
