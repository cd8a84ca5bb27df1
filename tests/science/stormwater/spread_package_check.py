#!/usr/bin/env python3
"""The flow spread of a treatment area on the roads of the automation package: the fixture
stored in a new database by a separate process with area 2 of the stand-alone design on a
practice whose inflow spreads; the package opens the design and its run gives its inputs the peak inflow of area 1
and a total spread area that sizes the two areas of its split design; a wider inlet typed
through the package widens both, and a save and reopen keeps them. The
sqlite3 client reads the saved inlet width."""
import os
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
DATABASE = os.path.join(TOP, "spread.gdb")
subprocess.run([sys.executable, os.path.join(HERE, "stormwater_package_check.py"), "--store", DATABASE, "--spread"],
               check=True)

import erovan2  # noqa: E402

INPUTS = "#RD:ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR[1]:"
SPLIT = INPUTS + "#RD:ZT_INFIL_PRACT_NEW_EMBED_INTERNAL_DESIGN_OBJ_PTR:"
SPREAD = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD"


def number(design, name, index=0):
    text = design.GetAttrValue(name, index)
    if text in (None, ""):
        raise AssertionError("%s has no value" % name)
    return float(text)


def new_session():
    session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
    if not session.Database.Open(DATABASE):
        raise AssertionError("the database does not open")
    return session


def open_design(session):
    design = session.Files.Open("zt-rrat-runs\\fixture", 0)
    if design is None:
        raise AssertionError("the design does not open")
    return design


class SpreadPackage(unittest.TestCase):
    def test_the_spread_sizes_the_split_design_and_survives_a_save(self):
        session = new_session()
        design = open_design(session)
        session.Run()
        self.assertEqual(design.GetAttrValue(INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC", 0),
                         "ZT_INFIL_PRACT_INPUTS_SPREAD_HOW_CALC_AUTO")
        # Area 1's 1000 ft2 drain onto area 2: some inflow, in gallons per minute.
        self.assertGreater(number(design, INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_FLOW_RATE"), 0)
        narrow = number(design, INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA")
        self.assertGreater(narrow, 1)
        self.assertLess(narrow, 500)
        self.assertEqual(design.GetAttrSize(SPLIT + "ZT_INFIL_AREA_AREA"), 2)
        self.assertAlmostEqual(number(design, SPLIT + "ZT_INFIL_AREA_AREA", 0), narrow, places=3)
        self.assertAlmostEqual(number(design, SPLIT + "ZT_INFIL_AREA_AREA", 1), 500 - narrow, places=3)

        self.assertEqual(design.SetAttrValue(INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH", "24", 0), 1)
        session.Run()
        wide = number(design, INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA")
        self.assertGreater(wide, narrow)
        self.assertAlmostEqual(number(design, SPLIT + "ZT_INFIL_AREA_AREA", 0), min(wide, 499), places=3)
        design.Save()
        session.Files.Close()

        stored = support.stored_data(DATABASE, '"zt-rrat-runs"', "fixture")
        self.assertIn("<Name>ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH</Name>", stored)

        # Closed, the design is read again from the database.
        design = open_design(session)
        session.Run()
        self.assertAlmostEqual(number(design, INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_INLET_WIDTH"), 24)
        self.assertAlmostEqual(number(design, INPUTS + "ZT_INFIL_PRACT_INPUTS_SPREAD_TOTAL_AREA"), wide, places=3)
        self.assertAlmostEqual(number(design, SPLIT + "ZT_INFIL_AREA_AREA", 0), min(wide, 499), places=3)
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
