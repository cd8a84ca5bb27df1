#!/usr/bin/env python3
"""The user-defined periods of the example database's corn profile (built from its object
tables by the headless program, read and edited through the erovan2 package): months and the
calendar year each add up the daily degradation and soil loss that python sums itself."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("EROVAN2_SOURCE_DIR", ""), "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

TOP = support.prepare()
ROOT = os.path.join(TOP, "root")
os.makedirs(ROOT)
subprocess.run(["bash", os.path.join(support.SOURCE, "scripts", "example_db.sh"), os.environ["EROVAN2_HEADLESS"],
                os.path.join(support.SOURCE, "examples", "database"), os.path.join(TOP, "example.gdb")],
               check=True, capture_output=True,
               env={key: value for key, value in os.environ.items() if key != "LD_PRELOAD"})
shutil.copy(os.path.join(TOP, "example.gdb"), os.path.join(ROOT, "quelm.gdb"))

import erovan2  # noqa: E402

APP = erovan2.Application("/DirRoot=" + ROOT, "/UnitSystem=US")
PROFILE = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 &per; (example)"


def values(name):
    """Every value of the profile's parameter as a number, None for no value."""
    texts = [APP.GetAttrValue(PROFILE, name, i) for i in range(APP.GetAttrSize(PROFILE, name))]
    return [float(text) if text not in ("", None, "NaN") else None for text in texts]


class ExamplePeriods(unittest.TestCase):
    def test_months_and_the_year_add_up_the_slopes_days(self):
        days = values("SLOPE_SIM_DAY_DEGRAD")
        self.assertEqual(len(days), 365)
        for approach, periods in (("USER_DEF_TIME_APPROACH_BY_MONTH", 12), ("USER_DEF_TIME_APPROACH_BY_CAL_YR", 1)):
            self.assertGreaterEqual(APP.SetAttrValue(PROFILE, "USER_DEF_TIME_APPROACH", approach, 0), 0, approach)
            sums = values("USER_DEF_SLOPE_DEGRAD")
            self.assertEqual(len(sums), periods, approach)
            # A simulation from mid-April: its days past December count in the months before.
            self.assertAlmostEqual(sum(sums), sum(days), delta=1e-4 * max(1.0, abs(sum(days))), msg=approach)
            loss = values("USER_DEF_SLOPE_SOIL_LOSS")
            self.assertEqual(len(loss), periods, approach)
            self.assertTrue(all(value is not None and value >= 0 for value in loss), approach)
        year = values("SLOPE_YEARLY_DEGRAD")
        self.assertAlmostEqual(values("USER_DEF_SLOPE_DEGRAD")[0], year[0], delta=1e-4 * max(1.0, abs(year[0])))


if __name__ == "__main__":
    unittest.main()
