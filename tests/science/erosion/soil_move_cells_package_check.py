#!/usr/bin/env python3
"""The soil movement of a slope switched to cells on the roads of the automation package, on a
copy of the example database built from its object tables by the headless program: the corn
profile computed by its sections, switched to cells through the package's SetAttrValue and run,
keeps no value of its sections in any soil-movement output: the combination copies equal what
the package reads on the slope's cell's combination, the cells' totals agree with the one
segment's within 1 % over the year and on 95 % of the days, and what only the sections' walk makes reads as no value;
saved, the sqlite3 client sees the approach stored, and reopened the slope gives the same
outputs."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("EROVAN2_SOURCE_DIR", ""), "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
os.makedirs(ROOT)
DATABASE = os.path.join(TOP, "example.gdb")
subprocess.run(["bash", os.path.join(support.SOURCE, "scripts", "example_db.sh"), os.environ["EROVAN2_HEADLESS"],
                os.path.join(support.SOURCE, "examples", "database"), DATABASE],
               check=True, capture_output=True,
               env={key: value for key, value in os.environ.items() if key != "LD_PRELOAD"})

import erovan2  # noqa: E402

PROFILE = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 &per; (example)"
# The combination copies, each with the combination's parameter it copies.
COMBO_COPIES = {
    "SEG_SIM_DAY_SDR": "SIM_DAY_SDR",
    "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD": "SIM_DAY_DESIGN_STORM_SED_LOAD_BOTTOM",
    "SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP": "SIM_DAY_DESIGN_STORM_SED_LOAD_TOP",
    "SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION": "SIM_DAY_TOTAL_POTENTIAL_PRODUCTION",
    "SEG_SIM_DAY_ERODING_FRACTION": "SIM_DAY_ERODING_FRACTION",
    "SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS": "SIM_DAY_DESIGN_STORM_NET_DEPOS",
}
# The cells' totals, which the one cell of a one-segment slope gives as its segment does.
CELL_TOTALS = ["SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SOIL_LOSS", "SEG_SIM_DAY_SED_DEL", "SEG_SIM_DAY_DEGRAD",
               "SEG_SIM_DAY_DEGRAD_LOAD"]
# What only the sections' walk makes.
WITHOUT_VALUE = ["SEG_SIM_DAY_SED_LOAD_CRUDE", "SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA"]
OUTPUTS = list(COMBO_COPIES) + CELL_TOTALS + WITHOUT_VALUE


def values(file, name):
    return [file.GetAttrValue(name, i) for i in range(file.GetAttrSize(name))]


def stored_approach():
    """The slope's approach as the sqlite3 client reads it in the stored object (the file
    format writes an underscore of a stored text as "&und;")."""
    out = subprocess.run(["sqlite3", DATABASE, "SELECT data FROM profiles WHERE name = '%s'"
                          % PROFILE.rsplit("\\", 1)[1].replace("'", "''")], capture_output=True, check=True).stdout
    found = re.search(r"<Name>SLOPE_APPROACH</Name><Data>'([^']*)'</Data>", out.decode("utf-8", "surrogateescape"))
    return found.group(1).replace("&und;", "_") if found else None


class SoilMoveCellsPackage(unittest.TestCase):
    def test_a_slope_switched_to_cells_keeps_no_value_of_its_sections_and_reopens_alike(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        slope = session.Files.Open(PROFILE, 0)
        self.assertIsNotNone(slope)
        session.Run()
        self.assertEqual(slope.GetAttrValue("SLOPE_APPROACH", 0), "SLOPE_APPROACH_LINEAR_PIECE_BASED")
        sections = {name: values(slope, name) for name in OUTPUTS}
        self.assertEqual(len(sections["SEG_SIM_DAY_SED_LOAD"]), 365)
        self.assertTrue(all(float(v) > 0 for v in sections["SEG_SIM_DAY_SED_LOAD"]), "the sections move soil every day")

        self.assertEqual(slope.SetAttrValue("SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL", 0), 1)
        session.Run()
        cells = {name: values(slope, name) for name in OUTPUTS}
        simulation = session.Files.Open(slope.GetAttrValue("SLOPE_SIMULATION_OBJ_PTR", 0), 0)
        self.assertIsNotNone(simulation)
        combo = session.Files.Open(simulation.GetAttrValue("#RD:SIM_CELL_PTR[0]:CELL_COMBO_PTR", 0), 0)
        self.assertIsNotNone(combo)
        for output, twin in COMBO_COPIES.items():
            self.assertEqual(len(cells[output]), 365, output)
            self.assertEqual(cells[output], values(combo, twin), output)
        for output in CELL_TOTALS:
            self.assertEqual(len(cells[output]), 365, output)
            self.assertNotIn("", cells[output], output)
            by_cells, by_sections = [float(v) for v in cells[output]], [float(v) for v in sections[output]]
            self.assertAlmostEqual(sum(by_cells), sum(by_sections), delta=0.01 * sum(by_sections), msg=output)
            close = sum(1 for a, b in zip(by_cells, by_sections) if abs(a - b) <= 0.01 * abs(b) + 1e-12)
            self.assertGreaterEqual(close, 0.95 * 365, output + ": the days before the cells settle aside")
        for output in WITHOUT_VALUE:
            self.assertEqual(len(cells[output]), len(sections[output]), output)
            self.assertEqual(set(cells[output]), {""}, output + ": the no value, never the sections' values")

        slope.Save()
        self.assertEqual(stored_approach(), "SLOPE_APPROACH_BY_CELL")
        slope.Close()
        reopened = session.Files.Open(PROFILE, 0)
        self.assertIsNotNone(reopened)
        session.Run()
        self.assertEqual(reopened.GetAttrValue("SLOPE_APPROACH", 0), "SLOPE_APPROACH_BY_CELL")
        for output in OUTPUTS:
            self.assertEqual(values(reopened, output), cells[output], output)
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
