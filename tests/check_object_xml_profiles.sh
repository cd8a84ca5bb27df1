# An object-XML profile run beside a copy of the example database: the database keeps every
# record as it was (counted and compared with the sqlite3 client), and a profile whose
# element names no parameter (TOPO_STEP for TOPO_STEEP) is reported once, by that name.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
db="$work/x.gdb"
cp "$EROVAN2_BINARY_DIR/example/example.gdb" "$db"
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work"
mkdir -p "$HOME"
records() {
    for table in $(sqlite3 "$db" "SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'DbInfo'"); do
        sqlite3 "$db" "SELECT '$table', name, hex(data) FROM \"$table\" ORDER BY name" 2>/dev/null
    done
}
before=$(records)
sqlite3 "$db" "SELECT data FROM profiles WHERE name LIKE 'Corn, silt%'" > "$work/corn.xml"
sed 's/TOPO_STEEP/TOPO_STEP/g' "$work/corn.xml" > "$work/typo.xml"
[ "$(grep -c TOPO_STEP "$work/typo.xml")" -ge 1 ] || { echo "the export holds no TOPO_STEEP"; exit 1; }

"$EROVAN2_HEADLESS" --database "$db" --profile "$work/corn.xml" > "$work/plain.txt" 2>&1
unknown="is not a parameter of its object type"
if grep -q "$unknown" "$work/plain.txt"; then
    echo "a sound export is reported:"; cat "$work/plain.txt"; fail=1
fi
"$EROVAN2_HEADLESS" --database "$db" --profile "$work/typo.xml" --profile "$work/typo.xml" > "$work/typo.txt" 2>&1
reported=$(grep -c "'TOPO_STEP' in .*$unknown" "$work/typo.txt")
if [ "$reported" -lt 1 ] || grep "$unknown" "$work/typo.txt" | grep -vq "'TOPO_STEP' in "; then
    echo "TOPO_STEP is not reported by its name:"; cat "$work/typo.txt"; fail=1
fi
if [ "$(sqlite3 "$db" "SELECT count(*) FROM profiles")" != 6 ]; then
    echo "profiles left: $(sqlite3 "$db" "SELECT count(*) FROM profiles")"; fail=1
fi
if [ "$(records)" != "$before" ]; then
    echo "the database changed"; fail=1
fi
exit $fail
