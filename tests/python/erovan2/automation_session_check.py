#!/usr/bin/env python3
"""The session object model of the erovan2 package over the built liborvix, in one process
with one core: database, finds, open files and their wrappers' references, values, saves
(checked with the sqlite3 client), access profiles and the soil-survey import's options."""
import ctypes
import gc
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
START = os.path.join(ROOT, "quelm.gdb")
OTHER = os.path.join(TOP, "other.gdb")
os.makedirs(ROOT)
support.seed(START, ["alpha", "beta", "gamma"])
support.seed(OTHER, ["one", "two"])
# the database's properties written by the sqlite3 client
INFO = {"owner": "Hydrology lab", "info": "Fields of 2024", "date": "05/01/2024"}
subprocess.run(["sqlite3", OTHER] + ["UPDATE DbInfo SET value = '%s' WHERE property = '%s'" % (value, key)
                                     for key, value in INFO.items()], check=True)

import erovan2  # noqa: E402
from erovan2 import session as session_module  # noqa: E402

SESSION = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")


class Session(unittest.TestCase):
    def test_members_and_owners(self):
        s = SESSION
        self.assertIs(s.Application, s)
        self.assertIs(s.Parent, s)
        for part in (s.Database, s.Files):
            self.assertIs(part.Application, s)
            self.assertIs(part.Parent, s)
        self.assertIs(s.Database, s.Database)
        for text in (s.FullName, s.Name, s.Path):
            self.assertIsInstance(text, str)
            self.assertTrue(text)
        self.assertGreaterEqual(s.ScienceVersion, 19940101)
        self.assertIsNone(s.GetTitle("UnitTestCanRun:anything"))
        s.StatusBar = "working"
        self.assertEqual(s.StatusBar, "")
        self.assertIs(s.Run(), True)

    def test_autorun_written_and_read(self):
        s = SESSION
        before = s.Autorun
        try:
            for on in (False, True, False):
                s.Autorun = on
                self.assertIs(s.Autorun, on)
        finally:
            s.Autorun = before

    def test_a_second_session_shares_the_core_and_its_block_closes_its_find(self):
        with erovan2.Orvix("/UnitSystem=SI") as other:
            self.assertEqual(other.ScienceVersion, SESSION.ScienceVersion)
            found = other.Database.Find("soils\\", 1)
            self.assertGreaterEqual(found, 3)
            self.assertEqual(other.Database.FindCount, found)
            SESSION.Database.Find("soils\\alpha", 0x11)
        self.assertEqual(other.Database.FindCount, 0)
        self.assertIn("OrvixDatabaseFindCount", erovan2.last_error())
        self.assertEqual(SESSION.Database.FindCount, 1, "each session has its own find")

    def test_open_another_database_and_find_twice(self):
        db = SESSION.Database
        try:
            self.assertIs(db.Open(OTHER), True)
            self.assertEqual(db.FullName, OTHER)
            self.assertEqual(db.Name, "other.gdb")
            self.assertEqual(db.Path, TOP)
            self.assertEqual((db.Author, db.Comments, db.Date), (INFO["owner"], INFO["info"], INFO["date"]))
            self.assertIs(db.ReadOnly, False)
            found = db.Find("soils\\", 1)
            names = [db.FindItem(i) for i in range(found)]
            self.assertEqual(len(names), found)
            self.assertIn("soils\\one", names)
            self.assertNotIn("soils\\alpha", names, "the find is over the other database")
            self.assertEqual(db.Find("soils\\two", 0x11), 1)
            self.assertEqual(db.FindCount, 1, "the second find replaced the first")
            self.assertEqual(db.FindItem(0), "soils\\two")
            self.assertIsNone(db.FindItem(1))
            self.assertEqual(db.FileInfo("soils\\two", 1), "two")
            self.assertIsNone(db.FileInfo("soils\\none", 1))
            self.assertIs(db.Open(os.path.join(TOP, "missing", "no.gdb")), False)
        finally:
            self.assertIs(db.Open(START), True)
        self.assertEqual(db.Name, "quelm.gdb")

    def test_two_wrappers_of_one_file_and_their_references(self):
        files = SESSION.Files
        before = files.Count
        first = files.Open("soils\\alpha", 0)
        second = files.Open("soils\\alpha", 0)
        self.assertIsNot(first, second)
        self.assertEqual(files.Count, before + 1)
        self.assertEqual(first.FullName, "soils\\alpha")
        self.assertIs(first.Files, files)
        self.assertIs(first.Parent, files)
        self.assertIs(first.Application, SESSION)
        first.Close()
        self.assertEqual(files.Count, before + 1, "the second wrapper keeps the file open")
        self.assertEqual(second.FullName, "soils\\alpha")
        with self.assertRaises(ValueError):
            first.FullName
        with self.assertRaises(ValueError):
            first.Close()
        del second
        gc.collect()
        self.assertEqual(files.Count, before, "releasing the last wrapper closed the file")
        with files.Open("soils\\alpha", 0) as third:
            self.assertEqual(files.Count, before + 1)
        self.assertEqual(files.Count, before)
        with self.assertRaises(ValueError):
            third.GetAttrSize("CLAY")
        self.assertIsNone(files.Open("soils\\no such soil", 0))
        self.assertTrue(erovan2.last_error())

    def test_item_by_index_and_text(self):
        files = SESSION.Files
        with files.Open("soils\\beta", 0) as beta:
            count = files.Count
            self.assertEqual(len(files), count)
            names = [f.FullName for f in files]
            self.assertEqual(len(names), count)
            self.assertIn(beta.FullName, names)
            self.assertEqual(files.Item("0").FullName, names[0])
            self.assertEqual(files[0].FullName, names[0])
            self.assertEqual(files.Item(" 0 ").FullName, names[0])
            for index in ("x", "", "1.5", 1.0, None, count, -1, 2**40):
                self.assertIsNone(files.Item(index), repr(index))
        gc.collect()

    def test_values_sizes_texts_and_saves(self):
        files = SESSION.Files
        with files.Open("soils\\gamma", 0) as soil:
            self.assertEqual(soil.SetAttrValue("CLAY", "31", 0), 1)
            self.assertEqual(soil.SetAttrValue("CLAY", "31", 0), 0, "nothing new stored")
            self.assertEqual(float(soil.GetAttrValue("CLAY", 0)), 31)
            with self.assertRaisesRegex(ctypes.ArgumentError, "OverflowError"):
                soil.SetAttrValue("CLAY", "44", 2**32)  # would be index 0 cut to 32 bits
            self.assertEqual(float(soil.GetAttrValue("CLAY", 0)), 31)
            note = "caf\u00e9 \udce9 <&> \"q\""  # one byte that is no UTF-8 rides along
            self.assertEqual(soil.SetAttrValue("SOIL_DESCRIP", note, 0), 1)
            self.assertEqual(soil.GetAttrValue("SOIL_DESCRIP", 0), note)
            self.assertGreater(soil.GetAttrSize("PARTICLE_FRAC"), 1)
            self.assertEqual(soil.GetAttrSize("NO_SUCH_PARAMETER"), -1)
            self.assertIn("OrvixFileGetAttrSize: failed to create attr.", erovan2.last_error())
            self.assertEqual(soil.SetAttrSize("NO_SUCH_PARAMETER", 3), -1)
            self.assertIsNone(soil.GetAttrValue("NO_SUCH_PARAMETER", 0))
            soil.Save()
            soil.SaveAs("soils\\gamma copy")
            for save, result in ((lambda: soil.SaveAs(""), -1),
                                 (lambda: soil.SaveAsEx("#XML:/proc/no such folder/soil.xml", 0), 0)):
                with self.assertRaises(erovan2.Error) as failed:
                    save()
                self.assertEqual(failed.exception.entry, "OrvixFileSaveAsEx")
                self.assertEqual(failed.exception.result, result)
                self.assertEqual(failed.exception.reason, erovan2.last_error())
            exported = os.path.join(TOP, "gamma.xml")
            soil.SaveAsEx("#XML:" + exported, 0)
            self.assertTrue(os.path.exists(exported))
        for name in ("gamma", "gamma copy"):
            data = support.stored_data(START, "soils", name)
            self.assertIsNotNone(data, name)
            self.assertRegex(data, r"<Name>CLAY</Name>\s*<Data>31")
            # the store writes every byte above 0x7F as an entity: UTF-8 e-acute, then the lone byte
            self.assertIn("caf&#xC3;&#xA9; &#xE9;", data)

    def test_writing_an_unknown_access_group_raises_and_keeps_the_profile(self):
        s = SESSION
        active = s.Access
        self.assertIsInstance(active, str)
        with self.assertRaises(erovan2.Error) as failed:
            s.Access = "NO_SUCH_GROUP"
        self.assertEqual(failed.exception.entry, "AccessSetActive")
        self.assertEqual(failed.exception.result, 0)
        self.assertEqual(s.Access, active)
        if active:
            s.Access = active
            self.assertEqual(s.Access, active)


