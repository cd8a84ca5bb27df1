#!/usr/bin/env bash
# Builds the example database from its object tables (examples/database) through the headless
# program: bash scripts/example_db.sh HEADLESS TABLES-FOLDER DATABASE. The program runs on a
# data root, registry and temporary folder of its own, so a build never touches a user's files;
# the database appears only when every object was made without a message.
set -euo pipefail
headless=$1 tables=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/root" "$work/tmp" "$(dirname "$out")"
HOME="$work" TMPDIR="$work/tmp" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
  EROVAN2_REGISTRY="$work/registry" ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" \
  "$headless" "/DirRoot=$work/root" --build-database "$tables" "$work/example.gdb"
mv "$work/example.gdb" "$out"
