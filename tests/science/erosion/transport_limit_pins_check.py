#!/usr/bin/env python3
"""Transport limitation changes the make-up of what leaves an eroding slope, never its mass: on
the example database (built from its object tables by the headless program, read through the
erovan2 package), the corn and the hay profiles deliver what they detach, and their enrichment
ratios are pinned so that a later change is deliberate."""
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

# profile: (SLOPE_DELIVERY and SLOPE_DETACH in t/ac/yr, SLOPE_ENRICHMENT in percent)
PINNED = {
    "Corn, silt loam, 150 ft at 6 &per; (example)": (22.430, 110.23),
    "Bromegrass hay, silty clay loam, 200 ft at 10 &per; (example)": (2.187, 100.0),
}


class TransportLimitation(unittest.TestCase):
    def test_the_example_profiles_deliver_what_they_detach(self):
        for name, (delivery, enrichment) in PINNED.items():
            profile = "profiles\\Example data\\" + name
            values = {p: float(APP.GetAttrValue(profile, p, 0))
                      for p in ("SLOPE_DELIVERY", "SLOPE_DETACH", "SLOPE_SOIL_LOSS", "SLOPE_ENRICHMENT")}
            self.assertAlmostEqual(values["SLOPE_DELIVERY"], delivery, delta=0.005, msg=name)
            self.assertAlmostEqual(values["SLOPE_DETACH"], values["SLOPE_DELIVERY"],
                                   delta=1e-9 * delivery, msg=name)
            self.assertAlmostEqual(values["SLOPE_SOIL_LOSS"], values["SLOPE_DELIVERY"],
                                   delta=1e-9 * delivery, msg=name)
            self.assertAlmostEqual(values["SLOPE_ENRICHMENT"], enrichment, delta=0.05, msg=name)


if __name__ == "__main__":
    unittest.main()
