#!/usr/bin/env python3
"""Texts and paths handed to the library by the erovan2 package: a NUL is refused before
anything is stored, a path given as bytes or as a path object opens the same database as its
text, a location that does not exist opens nothing, a refused save raises with its own reason
(checked with the sqlite3 client), and no entry gives out the signing key."""
import os
import pathlib
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
START = os.path.join(ROOT, "quelm.gdb")
OTHER = os.path.join(TOP, "other.gdb")
os.makedirs(ROOT)
support.seed(START, ["alpha"])
support.seed(OTHER, ["one", "two"])

import erovan2  # noqa: E402

SESSION = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")


class Texts(unittest.TestCase):
    def test_a_nul_is_refused_and_nothing_is_stored(self):
        with SESSION.Files.Open("soils\\alpha", 0) as soil:
            self.assertEqual(soil.SetAttrValue("CLAY", "31", 0), 1)
            for parameter, value in (("CLAY", "3\x00junk"), ("SOIL_DESCRIP", "CLAY\x00SAND"),
                                     ("CLAY\x00X", "40"), ("CLAY", b"4\x00")):
                with self.assertRaisesRegex(ValueError, "NUL"):
                    soil.SetAttrValue(parameter, value, 0)
            self.assertEqual(float(soil.GetAttrValue("CLAY", 0)), 31)
            self.assertEqual(soil.SetAttrValue("CLAY", b"32", 0), 1, "bytes are a text as they are")
            self.assertEqual(float(soil.GetAttrValue("CLAY", 0)), 32)

    def test_a_refused_save_gives_its_own_reason_and_writes_nothing(self):
        self.assertIsNone(SESSION.Files.Open("soils\\no such soil", 0))
        earlier = erovan2.last_error()
        self.assertTrue(earlier)
        with SESSION.Files.Open("soils\\alpha", 0) as soil:
            with self.assertRaises(erovan2.Error) as refused:
                soil.SaveAs("soils\\alpha\\below")
        reason = refused.exception.reason
        self.assertNotEqual(reason, earlier)
        self.assertIn("OrvixFileSaveAsEx: could not save 'soils\\alpha\\below'", reason)
        self.assertIsNone(support.stored_data(START, "soils", "below"), "nothing was written")
        self.assertIsNotNone(support.stored_data(START, "soils", "alpha"))

    def test_paths_as_text_bytes_and_path_objects(self):
        db = SESSION.Database
        try:
            for given in (OTHER, OTHER.encode(), pathlib.Path(OTHER), bytearray(OTHER.encode())):
                self.assertIs(db.Open(given), True, repr(given))
                self.assertEqual(db.FullName, OTHER, repr(given))
                self.assertEqual(db.Find("soils\\", 1), 3, repr(given))  # with soils\\default
            for missing in ("missing.txt", os.path.join(TOP, "missing"), pathlib.Path(TOP, "missing.gdb")):
                self.assertIs(db.Open(missing), False, repr(missing))
                self.assertTrue(erovan2.last_error(), repr(missing))
            with self.assertRaisesRegex(ValueError, "NUL"):
                db.Open(OTHER + "\x00.txt")
        finally:
            self.assertIs(db.Open(START), True)

    def test_no_entry_gives_out_the_signing_key(self):
        self.assertIsNone(SESSION.GetTitle("App.Signing.Key"))


if __name__ == "__main__":
    unittest.main()
