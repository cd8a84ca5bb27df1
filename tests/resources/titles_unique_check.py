#!/usr/bin/env python3
"""Every title key has one text across the built-in title files: a key given twice shows
whichever file is read last, so one area's message would carry another area's words."""
import collections
import glob
import os
import sys

root = os.environ.get("EROVAN2_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
places = collections.defaultdict(list)
for path in sorted(glob.glob(os.path.join(root, "resources", "Text", "*", "*.txt"))):
    language = os.path.basename(os.path.dirname(path))
    with open(path, encoding="utf-8") as titles:
        for number, line in enumerate(titles, 1):
            if not line.strip() or line.startswith("*") or "\t" not in line:
                continue
            places[(language, line.split("\t", 1)[0])].append(f"{os.path.basename(path)}:{number}")

twice = {key: where for key, where in places.items() if len(where) > 1}
for (language, key), where in sorted(twice.items()):
    print(f"{language} {key}: {', '.join(where)}")
if not places:
    sys.exit("no title files found")
sys.exit(1 if twice else 0)
