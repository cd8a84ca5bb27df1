#!/usr/bin/env bash
# Headless runs at the same time each keep their own session logs: a run whose session folder
# another run holds (here the flock tool holds it) takes a sub-folder and leaves the held one
# alone, and runs started together all succeed with logs that hold one run each.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
mkdir -p "$work/home" "$work/tmp"
logs="$work/tmp/erovan2-$(id -u)"

own=(HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp"
     EROVAN2_REGISTRY="$work/registry")
run() { env "${own[@]}" "$EROVAN2_HEADLESS" "$@"; }
# The folder a run's closing line names for its logs.
log_folder() { sed -n 's/^run succeeded; logs in \(.*\); per-user settings in .*/\1/p' "$1"; }

# The first run makes the folder; while another holder has its lock, the next run moves on.
run >"$work/first" 2>&1 || fail "first run: $(cat "$work/first")"
[ "$(log_folder "$work/first")" = "$logs" ] || fail "first run's logs: $(tail -n 1 "$work/first")"
cp "$logs/commands.xml" "$work/first-commands.xml"
flock "$logs/session.lock" env "${own[@]}" "$EROVAN2_HEADLESS" >"$work/held" 2>&1 ||
  fail "run beside a held folder: $(cat "$work/held")"
[ "$(log_folder "$work/held")" = "$logs/run-2" ] || fail "held folder not left: $(tail -n 1 "$work/held")"
cmp -s "$logs/commands.xml" "$work/first-commands.xml" || fail "the held folder's log changed"
[ -s "$logs/run-2/commands.xml" ] || fail "no log in the sub-folder"

# Four runs at once.
pids=()
for n in 1 2 3 4; do
  run >"$work/together-$n" 2>&1 &
  pids+=($!)
done
for n in 1 2 3 4; do
  wait "${pids[$((n - 1))]}" || fail "run $n of four: $(cat "$work/together-$n")"
done
for n in 1 2 3 4; do
  folder=$(log_folder "$work/together-$n")
  [ -n "$folder" ] || { fail "run $n names no log folder"; continue; }
  # A log holds the run's start once and is well-formed to its end.
  starts=$(grep -c "<user name='OrvixInitArgs'" "$folder/commands.xml")
  [ "$starts" -eq 1 ] || fail "$folder/commands.xml holds $starts starts"
  xmllint --noout "$folder/commands.xml" 2>"$work/xmllint" || fail "$folder/commands.xml: $(cat "$work/xmllint")"
done

[ $failed -eq 0 ] || exit 1
echo "all passed"
