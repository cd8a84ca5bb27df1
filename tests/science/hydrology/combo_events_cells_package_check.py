#!/usr/bin/env python3
"""The runoff events of a slope calculated by cells on the roads of the automation package, on a
copy of the example database built from its object tables by the headless program: the corn
profile under the storm sequence, switched to cells through the package's SetAttrValue and run,
takes its event dates, its segment event values and depths and its yearly event values from its
cell's combination; saved, the sqlite3 client sees the approach and the storm model stored in
the profile, and reopened the slope and its combination give the same events."""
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
CHOICE = "#RD:SINGLE_STORM_EROSIVITY_PTR:SINGLE_STORM_MODEL_CHOICE"
# Each segment event output with the combination's series it copies.
EVENT_COPIES = {
    "SEG_RUNOFF_EVENT_SIM_DAY_INDEX": "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX",
    "SEG_RUNOFF_EVENT_PPT_DEPTH": "COMBO_RUNOFF_EVENT_PPT_DEPTH",
    "SEG_RUNOFF_EVENT_DURATION": "COMBO_RUNOFF_EVENT_PPT_DURATION",
    "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION": "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION",
    "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH": "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH",
    "SEG_RUNOFF_EVENT_NUM_EVENTS": "COMBO_RUNOFF_EVENT_NUM_EVENTS",
    "SEG_RUNOFF_EVENT_RUNOFF_DEPTH": "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH",
    "SEG_EVENT_ADJUST_NET_INFIL_DEPTH": "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH",
    "SLOPE_RUNOFF_EVENT_DATE": "COMBO_RUNOFF_EVENT_DATE",
    "SEG_RUNOFF_EVENT_YEARLY_SR": "COMBO_RUNOFF_EVENT_YEARLY_SR",
    "SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO": "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO",
}


def values(file, name):
    return [file.GetAttrValue(name, i) for i in range(file.GetAttrSize(name))]


def stored_texts(name):
    """Every stored text of the parameter in the profile's row, as the sqlite3 client reads it
    (the file format writes an underscore of a stored text as "&und;")."""
    out = subprocess.run(["sqlite3", DATABASE, "SELECT data FROM profiles WHERE name = '%s'"
                          % PROFILE.rsplit("\\", 1)[1].replace("'", "''")], capture_output=True, check=True).stdout
    found = re.findall(r"<Name>%s</Name>(?:<Fn>[^<]*</Fn>)?<Data>'([^']*)'</Data>" % name,
                       out.decode("utf-8", "surrogateescape"))
    return [text.replace("&und;", "_") for text in found]


class ComboEventsCellsPackage(unittest.TestCase):
    def test_a_slope_by_cells_takes_its_combinations_events_and_reopens_alike(self):
        session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        self.assertTrue(session.Database.Open(DATABASE))
        slope = session.Files.Open(PROFILE, 0)
        self.assertIsNotNone(slope)
        self.assertEqual(slope.SetAttrValue(CHOICE, "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", 0), 1)
        session.Run()
        by_sections = values(slope, "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH")
        self.assertGreater(len(by_sections), 5)

        self.assertEqual(slope.SetAttrValue("SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL", 0), 1)
        session.Run()
        simulation = session.Files.Open(slope.GetAttrValue("SLOPE_SIMULATION_OBJ_PTR", 0), 0)
        self.assertIsNotNone(simulation)
        combo_name = simulation.GetAttrValue("#RD:SIM_CELL_PTR[0]:CELL_COMBO_PTR", 0)
        combo = session.Files.Open(combo_name, 0)
        self.assertIsNotNone(combo)
        cells = {name: values(slope, name) for name in EVENT_COPIES}
        combos = {twin: values(combo, twin) for twin in EVENT_COPIES.values()}
        events = len(combos["COMBO_RUNOFF_EVENT_DATE"])
        self.assertGreater(events, 5)
        for output, twin in EVENT_COPIES.items():
            self.assertEqual(cells[output], combos[twin], output)
            if output != "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION":  # the sequence has no rain data
                self.assertNotIn("", cells[output], output + ": every event has its value")
        self.assertEqual(len(cells["SEG_RUNOFF_EVENT_PPT_DEPTH"]), events)
        # The cell's combination makes its own runoff, not the sections' (its adjusted curve
        # numbers differ a little in the first event).
        self.assertNotEqual(cells["SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH"], by_sections)

        slope.Save()
        self.assertIn("SLOPE_APPROACH_BY_CELL", stored_texts("SLOPE_APPROACH"))
        self.assertEqual(stored_texts("SINGLE_STORM_MODEL_CHOICE"), ["SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE"])
        session.Files.Close()

        reopened = session.Files.Open(PROFILE, 0)
        self.assertIsNotNone(reopened)
        session.Run()
        self.assertEqual(reopened.GetAttrValue("SLOPE_APPROACH", 0), "SLOPE_APPROACH_BY_CELL")
        for output in EVENT_COPIES:
            self.assertEqual(values(reopened, output), cells[output], output)
        simulation = session.Files.Open(reopened.GetAttrValue("SLOPE_SIMULATION_OBJ_PTR", 0), 0)
        self.assertEqual(simulation.GetAttrValue("#RD:SIM_CELL_PTR[0]:CELL_COMBO_PTR", 0), combo_name)
        combo = session.Files.Open(combo_name, 0)
        for twin in EVENT_COPIES.values():
            self.assertEqual(values(combo, twin), combos[twin], twin)
        session.Files.Close()


if __name__ == "__main__":
    unittest.main()
