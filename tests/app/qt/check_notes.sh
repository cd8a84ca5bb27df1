#!/usr/bin/env bash
# The simple visuals in a real window: under Xvfb with openbox the widget test binary shows a
# view with a note field, a picture, a bit picture and a static label, and the context display
# beside it (kept as a screenshot). xdotool types into the note field and presses Enter, which
# stores the text without a line break (read back from the parameter); then "Copy bitmap" puts
# the picture on the clipboard, and xclip must read a PNG of the picture's size from it. Xvfb,
# openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool import xclip python3; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- notes output:"; cat "$work/notes.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/notes.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1100x700
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS="$work/signals"

"$binary" --gtest_filter='RealWindowNotes.*' >"$work/notes.log" 2>&1 &
pids+=($!)
notes=${pids[2]}

wait_for SHOWN || fail "the view did not open"
sleep 1
import -window root "$out/notes_view.png" || fail "no screenshot of the simple visuals"
touch "$work/signals/step0"
wait_for EDIT_READY || fail "the note field was not ready"
sleep 0.5
xdotool type --delay 50 "Typed note"
xdotool key Return
sleep 0.5
touch "$work/signals/step1"
wait_for COPIED= || fail "the bitmap was not copied"
sleep 0.5
xclip -o -selection clipboard -t image/png >"$work/copied.png" || fail "xclip read no picture"
size=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
width, height = struct.unpack(">II", data[16:24])
print(f"{width}x{height}")' "$work/copied.png") || fail "the clipboard's picture is no PNG"
cp "$work/copied.png" "$out/notes_clipboard.png"
touch "$work/signals/step2"
wait "$notes" || fail "the widget test failed"
grep -qx 'LOGO=154' "$work/notes.log" || fail "the emblem command did not store 154"
grep -qx 'NOTE=Typed note' "$work/notes.log" || fail "Enter did not store the typed note alone"
copied=$(sed -n 's/^COPIED=//p' "$work/notes.log")
[ "$size" = "$copied" ] || fail "the clipboard's PNG is $size, the picture $copied"
echo "notes: shown, note stored by Enter, clipboard PNG $size; screenshots in $out"
