#!/bin/bash
# xmllint, written by nobody here, must accept both built-in catalogs and the dependency dump
# with their entities expanded.
set -u
if ! command -v xmllint >/dev/null; then echo "xmllint is missing (scripts/setup.sh installs it)"; exit 1; fi
status=0
for file in "$EROVAN2_SOURCE_DIR/resources/catalog/catalog.shared.xml" \
            "$EROVAN2_BINARY_DIR/generated/catalog/catalog.erovan.xml" \
            "$EROVAN2_SOURCE_DIR/resources/catalog/catalog.dependencies.xml"; do
  if [ ! -f "$file" ]; then echo "missing: $file"; status=1; continue; fi
  xmllint --noout --noent "$file" || status=1
done
exit $status