class Import(unittest.TestCase):
    def setUp(self):
        self.calls = []
        self.saved = session_module.import_nasis_soils

        def fake(options):
            self.calls.append(options)
            return 7

        session_module.import_nasis_soils = fake

    def tearDown(self):
        session_module.import_nasis_soils = self.saved

    def test_options_table(self):
        forced = ' ImportSilent="TRUE" ImportIgnoreErrors="TRUE"'
        cases = [
            ("", -1, None),
            (None, -1, None),
            ('ImportDir="/x" ImportFile="a.mdb"', -1, None),
            ('ImportType=NASIS', -1, None),
            ('ImportType=""', -1, None),
            ('ImportType="%s"' % ("N" * 128), -1, None),
            ('ImportType="CSV"', -1, None),
            ('ImportType="nasis" ImportFile="a.mdb"', 7, 'ImportType="nasis" ImportFile="a.mdb"' + forced),
            ('ImportType="NAS&#73;S"', 7, 'ImportType="NAS&#73;S"' + forced),
            ('ImportType="NASIS', 7, 'ImportType="NASIS' + forced),
            ('ImportType="NASIS" ImportSilent="FALSE"', 7,
             'ImportType="NASIS" ImportSilent="FALSE" ImportIgnoreErrors="TRUE"'),
            ('ImportIgnoreErrors="0" ImportType="Nasis"', 7,
             'ImportIgnoreErrors="0" ImportType="Nasis" ImportSilent="TRUE"'),
        ]
        for options, result, passed in cases:
            self.calls.clear()
            self.assertEqual(SESSION.Database.Import(options), result, options)
            self.assertEqual(self.calls, [passed] if passed else [], options)

    def test_without_a_soil_survey_import_it_gives_minus_one(self):
        session_module.import_nasis_soils = self.saved
        self.assertEqual(SESSION.Database.Import('ImportType="NASIS"'), -1)


