#!/usr/bin/env bash
# The layers are one-way: every #include "..." of the code folders follows an edge of the table
# below (folder -> folders it may include), else the file and line are printed and the check
# fails. A folder is framework/<x>, science/<x>, gui/<x>, import/<x>, platform/<x>, or app. The
# science has an order of its own: science/common below every area, the areas ranked as
# science/README.md lists them.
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
        # The science order, lowest first: common, then the areas; an area includes only those
        # below it. A science folder outside the order ranks above none.
        function science_rank(f,   order, n, i) {
          n = split("common simulation hydrology management slope vegetation soil indices erosion residue stormwater", order, " ")
          for (i = 1; i <= n; ++i) if (f == "science/" order[i]) return i
          return 0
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
          # The science: common below every area, then the areas in their order; none reaches
          # the function API.
          if (from ~ /^science\//) {
            if (to ~ /^framework\/(catalog|core|database|util)$/) return 1
            if (to !~ /^science\//) return 0
            return science_rank(from) > science_rank(to)
          }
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
mkdir -p "$scratch/framework/util" "$scratch/framework/core" "$scratch/framework/api" "$scratch/science/slope" \
  "$scratch/science/common" "$scratch/science/erosion" "$scratch/science/hydrology"
printf '#include "framework/core/b.h"\n' > "$scratch/framework/util/a.h"
printf '#include "framework/util/a.h"\n' > "$scratch/framework/core/b.h"
printf '#include "framework/core/b.h"\n#include "framework/api/d.h"\n#include "science/common/e.h"\n#include "science/hydrology/g.h"\n' > "$scratch/science/slope/c.h"
printf '#include "framework/core/b.h"\n' > "$scratch/framework/api/d.h"
# The kit includes no area; a lower area (hydrology) includes no higher one (erosion); a higher
# one (erosion) includes the lower ones.
printf '#include "science/slope/c.h"\n' > "$scratch/science/common/e.h"
printf '#include "science/slope/c.h"\n#include "science/common/e.h"\n' > "$scratch/science/erosion/f.h"
printf '#include "science/erosion/f.h"\n#include "science/common/e.h"\n' > "$scratch/science/hydrology/g.h"
seen=$(check_tree "$scratch" | sort)
expected="framework/util/a.h:1: includes framework/core/b.h (framework/util -> framework/core)
science/common/e.h:1: includes science/slope/c.h (science/common -> science/slope)
science/hydrology/g.h:1: includes science/erosion/f.h (science/hydrology -> science/erosion)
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
