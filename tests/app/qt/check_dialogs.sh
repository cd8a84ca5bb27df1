#!/usr/bin/env bash
# The small dialogs in real windows: under Xvfb (a free display) with openbox, the widget test
# binary opens the name entry, the insert-control chooser and the About box one after the
# other. xdotool types a name into the first and presses Return, which must give back the
# typed name; screenshots of the other two are kept with the test output and Escape closes
# them. Xvfb, openbox and the dialogs stop on every way out.
set -u
for tool in Xvfb openbox xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- dialogs output:"; cat "$work/dialogs.log" 2>/dev/null; exit 1; }

x_session_start 1024x768
export QT_QPA_PLATFORM=xcb EROVAN2_REAL_WINDOWS=1

"$binary" --gtest_filter='RealWindowDialogs.*' >"$work/dialogs.log" 2>&1 &
pids+=($!)
dialogs=${pids[2]}

window=$(xdotool search --sync --onlyvisible --name '^Save a copy$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no name dialog"
sleep 0.5
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+a
xdotool type --delay 30 "north ridge 2"
import -window root "$out/name_dialog.png" || fail "no screenshot of the name dialog"
xdotool key --clearmodifiers Return

window=$(xdotool search --sync --onlyvisible --name '^Insert a control$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no insert-control chooser"
sleep 1
import -window root "$out/insert_control.png" || fail "no screenshot of the insert-control chooser"
xdotool windowactivate --sync "$window" key --clearmodifiers Escape

window=$(xdotool search --sync --onlyvisible --name '^About Erovan2$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no About box"
sleep 0.5
import -window root "$out/about.png" || fail "no screenshot of the About box"
xdotool windowactivate --sync "$window" key --clearmodifiers Escape

for _ in $(seq 100); do kill -0 "$dialogs" 2>/dev/null || break; sleep 0.1; done
kill -0 "$dialogs" 2>/dev/null && fail "the dialogs did not close"
wait "$dialogs" || fail "the dialogs' run failed"
grep -qx 'ENTERED=north ridge 2' "$work/dialogs.log" || fail "the typed name did not come back"
grep -q '\[  PASSED  \] 1 test' "$work/dialogs.log" || fail "the dialogs' test did not pass"
echo "screenshots: $out/name_dialog.png $out/insert_control.png $out/about.png"
echo "1 passed, 0 failed"