class Start(unittest.TestCase):
    """Each in a process of its own: the core starts once per process."""

    def run_client(self, code, **env):
        script = "import sys; sys.path.insert(0, %r)\nimport erovan2\n" % os.path.join(support.SOURCE, "python") + code
        return subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                              env=dict(os.environ, **env), cwd=TOP)

    def test_a_library_that_does_not_load_names_every_place_tried(self):
        missing = os.path.join(TOP, "no such folder", "liborvix.so")
        run = self.run_client("try:\n    erovan2.Orvix()\nexcept OSError as error:\n    print(error)\n",
                              EROVAN2_LIBORVIX=missing)
        if "did not load" not in run.stdout:
            self.skipTest("a liborvix.so is on the loader's path")
        self.assertIn(missing + " (no such file)", run.stdout)
        self.assertIn(os.path.join(support.SOURCE, "python", "erovan2", "liborvix.so"), run.stdout)
        self.assertIn("; liborvix.so (", run.stdout)

    def test_a_core_that_does_not_start_raises(self):
        run = self.run_client(
            "try:\n    erovan2.Application('/DirRoot=%s', '/NoSuchSwitch')\n"
            "except erovan2.Error as error:\n    print(error.entry, error.result, error.reason)\n" % ROOT)
        self.assertIn("OrvixInitArgs None", run.stdout, run.stderr)
        self.assertIn("'/NoSuchSwitch'", run.stdout)


if __name__ == "__main__":
    unittest.main()
