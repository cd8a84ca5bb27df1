#!/usr/bin/env python3
"""The erosion sums of the example database's corn profile (built from its object tables by the
headless program, read through the erovan2 package): its year, its months, its management
periods and its operation rows add up the daily values that python sums itself; without the
days' operation names its operation rows have no value."""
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
    return [float(text) if text not in ("", None) else None for text in texts]


class ExampleErosionSums(unittest.TestCase):
    def test_the_year_and_its_months_add_up_the_slopes_days(self):
        days = values("SLOPE_SIM_DAY_DEGRAD")
        self.assertEqual(len(days), 365)
        self.assertEqual(values("SIM_DAY_COUNT_YEAR_STARTS"), [0])
        year = values("SLOPE_YEARLY_DEGRAD")
        self.assertEqual(len(year), 1)
        self.assertAlmostEqual(year[0], sum(days), delta=1e-6 * abs(sum(days)))
        self.assertAlmostEqual(values("SEG_YEARLY_SOIL_LOSS")[0], values("SLOPE_SOIL_LOSS")[0], delta=0.01)
        months = values("SLOPE_MONTHLY_DEGRAD")
        self.assertEqual(len(months), 13, "a simulation from 15 April has a partial first month")
        self.assertAlmostEqual(sum(months), sum(days), delta=1e-6 * abs(sum(days)))

    def test_the_periods_add_up_the_layers_days_from_the_first_period(self):
        rows = values("SIM_DAY_TABLE_ROWS")
        first = next(day for day, count in enumerate(rows) if count and count >= 1)
        daily = values("MAN_PIECE_SIM_DAY_SOIL_LOSS_RATE")
        periods = [value for value in values("MAN_PERIOD_SOIL_LOSS_RATE") if value is not None]
        self.assertGreater(len(periods), 12)
        self.assertAlmostEqual(sum(periods), sum(daily[first:]), delta=1e-6 * abs(sum(daily)))

    def test_operation_rows_add_up_the_segments_days_or_have_no_value_without_operation_names(self):
        sums = values("SEG_BY_OP_SOIL_LOSS_SUM")
        self.assertGreater(len(sums), 0)
        stored = [value for value in sums if value is not None]
        if not stored:
            names = [APP.GetAttrValue(PROFILE, "SEG_SIM_DAY_OP_NAMES", i)
                     for i in range(APP.GetAttrSize(PROFILE, "SEG_SIM_DAY_OP_NAMES"))]
            self.assertEqual([name for name in names if name], [], "no operation row without operation days")
            return
        # From the first operation day the rows run round the whole simulation once.
        daily = values("SEG_SIM_DAY_SOIL_LOSS")
        self.assertAlmostEqual(sum(stored), sum(daily), delta=1e-6 * abs(sum(daily)))

if __name__ == "__main__":
    unittest.main()
