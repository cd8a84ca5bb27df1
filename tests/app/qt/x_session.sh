# Sourced by the real-window checks: a work folder, the processes they start (pids) stopped and
# the folder removed on every way out, and x_session_start SIZE: Xvfb on a free display of
# SIZE (WIDTHxHEIGHT), the user's folders inside the work folder, a registry whose last template
# is the built-in one, no session bus, and openbox.
# The sourcing script defines fail before it calls x_session_start.
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

x_session_start() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  # The test's own X session has no session bus: say so, rather than let libdbus look for one.
  export DBUS_SESSION_BUS_ADDRESS=disabled:
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/data" \
    EROVAN2_REGISTRY="$work/registry" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/erovan2" && chmod 700 "$XDG_RUNTIME_DIR"
  # The built-in template is the last one used: the program's start goes straight to the main
  # window instead of the introduction (a check that wants the introduction removes the value).
  printf '# Erovan2 per-user values\ntemplate=*default*\n' >"$EROVAN2_REGISTRY"
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 0.5
}
