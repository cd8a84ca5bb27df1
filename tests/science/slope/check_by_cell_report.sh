#!/usr/bin/env bash
# A profile calculated by cells, whose cells' combinations cannot detach yet (their rock cover
# and roughness have no value): the headless report of the example fallow profile under that
# approach says it was not calculated (no sediment delivery), never a 0 in its place; its cells
# are found, so the message of a slope without cells is not carried; the run fails.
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
[ "$code" = 1 ] || fail "the run ends with $code, not 1"
grep -E "^  not calculated: no sediment delivery was calculated: " "$work/table.out" >/dev/null ||
  fail "the profile is not reported as not calculated: $(cat "$work/table.out")"
message="The soil movement of profiles\\Fallow by cell cannot be calculated by cell yet"
[ "$(grep -cF "message: $message" "$work/table.out")" = 0 ] || fail "the cells are not found: $(cat "$work/table.out")"
python3 - "$work/report.json" "$message" <<'PY' || failed=$((failed + 1))
import json, sys
report = json.load(open(sys.argv[1]))[0]
problems = []
if report["calculated"] is not False or "sediment delivery" not in report.get("error", ""):
    problems.append("calculated %r, error %r" % (report["calculated"], report.get("error")))
for key in ("soil_loss_eroding_t_ha_yr", "deposition_t_ha_yr", "sediment_delivery_t_ha_yr"):
    if report[key] is not None:
        problems.append("%s is %r, not null" % (key, report[key]))
if any(m.startswith(sys.argv[2]) for m in report["messages"]):
    problems.append("the cells are not found: %r" % report["messages"])
for p in problems:
    print("FAIL: json: " + p)
sys.exit(1 if problems else 0)
PY

[ "$failed" = 0 ] && echo "ok" || { echo "$failed failure(s)"; exit 1; }
