#!/usr/bin/env bash
# The template editors in real windows: under Xvfb with openbox, the widget tests of the
# template sheet and dialog run on the xcb platform and keep a picture of each page (the
# defaults page also with its object tree open) and of the dialog. Xvfb, openbox and the
# program stop on every way out.
set -u
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
binary="${EROVAN2_BINARY_DIR:?}/tests/erovan2_widget_tests"
[ -x "$binary" ] || { echo "skipped: no widget test binary"; exit 0; }
[ -f "$EROVAN2_BINARY_DIR/example/example.gdb" ] || { echo "skipped: no example database"; exit 0; }
out="${EROVAN2_BINARY_DIR:?}/test-output/desktop"
source "$(dirname "$0")/x_session.sh"
mkdir -p "$out"
fail() { echo "FAILED: $*"; echo "--- test output:"; cat "$work/templates.log" 2>/dev/null; exit 1; }

x_session_start 1280x800
export QT_QPA_PLATFORM=xcb EROVAN2_TEMPLATE_SHOTS="$out"
rm -f "$out"/template_*.png
"$binary" --gtest_filter='TemplateEditors.*' >"$work/templates.log" 2>&1 || fail "the template tests failed"
grep -q "\[  PASSED  \] 7 tests" "$work/templates.log" || fail "not every template test passed"
for shot in general defaults defaults_tree bitmaps startup dialog; do
  [ -s "$out/template_$shot.png" ] || fail "no picture of $shot"
done
echo "pictures in $out"
