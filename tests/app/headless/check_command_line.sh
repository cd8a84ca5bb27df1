#!/usr/bin/env bash
# The headless program's command line: --help and --version, an unknown argument refused with
# exit code 2 before anything starts, switches holding a quote or a blank reaching the core as
# given, a report that names the core state and ends with the outcome, and first-run notes
# without raw title keys.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

# Runs the program with its own home, data root, registry and temporary folder; sets out, err, status.
run() {
  HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" \
    EROVAN2_REGISTRY="$work/registry" "$EROVAN2_HEADLESS" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
mkdir -p "$work/home" "$work/tmp"

run --help
[ $status -eq 0 ] || fail "--help exit $status"
for switch in '/UnitSystem=' '/DirRoot=' '/Path:NAME=' '/DefaultAccess ' '/DefaultPermissions ' \
              '/DefaultTemplate ' '/Automation '; do
  [ "$(grep -cF -- "  $switch" <<<"$out")" -eq 1 ] || fail "--help has no single line for $switch"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$EROVAN2_BINARY_DIR/CMakeCache.txt")
run --version
[ $status -eq 0 ] || fail "--version exit $status"
grep -qxF "erovan2-headless $version" <<<"$out" || fail "--version does not give the project version $version: $out"
science=$(sed -n 's/^science version \([0-9]*\)$/\1/p' <<<"$out")
[ "${science:-0}" -ge 19940102 ] || fail "--version gives no science version: $out"

# Each refused word: exit 2, one line on standard error naming it, nothing started or written.
for word in --bogus /Path:x /defaultaccess /UnitSystem; do
  run /UnitSystem=US "$word"
  lines=$(printf '%s\n' "$err" | grep -c .)
  [ $status -eq 2 ] || fail "'$word' exit $status, not 2"
  [ "$lines" -eq 1 ] && grep -qF "unknown argument '$word'" <<<"$err" && grep -qF -- "--help" <<<"$err" ||
    fail "'$word' message: $err"
  [ -z "$out" ] || fail "'$word' printed a report: $out"
done
[ -z "$(ls -A "$work/tmp")" ] && [ ! -e "$work/data" ] || fail "--version or a refused run created folders"

# A switch holding a blank and one holding a double quote reach the core whole.
run "/DirRoot=$work/root dir" "/Path:Q\"uote=$work/a b" /UnitSystem=US
[ $status -eq 0 ] || fail "quoted run exit $status: $err"
grep -qxF "folder #ROOT     $work/root dir" <<<"$out" || fail "data root with a blank not taken: $out"
grep -qxF "folder Q\"UOTE    $work/a b" <<<"$out" || fail "folder named with a quote not taken: $out"
grep -qxF "unit system: US" <<<"$out" || fail "the switch after them was lost: $out"

# A first run (no registry file yet): state by name, a closing line, notes in words.
run
[ $status -eq 0 ] || fail "plain run exit $status: $err"
grep -q '^core state: .*initialised' <<<"$out" && ! grep -q '^core state: .*0x' <<<"$out" ||
  fail "core state not shown by name: $(grep '^core state' <<<"$out")"
logs="$work/tmp/erovan2-$(id -u)"
last=$(tail -n 1 <<<"$out")
[ "$last" = "run succeeded; logs in $logs; per-user settings in $work/registry; data root $work/data/erovan2" ] ||
  fail "closing line: $last"
[ -s "$logs/messages.log" ] || fail "no messages log in $logs"
raw=$(grep -E '^Note: +[A-Z][A-Z0-9]*_[A-Z0-9_]+(\(|$)' "$logs/messages.log")
[ -z "$raw" ] || fail "raw title keys in the notes: $raw"

# A start-up that fails after parsing ends with the failed outcome.
run /UnitSystem=metric
[ $status -eq 1 ] || fail "unknown unit system exit $status"
[[ "$(tail -n 1 <<<"$out")" == "run failed; logs in $logs;"* ]] || fail "failed run's closing line: $out"

[ $failed -eq 0 ] || exit 1
echo "all passed"
