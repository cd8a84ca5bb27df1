#!/usr/bin/env bash
# The desktop program in a real window: under Xvfb (a free display) with openbox, erovan2
# starts on a copy of the example database as the user's start database and opens its
# maximised main window; xdotool finds it by its title and xprop reads the same WM_NAME; a
# screenshot of the screen is kept with the test output; the window copied as a picture
# reaches the clipboard as an image. A second start asks whether to run another copy: answered
# No it ends with 0 and the first one's window is the active one. The first closes on Alt+F4;
# its command log is well-formed XML that opened the database once and ends with "CloseApp",
# and the per-user values hold "Running" 0. After a kill -9 of an instance (started on a data
# root given on its command line) the next start asks nothing. Xvfb, openbox and the programs stop on every way out.
set -u
for tool in Xvfb openbox xdotool xprop xwininfo import xclip xmllint; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
program="${EROVAN2_DESKTOP:?}"
readelf -n "$program" | grep -q 'Erovan2.*NT_VERSION' || { echo "FAILED: no version note in $program"; exit 1; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; exit 1; }

x_session_start 1024x768
cp "$EROVAN2_BINARY_DIR/example/example.gdb" "$XDG_DATA_HOME/erovan2/quelm.gdb" || fail "no example database"

"$program" >"$work/program.log" 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name '^Erovan2$' 2>/dev/null | head -n1)
[ -n "$window" ] || fail "no window titled Erovan2: $(cat "$work/program.log")"
name=$(xprop -id "$window" WM_NAME | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p')
[ "$name" = "Erovan2" ] || fail "xprop WM_NAME is '$name'"
state=$(xprop -id "$window" _NET_WM_STATE)
case "$state" in *_NET_WM_STATE_MAXIMIZED_VERT*_NET_WM_STATE_MAXIMIZED_HORZ*|*_NET_WM_STATE_MAXIMIZED_HORZ*_NET_WM_STATE_MAXIMIZED_VERT*) ;;
  *) fail "not maximised: $state" ;;
esac
width=$(xwininfo -id "$window" | sed -n 's/^ *Width: //p')
[ "${width:-0}" -ge 1000 ] || fail "window width $width on a 1024-wide screen"
sleep 1
import -window root "$out/main_window.png" || fail "no screenshot"
echo "screenshot: $out/main_window.png"

xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+shift+c
sleep 1
xclip -o -selection clipboard -t image/png >"$work/clip.png" 2>/dev/null || fail "no image on the clipboard"
head -c 8 "$work/clip.png" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "the clipboard held no PNG"
cp "$work/clip.png" "$out/clipboard.png"
clip_width=$(( $(od -An -tu1 -j16 -N4 "$work/clip.png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}') ))
[ "$clip_width" -ge 1000 ] || fail "the clipboard picture is $clip_width wide, not the maximised window's"

# A second start finds the first one running: its question is answered No.
"$program" >"$work/second.log" 2>&1 &
second=$!
pids+=($second)
question=$(xdotool search --sync --onlyvisible --pid "$second" 2>/dev/null | head -n1)
[ -n "$question" ] || fail "the second start showed no question: $(cat "$work/second.log")"
sleep 0.5
import -window root "$out/second_start.png" || fail "no screenshot of the question"
xdotool windowactivate --sync "$question" key --clearmodifiers alt+n
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "the second start did not end"
wait "$second"; status=$?
[ $status -eq 0 ] || fail "the second start ended with $status: $(cat "$work/second.log")"
sleep 0.5
active_pid=$(xdotool getactivewindow getwindowpid 2>/dev/null)
active_name=$(xdotool getactivewindow getwindowname 2>/dev/null)
[ "$active_pid" = "${pids[2]}" ] && [ "$active_name" = "Erovan2" ] ||
  fail "the active window is '$active_name' of process $active_pid, not the first instance's"

# Alt+F4: the window manager asks the window to close, as a user's click on its close button.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 50); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${pids[2]}" 2>/dev/null && fail "the program did not close"
wait "${pids[2]}"; status=$?
[ $status -eq 0 ] || fail "the program ended with $status: $(cat "$work/program.log")"

log=$(find "$work" -path '*run-*' -prune -o -name commands.xml -print | head -n1)
[ -n "$log" ] || fail "no command log: $(find "$work" -name "*.xml")"
xmllint --noout "$log" || fail "the command log is not well-formed: $log"
opens=$(xmllint --xpath "count(//*[@name='DBOpen'])" "$log")
[ "$opens" = "1" ] || fail "the start database was opened $opens times"
last=$(xmllint --xpath "string((//user)[last()]/@name)" "$log")
[ "$last" = "CloseApp" ] || fail "the command log's last user element is '$last'"
grep -qx 'Running=0' "$EROVAN2_REGISTRY" || fail "the registry holds no Running 0: $(cat "$EROVAN2_REGISTRY")"

# An instance killed outright leaves its socket behind; the next start asks nothing. The
# killed one runs on a data root of its own, given first on its command line, with a blank.
"$program" "/DirRoot=$work/my root" >"$work/killed.log" 2>&1 &
killed=$!
pids+=($killed)
xdotool search --sync --onlyvisible --pid "$killed" >/dev/null 2>&1 || fail "the third start showed no window"
[ -d "$work/my root" ] || fail "the data root given first on the command line was not used"
kill -9 "$killed"
wait "$killed" 2>/dev/null
"$program" >"$work/after_kill.log" 2>&1 &
after=$!
pids+=($after)
shown=$(xdotool search --sync --onlyvisible --pid "$after" 2>/dev/null | head -n1)
[ -n "$shown" ] || fail "the start after the kill showed no window"
sleep 0.5
[ "$(xdotool search --onlyvisible --pid "$after" 2>/dev/null | wc -l)" = "1" ] || fail "the start after the kill shows more than its window"
state=$(xprop -id "$shown" _NET_WM_STATE)
case "$state" in *_NET_WM_STATE_MAXIMIZED_*) ;; *) fail "the start after the kill asked instead of showing its main window" ;; esac
xdotool windowactivate --sync "$shown" key --clearmodifiers alt+F4
for _ in $(seq 50); do kill -0 "$after" 2>/dev/null || break; sleep 0.1; done
wait "$after"; status=$?
[ $status -eq 0 ] || fail "the start after the kill ended with $status: $(cat "$work/after_kill.log")"
echo "1 passed, 0 failed"
