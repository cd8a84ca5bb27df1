#!/bin/bash
# The main job on a copy of the example database only reads it: the file's bytes (and so
# SQLite's change counter) are the same after the run, a writer in the sqlite3 client does not
# stop it, and a client holding the file exclusively gives "locked by another program" with
# the path, after the busy time-out, without waiting for an answer nobody can give.
set -u
if ! command -v sqlite3 >/dev/null; then echo "the sqlite3 client is missing"; exit 1; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work"
mkdir -p "$HOME"
db="$work/copy.gdb"
cp "$EROVAN2_BINARY_DIR/example/example.gdb" "$db"
status=0
counter() { od -An -tu1 -j24 -N4 "$1" | tr -s ' '; }

before=$(sha256sum < "$db"); count_before=$(counter "$db")
"$EROVAN2_HEADLESS" --database "$db" --all --format csv > "$work/first.csv" 2>&1 || { echo "the run failed"; cat "$work/first.csv"; status=1; }
if [ "$(sha256sum < "$db")" != "$before" ] || [ "$(counter "$db")" != "$count_before" ]; then
  echo "the run changed the database file"; status=1
fi

# hold LOCK DURATION: the sqlite3 client keeps a transaction of the kind open for a while.
hold() {
  (printf '%s\nUPDATE objectMap SET DTD = DTD;\n' "$1"; sleep "$2"; printf 'ROLLBACK;\n') | sqlite3 "$db" >/dev/null 2>&1 &
  holder=$!
  for _ in $(seq 100); do
    if ! sqlite3 "$db" 'BEGIN IMMEDIATE; ROLLBACK;' >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "the sqlite3 client did not take its lock"; status=1
}

hold "BEGIN IMMEDIATE;" 6
"$EROVAN2_HEADLESS" --database "$db" --all --format csv > "$work/beside.csv" 2>&1
# The rows of a run read by python's csv, without the column of seconds taken.
rows() {
  python3 -c 'import csv, sys
lines = [l for l in open(sys.argv[1]) if l.startswith(("profile", "\"profiles", "profiles"))]
table = list(csv.reader(lines))
drop = table[0].index("seconds")
for row in table[1:]: print(row[:drop] + row[drop + 1:])' "$1"
}
rows "$work/beside.csv" > "$work/beside.rows"
rows "$work/first.csv" > "$work/first.rows"
if ! cmp -s "$work/beside.rows" "$work/first.rows" || [ "$(wc -l < "$work/first.rows")" -lt 5 ]; then
  echo "a writer elsewhere changed the run:"; cat "$work/beside.csv"; status=1
fi
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null

hold "BEGIN EXCLUSIVE;" 12
start=$(date +%s)
timeout 25 "$EROVAN2_HEADLESS" --database "$db" --all --format csv > "$work/held.txt" 2>&1 < /dev/null
code=$?
took=$(( $(date +%s) - start ))
kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
if [ "$code" -eq 0 ] || [ "$code" -eq 124 ]; then echo "a held database: exit $code"; status=1; fi
if ! grep -qF "$db: the database is locked by another program." "$work/held.txt"; then
  echo "no lock message naming the path:"; cat "$work/held.txt"; status=1
fi
if grep -qiE 'not a valid database|could not find database file' "$work/held.txt"; then
  echo "a held database was reported as something else:"; cat "$work/held.txt"; status=1
fi
if [ "$took" -lt 5 ]; then echo "gave up after ${took}s, before the busy time-out"; status=1; fi
exit $status
