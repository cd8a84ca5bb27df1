#!/usr/bin/env bash
# The layers are one-way: every #include "..." of the code folders follows an edge of the table
# below (folder -> folders it may include), else the file and line are printed and the check
# fails. A folder is framework/<x>, science/<x>, gui/<x>, import/<x>, platform/<x>, or app.
set -u

# Prints "file:line: includes target (from -> to)" for every include of the tree in $1 that
# the table does not allow.
check_tree() {
  (
    cd "$1" || exit 1
    grep -rnE '^\s*#\s*include\s*"' --include='*.h' --include='*.cpp' \
      framework science platform app gui import 2>/dev/null |
      awk '
        # The folder of a path, or "" for a path outside the code folders.
        function folder(path,   parts, n) {
          n = split(path, parts, "/")
          if (parts[1] == "app") return "app"
          if (n >= 3 && parts[1] ~ /^(framework|science|gui|import|platform)$/) return parts[1] "/" parts[2]
          return ""
        }
        # The table, lowest layer first: what a folder may include besides itself.
        function allowed(from, to) {
          if (from == to || to ~ /^platform\//) return 1
          if (from ~ /^platform\//) return 0
          if (from == "framework/util") return 0
          if (from == "framework/database") return to == "framework/util"
          # The object model: catalog and core are one layer.
          if (from == "framework/catalog" || from == "framework/core")
            return to ~ /^framework\/(catalog|core|database|util)$/
          if (from == "framework/api") return to ~ /^framework\//
          if (from ~ /^science\//) return to ~ /^science\// || to ~ /^framework\/(catalog|core|database|util)$/
          if (from == "app" || from ~ /^(gui|import)\//) return 1
          return 0
        }
        {
          file = $0; sub(/:.*/, "", file)
          line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
          target = $0; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
          from = folder(file); to = folder(target)
          if (to == "") {
            print file ":" line ": includes " target ", which is not rooted at a code folder"
          } else if (!allowed(from, to)) {
            print file ":" line ": includes " target " (" from " -> " to ")"
          }
        }'
  )
}

status=0

# The check itself must see an upward include and the science reaching the function API: each
# in a scratch tree, beside allowed ones.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/framework/util" "$scratch/framework/core" "$scratch/framework/api" "$scratch/science/slope"
printf '#include "framework/core/b.h"\n' > "$scratch/framework/util/a.h"
printf '#include "framework/util/a.h"\n' > "$scratch/framework/core/b.h"
printf '#include "framework/core/b.h"\n#include "framework/api/d.h"\n' > "$scratch/science/slope/c.h"
printf '#include "framework/core/b.h"\n' > "$scratch/framework/api/d.h"
seen=$(check_tree "$scratch" | sort)
expected="framework/util/a.h:1: includes framework/core/b.h (framework/util -> framework/core)
science/slope/c.h:2: includes framework/api/d.h (science/slope -> framework/api)"
if [ "$seen" != "$expected" ]; then
  echo "the check missed an upward include or flagged an allowed one:"; echo "$seen"; status=1
fi

hits=$(check_tree "$EROVAN2_SOURCE_DIR")
if [ -n "$hits" ]; then
  echo "includes against the layers:"; echo "$hits"; status=1
fi

[ $status -eq 0 ] && echo "1 passed, 0 failed"
exit $status
