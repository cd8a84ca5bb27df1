#!/usr/bin/env python3
"""The application object of the erovan2 package over the built liborvix: values read and set by
file name keep one reference per file, so CloseFile of the name in any case closes it; the
results for missing names, negative indexes and files that do not open; a file another holder
keeps stays open until that holder lets go."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
START = os.path.join(ROOT, "quelm.gdb")
os.makedirs(ROOT)
support.seed(START, ["loam", "sand", "silt", "clay"])

import erovan2  # noqa: E402

APP = erovan2.Application("/DirRoot=" + ROOT, "/UnitSystem=US")
SESSION = erovan2.Orvix()


def is_open(name):
    return name in [f.FullName for f in SESSION.Files]


class Application(unittest.TestCase):
    def test_members(self):
        self.assertIs(APP.Application, APP)
        self.assertIs(APP.Parent, APP)
        self.assertEqual(APP.FullName, SESSION.FullName)
        self.assertTrue(APP.Name)
        self.assertTrue(APP.Path)
        self.assertGreaterEqual(APP.ScienceVersion, 19940101)
        self.assertIs(APP.FileTree("a", "b"), False)
        self.assertIs(APP.Run(), True)
        before = APP.GetAutorun()
        try:
            APP.SetAutorun(not before)
            self.assertIs(APP.GetAutorun(), not before)
            self.assertIs(SESSION.Autorun, not before, "one engine behind both objects")
        finally:
            APP.SetAutorun(before)

    def test_get_and_set_then_close_in_another_case(self):
        self.assertEqual(APP.SetAttrValue("soils\\loam", "CLAY", "24", 0), 1)
        for _ in range(3):
            self.assertEqual(float(APP.GetAttrValue("soils\\loam", "CLAY", 0)), 24)
        self.assertGreater(APP.GetAttrSize("soils\\loam", "PARTICLE_FRAC"), 1)
        self.assertTrue(is_open("soils\\loam"), "the kept reference holds the file open between calls")
        self.assertIs(APP.CloseFile("SOILS\\Loam"), True)
        self.assertFalse(is_open("soils\\loam"))
        self.assertIs(APP.CloseFile("soils\\loam"), False, "no longer open")

    def test_saved_value_seen_by_the_sqlite3_client(self):
        self.assertEqual(APP.SetAttrValue("soils\\silt", "CLAY", "9", 0), 1)
        with SESSION.Files.Open("soils\\silt", 0) as silt:
            silt.Save()
        self.assertIs(APP.CloseFile("soils\\silt"), True)
        self.assertRegex(support.stored_data(START, "soils", "silt"), r"<Name>CLAY</Name>\s*<Data>9<")

    def test_failure_results(self):
        cases = [
            ("get, index -1", lambda: APP.GetAttrValue("soils\\sand", "CLAY", -1), None),
            ("get, missing file", lambda: APP.GetAttrValue("soils\\nowhere", "CLAY", 0), None),
            ("get, no file name", lambda: APP.GetAttrValue(None, "CLAY", 0), None),
            ("get, no parameter name", lambda: APP.GetAttrValue("soils\\sand", None, 0), None),
            ("set, index -1", lambda: APP.SetAttrValue("soils\\sand", "CLAY", "50", -1), -1),
            ("set, missing file", lambda: APP.SetAttrValue("soils\\nowhere", "CLAY", "50", 0), 0),
            ("set, no file name", lambda: APP.SetAttrValue(None, "CLAY", "50", 0), -1),
            ("size, missing file", lambda: APP.GetAttrSize("soils\\nowhere", "CLAY"), -1),
            ("resize, missing file", lambda: APP.SetAttrSize("soils\\nowhere", "CLAY", 2), -1),
            ("close, never opened", lambda: APP.CloseFile("soils\\nowhere"), False),
            ("close, no name", lambda: APP.CloseFile(None), False),
        ]
        for what, call, expected in cases:
            self.assertEqual(call(), expected, what)
        self.assertFalse(is_open("soils\\nowhere"))
        before = float(APP.GetAttrValue("soils\\sand", "CLAY", 0))
        APP.SetAttrValue("soils\\sand", "CLAY", "50", -1)
        self.assertEqual(float(APP.GetAttrValue("soils\\sand", "CLAY", 0)), before, "index -1 changed nothing")
        self.assertIs(APP.CloseFile("soils\\sand"), True)

    def test_a_file_another_holder_keeps_stays_open(self):
        wrapper = SESSION.Files.Open("soils\\clay", 0)
        self.assertEqual(APP.SetAttrValue("soils\\clay", "CLAY", "40", 0), 1)
        self.assertIs(APP.CloseFile("soils\\clay"), False, "the session's wrapper holds it")
        self.assertTrue(is_open("soils\\clay"))
        self.assertEqual(float(wrapper.GetAttrValue("CLAY", 0)), 40)
        wrapper.Close()
        self.assertFalse(is_open("soils\\clay"), "the last reference given back closes it")

    def test_a_file_these_objects_never_opened_is_not_closed(self):
        wrapper = SESSION.Files.Open("soils\\sand", 0)
        self.assertIs(APP.CloseFile("soils\\sand"), False, "no kept reference: not ours to close")
        self.assertTrue(is_open("soils\\sand"))
        wrapper.Close()

    def test_a_second_object_shares_the_kept_reference(self):
        other = erovan2.Application()
        self.assertEqual(other.SetAttrValue("soils\\loam", "CLAY", "30", 0), 1)
        self.assertEqual(float(APP.GetAttrValue("soils\\loam", "CLAY", 0)), 30)
        self.assertIs(APP.CloseFile("soils\\loam"), True)
        self.assertFalse(is_open("soils\\loam"))


if __name__ == "__main__":
    unittest.main()
