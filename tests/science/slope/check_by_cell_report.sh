#!/usr/bin/env bash
# A profile calculated by cells: the headless report of the example fallow profile (one
# segment) under that approach gives the soil loss, deposition and delivery of the same profile
# by segments within 0.1 %; its cells are found, so the message of a slope without cells is not
# carried; the run succeeds.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
mkdir -p "$work/home" "$work/tmp" "$work/tables"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" \
  EROVAN2_REGISTRY="$work/registry" ASAN_OPTIONS=detect_leaks=0

cp "$EROVAN2_SOURCE_DIR/examples/database"/*.txt "$work/tables/"
table="$work/tables/profile-fallow-silt-loam.txt"
sed -i 's/^name .*$/name "profiles\\Fallow by cell"/' "$table"
echo "SLOPE_APPROACH SLOPE_APPROACH_BY_CELL" >>"$table"
bash "$EROVAN2_SOURCE_DIR/scripts/example_db.sh" "$EROVAN2_HEADLESS" "$work/tables" "$work/cells.gdb" \
  >"$work/build.out" 2>&1 || { echo "FAIL: the database did not build: $(cat "$work/build.out")"; exit 1; }

"$EROVAN2_HEADLESS" --database "$work/cells.gdb" --profile 'profiles\Fallow by cell' >"$work/table.out" 2>&1
code=$?
"$EROVAN2_HEADLESS" --database "$work/cells.gdb" --profile 'profiles\Fallow by cell' --format json \
  >"$work/report.json" 2>"$work/json.err"
[ "$code" = 0 ] || fail "the run ends with $code, not 0: $(cat "$work/table.out")"
message="The soil movement of profiles\\Fallow by cell cannot be calculated by cell yet"
[ "$(grep -cF "message: $message" "$work/table.out")" = 0 ] || fail "the cells are not found: $(cat "$work/table.out")"
"$EROVAN2_HEADLESS" --database "$EROVAN2_BINARY_DIR/example/example.gdb" \
  --profile 'profiles\Example data\Fallow, silt loam, 150 ft at 6 % (example)' --format json \
  >"$work/segments.json" 2>>"$work/json.err"
python3 - "$work/report.json" "$work/segments.json" "$message" <<'PY' || failed=$((failed + 1))
import json, sys
cells = json.load(open(sys.argv[1]))[0]
segments = json.load(open(sys.argv[2]))[0]
problems = []
if cells["calculated"] is not True:
    problems.append("calculated %r, error %r" % (cells["calculated"], cells.get("error")))
for key in ("soil_loss_eroding_t_ha_yr", "deposition_t_ha_yr", "sediment_delivery_t_ha_yr"):
    a, b = cells.get(key), segments.get(key)
    if a is None or b is None or abs(a - b) > 1e-3 * max(abs(b), 1e-9):
        problems.append("%s by cells %r, by segments %r" % (key, a, b))
if any(m.startswith(sys.argv[3]) for m in cells["messages"]):
    problems.append("the cells are not found: %r" % cells["messages"])
for p in problems:
    print("FAIL: json: " + p)
sys.exit(1 if problems else 0)
PY

[ "$failed" = 0 ] && echo "ok" || { echo "$failed failure(s)"; exit 1; }
