#!/usr/bin/env bash
# The example database: it builds from its object tables through the headless program, holds
# one record per table in the "Example data" folder of its type (as the sqlite3 client reads
# it; the database's own default records beside them), refuses a table naming a parameter that
# does not exist (file and line given, no database made), and every profile calculates, the
# example profiles without a message.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
tables="$EROVAN2_SOURCE_DIR/examples/database"
mkdir -p "$work/home" "$work/tmp" "$work/root"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" \
  EROVAN2_REGISTRY="$work/registry" ASAN_OPTIONS=detect_leaks=0

bash "$EROVAN2_SOURCE_DIR/scripts/example_db.sh" "$EROVAN2_HEADLESS" "$tables" "$work/example.gdb" \
  >"$work/build.out" 2>&1 || fail "the example database did not build: $(cat "$work/build.out")"

declare -A folder=([CLIMATE]=climates [EI]=erosivities [SOIL]=soils [OPERATION]=operations
                   [VEGETATION]=vegetations [MANAGEMENT]=managements [SLOPE]=profiles)
for type in "${!folder[@]}"; do
  want=$(grep -lx "type $type" "$tables"/*.txt | wc -l)
  got=$(sqlite3 "$work/example.gdb" \
    "SELECT count(*) FROM \"${folder[$type]}\" WHERE path = '${folder[$type]}\\Example data'" 2>&1)
  [ "$got" = "$want" ] || fail "${folder[$type]}: $got records, $want tables of type $type"
done
grep -q "Example data" <<<"$(sqlite3 "$work/example.gdb" "SELECT data FROM soils WHERE path = 'soils\\Example data' LIMIT 1")" ||
  fail "a stored soil does not say it is example data"

# A parameter the catalog does not know stops the build at its line; no database appears.
mkdir "$work/bad"
cp "$tables"/*.txt "$work/bad/"
lines=$(wc -l <"$work/bad/soil-loam.txt")
echo "NO_SUCH_PARAMETER U_PERCENT 3" >>"$work/bad/soil-loam.txt"
if bash "$EROVAN2_SOURCE_DIR/scripts/example_db.sh" "$EROVAN2_HEADLESS" "$work/bad" "$work/bad.gdb" \
  >"$work/bad.out" 2>&1; then
  fail "a table with an unknown parameter built"
fi
grep -qF "soil-loam.txt:$((lines + 1)): no parameter NO_SUCH_PARAMETER" "$work/bad.out" ||
  fail "the unknown parameter is not named at its line: $(cat "$work/bad.out")"
[ ! -e "$work/bad.gdb" ] || fail "a database was left after the failed build"

# Every profile of the database but its default object calculates; the example profiles give
# no message of the core.
"$EROVAN2_HEADLESS" "/DirRoot=$work/root" --database "$work/example.gdb" --all --format csv \
  >"$work/all.csv" 2>"$work/all.err" || fail "not every profile calculated: $(cat "$work/all.err")"
python3 - "$work/all.csv" "$(sqlite3 "$work/example.gdb" "SELECT count(*) FROM profiles WHERE name <> 'default'")" <<'PY' || failed=$((failed + 1))
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline="")))
bad = [r["profile"] + ": " + r["messages"] for r in rows
       if r["calculated"] != "yes" or (r["messages"] and "\\Example data\\" in r["profile"])]
if len(rows) != int(sys.argv[2]) or bad:
    print("FAIL: %d rows for %s profiles; with messages or not calculated: %s" % (len(rows), sys.argv[2], bad))
    sys.exit(1)
PY
# A profile given as an object-XML file (a stored record under a name of its own) calculates
# as its stored twin does, is labelled by its path and closes without a question; JSON reads
# back in python.
sqlite3 "$work/example.gdb" "SELECT data FROM profiles WHERE name LIKE 'Fallow%'" |
  sed 's/<Filename>[^<]*</<Filename>profiles\\Example data\\Fallow from a file</' >"$work/fallow.xml"
"$EROVAN2_HEADLESS" "/DirRoot=$work/root" /UnitSystem=US --database "$work/example.gdb" --profile "$work/fallow.xml" \
  --profile 'profiles\Example data\Fallow, silt loam, 150 ft at 6 % (example)' --format json \
  >"$work/two.json" 2>"$work/two.err" || fail "the object-XML profile did not calculate: $(cat "$work/two.err")"
python3 - "$work/two.json" "$work/fallow.xml" <<'PY' || failed=$((failed + 1))
import json, sys
rows = json.load(open(sys.argv[1]))
names = [r["profile"] for r in rows]
same = len(rows) == 2 and all(rows[0][k] == rows[1][k] for k in rows[0] if k not in ("profile", "seconds"))
if names[:1] != [sys.argv[2]] or not same or rows[0]["r_us"] != 250 or rows[0]["messages"]:
    print("FAIL: the file and the stored profile differ: %s" % rows)
    sys.exit(1)
PY
# A profile that does not open is reported as not calculated, and the run as failed.
"$EROVAN2_HEADLESS" "/DirRoot=$work/root" --database "$work/example.gdb" --profile 'profiles\no such profile' \
  >"$work/none.out" 2>&1 && fail "a profile that does not exist gave exit 0"
grep -q "^  not calculated: cannot open profiles.no such profile" "$work/none.out" &&
  [ "$(tail -n 1 "$work/none.out" | cut -c1-11)" = "run failed;" ] || fail "missing profile: $(cat "$work/none.out")"
[ $failed -eq 0 ] && echo "example database: all checks passed"
exit $failed
