#!/usr/bin/env bash
# The headless run starts with both built-in catalogs and reports what it loaded: every object
# type of both Objects lists, the shared parameters, the framework's functions.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=$(HOME="$work" XDG_DATA_HOME="$work/data" TMPDIR="$work" EROVAN2_REGISTRY="$work/registry" \
  "$EROVAN2_HEADLESS" 2>&1)
status=$?
line=$(printf '%s\n' "$out" | grep '^catalogs: ')
if [ $status -ne 0 ] || [ -z "$line" ]; then
  echo "headless run failed or reported no catalogs:"; printf '%s\n' "$out"; exit 1
fi
read -r types params fns <<<"$(printf '%s\n' "$line" | sed -E 's/^catalogs: ([0-9]+) object types, ([0-9]+) parameters, ([0-9]+) functions$/\1 \2 \3/')"
if [ "$types" -lt 125 ] || [ "$params" -lt 52 ] || [ "$fns" -lt 2 ]; then
  echo "too few catalog entries: $line"; exit 1
fi
echo "1 passed, 0 failed"
