#!/usr/bin/env bash
# The introduction in a real window: under Xvfb with openbox, the widget test binary opens the
# wizard over the main frame on a copy of the example database; a screenshot of the wizard is
# kept, then one of the profile that its OK opened in a view. Xvfb, openbox and the program
# stop on every way out.
set -u
for tool in Xvfb openbox import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- wizard output:"; cat "$work/wizard.log" 2>/dev/null; exit 1; }
wait_for() {
  for _ in $(seq 300); do grep -q "^$1" "$work/wizard.log" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

x_session_start 1280x800
mkdir -p "$work/signals"
export QT_QPA_PLATFORM=xcb EROVAN2_WIZARD_WINDOW="$work/signals"

"$binary" --gtest_filter='AppCommandsOnFrame.TheIntroductionOpensTheChosenTypeAndRemembersIt' >"$work/wizard.log" 2>&1 &
pids+=($!)
program=${pids[2]}

wait_for WIZARD_READY || fail "the wizard did not open"
sleep 1
import -window root "$out/wizard.png" || fail "no screenshot of the wizard"
touch "$work/signals/step0"
wait_for PROFILE_READY || fail "the chosen profile did not open"
sleep 1
import -window root "$out/wizard_opened.png" || fail "no screenshot of the opened profile"
touch "$work/signals/step1"

wait "$program"
status=$?
[ "$status" -eq 0 ] || fail "the wizard test failed ($status)"
grep -q "\[  PASSED  \] 1 test" "$work/wizard.log" || fail "the wizard test did not pass"
echo "screenshots in $out"
