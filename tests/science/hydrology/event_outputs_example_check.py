#!/usr/bin/env python3
"""The runoff events of the example database's corn profile (built from its object tables by
the headless program, read and edited through the erovan2 package): no value under the normal
model; under the storm sequence the concentration of every event agrees with python's own
unit arithmetic, the months add the events that python's calendar puts in them, the spread
days add back to the events and the slope's yearly event runoff is its flow path's discharge
per year and foot of slope."""
import datetime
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
CHOICE = "#RD:SINGLE_STORM_EROSIVITY_PTR:SINGLE_STORM_MODEL_CHOICE"


def texts(name):
    return [APP.GetAttrValue(PROFILE, name, i) for i in range(APP.GetAttrSize(PROFILE, name))]


def values(name):
    """Every value of the profile's parameter as a number, None for no value."""
    return [float(text) if text not in ("", None, "NaN") else None for text in texts(name)]


def date(text):
    """A date as the model writes it, month/day/two-digit year of this century."""
    month, day, year = (int(part) for part in text.split("/"))
    return datetime.date(2000 + year, month, day)


class ExampleEvents(unittest.TestCase):
    def test_1_the_normal_model_has_no_event_values(self):
        self.assertEqual(APP.GetAttrValue(PROFILE, CHOICE, 0), "SINGLE_STORM_MODEL_CHOICE_NORMAL")
        for name in ("SEG_EVENT_ADJUST_DISCHARGE", "SEG_RUNOFF_EVENT_SED_CONC", "SLOPE_RUNOFF_EVENT_OP_DEPTH",
                     "SLOPE_EVENT_RUNOFF", "SEG_YEARLY_EVENT_DISCHARGE"):
            self.assertEqual(values(name), [None], name)

    def test_2_the_storm_sequences_events(self):
        self.assertEqual(APP.SetAttrValue(PROFILE, CHOICE, "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE", 0), 1)
        dates = [date(text) for text in texts("SLOPE_RUNOFF_EVENT_DATE")]
        self.assertGreater(len(dates), 5)
        net = values("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH")  # mm
        delivery = values("SEG_RUNOFF_EVENT_DEL_RATE")  # Mg/ha
        conc = values("SEG_RUNOFF_EVENT_SED_CONC")  # ppm
        for e, (m, r, c) in enumerate(zip(net, delivery, conc)):
            # r Mg/ha is r * 1000 kg over 10000 m2; m mm of water is m litres on each m2.
            mg_per_litre = r * 1000 * 1e6 / 10000 / m if m >= 0.5 else 0
            self.assertAlmostEqual(c, mg_per_litre, delta=1e-6 * max(1, mg_per_litre), msg=e)

        months = texts("MONTHLY_DATES")
        starts = [date(label.split(" -- ")[0]) for label in months]
        runoff = values("SEG_EVENT_ADJUST_RUNOFF_DEPTH")
        want_runoff, want_sed = [0.0] * len(months), [0.0] * len(months)
        for when, q, r in zip(dates, runoff, delivery):
            month = max(m for m, start in enumerate(starts) if start <= when)
            want_runoff[month] += q
            want_sed[month] += r
        self.assertIn(0.0, want_runoff, "a month without an event")
        for got, want in ((values("SEG_MONTHLY_EVENT_RUNOFF"), want_runoff), (values("SEG_MONTHLY_EVENT_SED_DEL"), want_sed)):
            self.assertEqual(len(got), len(want))
            for g, w in zip(got, want):
                self.assertAlmostEqual(g, w, delta=1e-9 * max(1, w))

        spread = values("SEG_SIM_DAY_SPREAD_EVENT_RUNOFF_DEPTH")
        self.assertEqual(len(spread), 365)
        self.assertAlmostEqual(sum(spread), sum(runoff), delta=1e-9 * sum(runoff))
        self.assertAlmostEqual(sum(values("SEG_SIM_DAY_SPREAD_EVENT_SED_DEL")), sum(delivery), delta=1e-9 * sum(delivery))

        years = round(len(spread) / 365)
        per_year = sum(values("FLOW_PATH_STORM_EVENT_DISCHARGE")) * 12 / (years * values("SLOPE_HORIZ")[0])
        self.assertAlmostEqual(values("SLOPE_EVENT_RUNOFF")[0], per_year, delta=1e-9 * per_year)
        self.assertAlmostEqual(values("SEG_YEARLY_EVENT_DISCHARGE")[0], sum(values("SEG_EVENT_ADJUST_DISCHARGE")), delta=1e-6)

        # The profile's tillage comes before its first storm.
        flags = texts("SLOPE_RUNOFF_EVENT_TILL_SINCE_LAST")
        self.assertEqual(flags[0], "Yes")
        self.assertGreater(values("SLOPE_RUNOFF_EVENT_OP_DEPTH")[0], 0)


if __name__ == "__main__":
    unittest.main()
