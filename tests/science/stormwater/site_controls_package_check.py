#!/usr/bin/env python3
"""The site's controls, an area's properties and the design's printed table on the roads of the
automation package: the fixture stored in a new database by a separate process, a second control
saved under its own name through the package with a storm of 2 in; the site's control set
through the package reaches its main design, whose storm follows; the site's summary agrees
with the design's rating; after a save and reopen (the sqlite3 client reads the saved site) the
design still runs on the new control. A volume practice saved through the package and placed
on an area gives the area its unit type and makes it impervious; the printed table lists one
line per layer."""
import os
import re
import sqlite3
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
DATABASE = os.path.join(TOP, "site_controls.gdb")
subprocess.run([sys.executable, os.path.join(HERE, "stormwater_package_check.py"), "--store", DATABASE], check=True)

# The fixture's designs hold copies of what the area and target functions calculate, entered
# before those functions were bound; a design saved since holds none, as here.
CALCULATED = ("ZT_INFIL_AREA_PRACT_UNIT_TYPE", "ZT_INFIL_AREA_PRACT_ALLOW_INFLOW", "ZT_INFIL_AREA_INTERCEPTION",
              "ZT_INFIL_AREA_DEPRESSION_STORAGE", "ZT_INFIL_AREA_POLLUTANT_FRAC", "ZT_INFIL_TARGET_FIRST_FLUSH_DEPTH")
with sqlite3.connect(DATABASE) as connection:
    for table in ("zt-rrat-runs", "zt-rrat-sites"):
        (data,) = connection.execute('SELECT data FROM "%s" WHERE name = ?' % table, ("fixture",)).fetchone()
        for name in CALCULATED:
            data, count = re.subn(r"<(Lst|Bol|Flt)><Name>%s</Name>.*?</\1>\r?\n?" % name, "", data, flags=re.S)
            if count != 1:
                raise AssertionError("the stored %s holds %d copies of %s" % (table, count, name))
        connection.execute('UPDATE "%s" SET data = ? WHERE name = ?' % table, (data, "fixture"))

import erovan2  # noqa: E402

MAIN = "#RD:ZT_SITE_MAIN_DESIGN_OBJ_PTR[0]:"
STORM_DEPTH = "#RD:ZT_RRAT_STORM_OBJ_PTR[0]:#RD:ZT_RRAT_STORM_TYPE_II_PTR[0]:ZT_RRAT_STORM_TYPE2_DEPTH"
SECOND = "zt-rrat-controls\\second"


def session_on_database():
    session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
    if not session.Database.Open(DATABASE):
        raise AssertionError("the database does not open")
    return session


class SiteControlsPackage(unittest.TestCase):
    def test_the_sites_control_reaches_its_design_and_survives_a_save(self):
        session = session_on_database()
        control = session.Files.Open("zt-rrat-controls\\fixture", 0)
        self.assertIsNotNone(control)
        control.SaveAs(SECOND)
        session.Files.Close()
        control = session.Files.Open(SECOND, 0)
        self.assertIsNotNone(control)
        self.assertEqual(control.SetAttrValue(STORM_DEPTH, "2", 0), 1)
        control.Save()
        session.Files.Close()

        site = session.Files.Open("zt-rrat-sites\\fixture", 0)
        self.assertIsNotNone(site)
        session.Run()
        self.assertEqual(site.GetAttrValue(MAIN + "ZT_INFIL_CNTRL_OBJ_PTR", 0).lower(), "zt-rrat-controls\\fixture")
        self.assertAlmostEqual(float(site.GetAttrValue(MAIN + "ZT_INFIL_STORM_DEPTH", 0)), 1)
        self.assertEqual(site.SetAttrValue("ZT_SITE_CNTRL_OBJ_PTR", SECOND, 0), 1)
        session.Run()
        self.assertEqual(int(float(site.GetAttrValue("ZT_SITE_CHANGED_DESIGN_INDEX", 0))), -999)
        self.assertEqual(site.GetAttrValue("ZT_SITE_MAIN_DESIGN_CNTRL_OBJ_PTR", 0).lower(), SECOND)
        self.assertEqual(site.GetAttrValue(MAIN + "ZT_INFIL_CNTRL_OBJ_PTR", 0).lower(), SECOND)
        self.assertAlmostEqual(float(site.GetAttrValue(MAIN + "ZT_INFIL_STORM_DEPTH", 0)), 2)
        word = site.GetAttrValue(MAIN + "ZT_INFIL_ACCEPTABLE_OVERALL_WORD", 0)
        self.assertIn(word, ("GREEN", "YELLOW", "RED"))
        self.assertEqual(site.GetAttrValue("ZT_SITE_DESIGN_ACCEPTABLE_OVERALL", 0), "Yes" if word == "GREEN" else "No")
        site.Save()
        session.Files.Close()

        # Stored relative to its folder, as the client reads it.
        self.assertIn("<Name>ZT_SITE_CNTRL_OBJ_PTR</Name><Data>'second'</Data>",
                      support.stored_data(DATABASE, '"zt-rrat-sites"', "fixture"))
        site = session.Files.Open("zt-rrat-sites\\fixture", 0)
        self.assertIsNotNone(site)
        session.Run()
        self.assertEqual(site.GetAttrValue(MAIN + "ZT_INFIL_CNTRL_OBJ_PTR", 0).lower(), SECOND)
        self.assertAlmostEqual(float(site.GetAttrValue(MAIN + "ZT_INFIL_STORM_DEPTH", 0)), 2)
        session.Files.Close()

    def test_an_areas_practice_set_through_the_package_gives_its_properties(self):
        session = session_on_database()
        practice = session.Files.Open("zt-rrat-scms\\fixture-bioretention", 0)
        self.assertIsNotNone(practice)
        practice.SaveAs("zt-rrat-scms\\cistern")
        session.Files.Close()
        cistern = session.Files.Open("zt-rrat-scms\\cistern", 0)
        self.assertEqual(cistern.SetAttrValue("ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE", 0), 1)
        cistern.Save()
        session.Files.Close()
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(design)
        session.Run()
        lines = "#RD:ZT_INFIL_OUTPUT_OBJ_PTR[0]:"
        self.assertEqual(design.GetAttrSize(lines + "ZT_INFIL_PRINT_OUTPUT_LINE_NUM"), 3)
        self.assertEqual(design.GetAttrValue(lines + "ZT_INFIL_PRINT_OUTPUT_LAYER_MATL_NAME", 1), "(none)")
        self.assertEqual(design.SetAttrValue("ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\cistern", 0), 1)
        session.Run()
        self.assertEqual(design.GetAttrValue("ZT_INFIL_AREA_PRACT_UNIT_TYPE", 0), "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE")
        self.assertEqual(design.GetAttrValue("ZT_INFIL_AREA_PRACT_HAS_IMPERVIOUS", 0), "Yes")
        self.assertIn(design.GetAttrValue("ZT_INFIL_ACCEPTABLE_OVERALL_WORD", 0), ("GREEN", "YELLOW", "RED"))
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
