#!/usr/bin/env python3
"""Closing a file that was never saved keeps the stored object of its name, on a copy of the
example database, counted with the sqlite3 client: a file added under a stored profile's
name and deleted, object text naming a stored profile opened and deleted or closed through
the function API, and the package's `with Files.Open(text, 0): pass` on a stored soil's name.
Afterwards every stored object is as it was and no record has empty data."""
import ctypes
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
os.makedirs(ROOT)
DATABASE = os.path.join(TOP, "example-copy.gdb")
shutil.copy(os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb"), DATABASE)

import erovan2  # noqa: E402
from erovan2 import _lib  # noqa: E402

PROFILE = "profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)"
SOIL = "soils\\Example data\\Clay, very slowly permeable (example)"


def sql(query):
    return subprocess.run(["sqlite3", DATABASE, query], capture_output=True, check=True, text=True).stdout


def tables():
    return sql("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'DbInfo'").split()


def rows():
    """Every stored record as (table, name, data), in a fixed order."""
    found = []
    for table in tables():
        if "data" not in sql('PRAGMA table_info("%s")' % table):
            continue
        for line in sql('SELECT name, length(data), hex(data) FROM "%s" ORDER BY name' % table).splitlines():
            found.append((table, line))
    return found


def empty_records():
    count = 0
    for table in tables():
        if "data" in sql('PRAGMA table_info("%s")' % table):
            count += int(sql('SELECT count(*) FROM "%s" WHERE data IS NULL OR data = \'\'' % table))
    return count


def object_text(full_name, type_name):
    return "<?xml version='1.0'?>\n<Obj><Type>%s</Type><Filename>%s</Filename></Obj>" % (type_name, full_name)


BEFORE = rows()
SESSION = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
LIB = _lib.lib()
P, S, I = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
for name, restype, argtypes in (("OrvixFilesAdd", P, [P, S, S]), ("OrvixFilesOpen", P, [P, S, I]),
                                ("OrvixFileDelete", I, [P]), ("OrvixFileClose", I, [P]),
                                ("OrvixGetFiles", P, [P]), ("OrvixDatabaseClose", I, [P, S])):
    getattr(LIB, name).restype = restype
    getattr(LIB, name).argtypes = argtypes


class StoredNames(unittest.TestCase):
    def test_every_road_keeps_the_stored_object(self):
        self.assertTrue(SESSION.Database.Open(DATABASE))
        self.assertEqual(len([r for r in BEFORE if r[0] == "profiles"]), 6)
        files = LIB.OrvixGetFiles(_lib.core())
        roads = [
            ("added and deleted", lambda: LIB.OrvixFilesAdd(files, b"SLOPE", PROFILE.encode()), LIB.OrvixFileDelete),
            ("object text deleted", lambda: LIB.OrvixFilesOpen(files, object_text(PROFILE, "SLOPE").encode(), 0),
             LIB.OrvixFileDelete),
            ("object text closed", lambda: LIB.OrvixFilesOpen(files, object_text(PROFILE, "SLOPE").encode(), 0),
             LIB.OrvixFileClose),
        ]
        for what, open_file, close in roads:
            handle = open_file()
            self.assertTrue(handle, what)
            close(handle)
            self.assertEqual(rows(), BEFORE, what)
        with SESSION.Files.Open(object_text(SOIL, "SOIL"), 0):
            pass
        SESSION.Files.Close()
        self.assertEqual(rows(), BEFORE, "the package's with block")
        self.assertEqual(LIB.OrvixDatabaseClose(files, DATABASE.encode()), 1)
        self.assertEqual(rows(), BEFORE)
        self.assertEqual(empty_records(), 0)


if __name__ == "__main__":
    unittest.main()
