#!/usr/bin/env bash
# The desktop program in a real window: under Xvfb (a free display) with openbox, erovan2
# opens its maximised main window; xdotool finds it by its title and xprop reads the same
# WM_NAME; a screenshot of the screen is kept with the test output; the window copied as a
# picture reaches the clipboard as an image. Xvfb, openbox and the program stop on every way out.
set -u
for tool in Xvfb openbox xdotool xprop xwininfo import xclip; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
program="${EROVAN2_DESKTOP:?}"
readelf -n "$program" | grep -q 'Erovan2.*NT_VERSION' || { echo "FAILED: no version note in $program"; exit 1; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
work=$(mktemp -d)
mkdir -p "$out"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "FAILED: $*"; exit 1; }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# The test's own X session has no session bus: say so, rather than let libdbus look for one.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/data" \
  EROVAN2_REGISTRY="$work/registry" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5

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

# Alt+F4: the window manager asks the window to close, as a user's click on its close button.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
for _ in $(seq 50); do kill -0 "${pids[2]}" 2>/dev/null || break; sleep 0.1; done
kill -0 "${pids[2]}" 2>/dev/null && fail "the program did not close"
wait "${pids[2]}"; status=$?
[ $status -eq 0 ] || fail "the program ended with $status: $(cat "$work/program.log")"
echo "1 passed, 0 failed"
