#!/usr/bin/env bash
# liborvix and the headless program link no Qt library, and no file outside a qt/ folder
# includes a Qt header.
set -u
status=0
for bin in "$EROVAN2_LIBORVIX" "$EROVAN2_HEADLESS"; do
  if readelf -d "$bin" | grep -i 'NEEDED' | grep -qi 'qt'; then
    echo "links Qt: $bin"; status=1
  fi
done
cd "$EROVAN2_SOURCE_DIR" || exit 1
hits=$(grep -rlE '^\s*#\s*include\s*[<"]Q[A-Za-z]+(/|>|")' --include='*.h' --include='*.cpp' \
  framework science platform app gui import 2>/dev/null | grep -v '/qt/' || true)
if [ -n "$hits" ]; then
  echo "Qt headers included outside qt/:"; echo "$hits"; status=1
fi
[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
