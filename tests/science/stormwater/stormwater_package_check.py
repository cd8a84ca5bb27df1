#!/usr/bin/env python3
"""The stormwater fixture on the roads of the automation package: a separate process stores
the fixture's objects in a new database through the function API, the package opens that
database and the stand-alone design, and a practice changed through the package's
SetAttrValue marks its treatment area in the design's changed-area list and, in the next run,
gives the area's inputs the new practice's layers, while a design depth outside a layer's limits
is refused; a time step set through
the package rebuilds the design's storm series in the next run, and a step of 0 leaves them the
no value; the routed design gives its area and net results; the site's area set through the
package gives the main design its total and the adjusting area the difference. The sqlite3 client lists what
was stored."""
import ctypes
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("EROVAN2_SOURCE_DIR", os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

FIXTURE = os.path.join(SOURCE, "tests", "fixtures", "science", "stormwater", "stormwater_site.xml")
TABLES = {"zt-rrat-sites": "ZT_SITE_OBJ", "zt-rrat-runs": "ZT_INFIL_OBJ", "zt-rrat-scms": "ZT_INFIL_PRACT_OBJ",
          "zt-rrat-materials": "ZT_INFIL_MATL_OBJ", "zt-rrat-controls": "ZT_INFIL_CNTRL_OBJ",
          "zt-rrat-objectives": "ZT_INFIL_LANDUSE_OBJ", "zt-rrat-goals": "ZT_INFIL_COMP_GOAL_OBJ", "soils": "SOIL"}


# What the fixture's files hold once area 2's practice spreads its inflow, as a file saved then
# holds the area's unit type.
SPREAD_EDITS = {
    "zt-rrat-scms\\fixture-bioretention": ("'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB'",
                                           "'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD'"),
    "zt-rrat-runs\\fixture": ("'ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF' 'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB'<",
                              "'ZT_INFIL_PRACT_UNIT_TYPE_JUST_SURF' 'ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB_W_SPREAD'<"),
}


def fixture_objects(edits=None):
    """(full name, object XML) of each file element of the fixture, as the fileset holds them,
    with each edit's first text replaced by its second."""
    with open(FIXTURE, "rb") as handle:
        text = handle.read().decode("latin-1")
    names = [f.get("name") for f in ElementTree.fromstring(text[text.index("<fileset"):]).iter("file")]
    objects = []
    for name in names:
        start = text.index("<file name='%s'>" % name)
        body = text[text.index("<Obj>", start):text.index("</Obj>", start) + len("</Obj>")]
        if edits and name in edits:
            if edits[name][0] not in body:
                raise AssertionError("the fixture's %s has no %s" % (name, edits[name][0]))
            body = body.replace(edits[name][0], edits[name][1])
        objects.append((name, body))
    return objects


def store(path, edits=None):
    """Runs in its own process: a new database at path holding the fixture's objects."""
    P, S, I = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
    lib = ctypes.CDLL(support.library())
    for name, restype, argtypes in (("OrvixInit", P, [S]), ("OrvixExit", I, [P]), ("DbSysOpen", P, [P, S, I]),
                                    ("DbSysClose", None, [P]), ("DbSysAddType", I, [P, S, S]),
                                    ("DbSysNewNode", P, [P, S, S, I, S]), ("DbNodeRelease", I, [P])):
        getattr(lib, name).restype = restype
        getattr(lib, name).argtypes = argtypes
    top = tempfile.mkdtemp(prefix="erovan2-stormwater-")
    os.makedirs(os.path.join(top, "root"))
    core = lib.OrvixInit(b'stormwater "/DirRoot=' + os.path.join(top, "root").encode() + b'"')
    db = lib.DbSysOpen(core, path.encode(), 7)
    if not db:
        return 1
    for table, type_name in TABLES.items():
        if lib.DbSysAddType(db, table.encode(), type_name.encode()) != 1:
            return 1
    for name, body in fixture_objects(edits):
        node = lib.DbSysNewNode(db, name.split("\\")[0].encode(), name.encode(), 0, body.encode("latin-1"))
        if not node:
            return 1
        lib.DbNodeRelease(node)
    lib.DbSysClose(db)
    lib.OrvixExit(core)
    return 0


if len(sys.argv) > 2 and sys.argv[1] == "--store":
    sys.exit(store(sys.argv[2], SPREAD_EDITS if "--spread" in sys.argv[3:] else None))

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
os.makedirs(ROOT)
DATABASE = os.path.join(TOP, "stormwater.gdb")
subprocess.run([sys.executable, os.path.abspath(__file__), "--store", DATABASE], check=True)

import erovan2  # noqa: E402


def names(table):
    out = subprocess.run(["sqlite3", DATABASE, 'SELECT name FROM "%s" ORDER BY name' % table],
                         capture_output=True, check=True, text=True).stdout
    return out.split("\n")[:-1]


class StormwaterPackage(unittest.TestCase):
    def test_the_stored_fixture_as_the_client_sees_it(self):
        # A new table holds its default besides what was stored.
        self.assertEqual(names("zt-rrat-scms"), ["default", "fixture-bioretention", "fixture-impervious"])
        self.assertEqual(names("zt-rrat-sites"), ["default", "fixture"])
        self.assertEqual(names("zt-rrat-goals"), ["default", "fixture"])

    def test_a_practice_changed_through_the_package_marks_its_area(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(design)
        self.assertEqual(design.GetAttrSize("ZT_INFIL_AREA_PRACT_OBJ_PTR"), 2)
        self.assertEqual(float(design.GetAttrValue("ZT_INFIL_AREA_AREA", 1)), 500)
        self.assertEqual(design.GetAttrValue("ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR", 0), "")
        self.assertEqual(design.SetAttrValue("ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\fixture-impervious", 1), 1)
        self.assertEqual(design.GetAttrValue("ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR", 0), "_1_")
        self.assertEqual(design.SetAttrValue("ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\nothing stored", 0), -1,
                         "a practice that is not stored is refused")
        self.assertEqual(design.GetAttrValue("ZT_INFIL_OBJ_CHANGED_AREA_INDEX_STR", 0), "_1_")
        session.Files.Close()

    def test_an_areas_inputs_copy_its_practice_through_the_package(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(design)
        session.Run()

        def inputs(name):
            remote = "#RD:ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR[1]:" + name
            return [design.GetAttrValue(remote, i) for i in range(design.GetAttrSize(remote))]

        self.assertEqual(inputs("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR"),
                         ["#ENTRY_NONE", "zt-rrat-materials\\fixture-stone"])
        self.assertEqual([float(v) for v in inputs("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")], [6, 12])
        self.assertEqual(float(inputs("ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH")[0]), 18, "through the drain layer")
        self.assertEqual(design.SetAttrValue("ZT_INFIL_AREA_PRACT_OBJ_PTR", "zt-rrat-scms\\fixture-impervious", 1), 1)
        session.Run()
        self.assertEqual(inputs("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR"), ["zt-rrat-materials\\fixture-sealed"])
        self.assertEqual(inputs("ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM"), ["Yes"])
        self.assertEqual(inputs("ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH"), [""], "no drain, no invert depth")
        # The sealed layer's limits are both 0: no other design depth is taken.
        self.assertEqual(design.SetAttrValue(
            "#RD:ZT_INFIL_PRACT_LAYER_INPUTS_OBJ_PTR[1]:ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", "5", 0), -1)
        self.assertEqual([float(v) for v in inputs("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN")], [6])
        session.Files.Close()

    def test_the_time_step_set_through_the_package_rebuilds_the_storm_series(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        controls = session.Files.Open("zt-rrat-controls\\fixture", 0)
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(controls)
        self.assertIsNotNone(design)
        session.Run()

        def series():
            size = design.GetAttrSize("ZT_DESIGN_SINGLE_RUN_CUM_TIME")
            return [design.GetAttrValue("ZT_DESIGN_SINGLE_RUN_INC_PPT", i) for i in range(size)]

        increments = series()
        self.assertEqual(len(increments), 288, "72 h in steps of 0.25 h")
        self.assertAlmostEqual(sum(float(v) for v in increments), 1.0, places=4)
        self.assertEqual(controls.SetAttrValue("ZT_INFIL_CNTRL_TIME_INC", "0.5", 0), 1)
        session.Run()
        increments = series()
        self.assertEqual(len(increments), 144)
        self.assertAlmostEqual(sum(float(v) for v in increments), 1.0, places=4)
        self.assertEqual(controls.SetAttrValue("ZT_INFIL_CNTRL_TIME_INC", "0", 0), 1)
        session.Run()
        # The package gives a value that is not there as an empty text.
        self.assertEqual(series(), [""], "one entry without a value, never an old series")
        self.assertEqual(design.GetAttrValue("ZT_INFIL_STORM_DEPTH", 0), "")
        session.Files.Close()

    def test_the_routed_design_gives_its_results_through_the_package(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        design = session.Files.Open("zt-rrat-runs\\fixture", 0)
        self.assertIsNotNone(design)
        session.Run()
        # 1 in of rain on area 1's 1000 ft2, no interception: 83.33 ft3 flow in.
        self.assertAlmostEqual(float(design.GetAttrValue("ZT_INFIL_AREA_INFLOW_VOL", 0)), 1000 / 12, places=2)
        self.assertEqual(design.GetAttrSize("ZT_INFIL_TIME"), 288)
        # What does not leave the design's 1500 ft2 is retained: the two depths make the inch.
        runoff = float(design.GetAttrValue("ZT_INFIL_NET_RUNOFF_DEPTH", 0))
        retained = float(design.GetAttrValue("ZT_INFIL_NET_INFIL_DEPTH", 0))
        self.assertAlmostEqual(runoff + retained, 1.0, places=3)
        session.Files.Close()

    def test_the_sites_area_set_through_the_package_resizes_the_main_designs_adjusting_area(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        site = session.Files.Open("zt-rrat-sites\\fixture", 0)
        self.assertIsNotNone(site)
        session.Run()

        def main(name, index):
            return float(site.GetAttrValue("#RD:ZT_SITE_MAIN_DESIGN_OBJ_PTR[1]:" + name, index))

        self.assertEqual(main("ZT_INFIL_DESIGN_TOTAL_AREA", 0), 1500)
        self.assertEqual([main("ZT_INFIL_AREA_AREA", i) for i in range(2)], [1000, 500])
        self.assertEqual(site.SetAttrValue("ZT_SITE_TOTAL_AREA", "1800", 0), 1)
        session.Run()
        self.assertEqual(main("ZT_INFIL_DESIGN_TOTAL_AREA", 0), 1800)
        self.assertEqual([main("ZT_INFIL_AREA_AREA", i) for i in range(2)], [1000, 800],
                         "the adjusting area takes the 300 ft2")
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
