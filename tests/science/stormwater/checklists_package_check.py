#!/usr/bin/env python3
"""The review history and its hash on the roads of the automation package: the fixture stored
in a new database by a separate process, the package opens the stand-alone design; its hash is
64 upper-case hexadecimal digits, follows a checklist note typed through the package, comes
back when the note does, and survives a save and reopen (the sqlite3 client reads the saved
note); a lock confirmed through the package is refused, since the question answers no under
automation, and leaves the history as it was."""
import os
import re
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("EROVAN2_SOURCE_DIR", os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
os.makedirs(ROOT)
DATABASE = os.path.join(TOP, "checklists.gdb")
subprocess.run([sys.executable, os.path.join(HERE, "stormwater_package_check.py"), "--store", DATABASE], check=True)

import erovan2  # noqa: E402

GENERAL = "#RD:ZT_GENERAL_CHECK_OBJ_PTR[0]:"
AREA_2 = "#RD:ZT_INFIL_TABLE_ELEM_CHECK_OBJ_PTR[1]:"


def open_design():
    session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
    if not session.Database.Open(DATABASE):
        raise AssertionError("the database does not open")
    design = session.Files.Open("zt-rrat-runs\\fixture", 0)
    if design is None:
        raise AssertionError("the design does not open")
    session.Run()
    return session, design


class ChecklistsPackage(unittest.TestCase):
    def test_the_hash_follows_a_note_and_survives_a_save(self):
        session, design = open_design()
        signed = design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_HASH_STR", 0)
        self.assertRegex(signed, re.compile(r"^[0-9A-F]{64}$"))
        note = AREA_2 + "ZT_ELEM_CHECK_ITEM_DESIGN_NOTES"
        self.assertEqual(design.SetAttrValue(note, "checked on site", 0), 1)
        session.Run()
        changed = design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_HASH_STR", 0)
        self.assertRegex(changed, re.compile(r"^[0-9A-F]{64}$"))
        self.assertNotEqual(changed, signed)
        design.Save()
        session.Files.Close()
        self.assertIn("checked on site", support.stored_data(DATABASE, '"zt-rrat-runs"', "fixture"))
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(design)
        session.Run()
        self.assertEqual(design.GetAttrValue(note, 0), "checked on site")
        self.assertEqual(design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_HASH_STR", 0), changed)
        self.assertEqual(design.SetAttrValue(note, "  ", 0), 1)
        session.Run()
        self.assertEqual(design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_HASH_STR", 0), signed)
        session.Files.Close()

    def test_a_lock_under_automation_is_refused(self):
        session, design = open_design()
        self.assertEqual(design.SetAttrValue(GENERAL + "ZT_GENERAL_HIST_DESIGNER_NAME", "Ann Designer", 0), 1)
        self.assertEqual(design.SetAttrValue(GENERAL + "ZT_GENERAL_HIST_DESIGNER_CHECK", "Yes", 0), -1)
        self.assertEqual(design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_DESIGNER_CHECK", 0), "No")
        self.assertEqual(design.GetAttrSize(GENERAL + "ZT_GENERAL_HIST_DESIGNER_NAME"), 1)
        self.assertEqual(design.GetAttrValue(GENERAL + "ZT_GENERAL_HIST_HASH_STR_STORE", 0), "")
        self.assertEqual(design.SetAttrValue(GENERAL + "ZT_GENERAL_HIST_DESIGNER_NAME", "Ben Designer", 0), 1,
                         "the open entry stays open")
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
