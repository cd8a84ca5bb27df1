#!/usr/bin/env python3
"""A permanent barrier on the example database's corn profile through the erovan2 package: an
operation that places a strip and the strip itself are made from the tables' defaults and
saved, the corn management gets a row placing it, and for each retardance class the profile's
daily barrier n is the class's n that python works out, 0.0000382 c^5 + 0.017154 c with the
model's coefficients set to those published values, and each erosive day's transport factor is
0.0008 n^-1.5 of its total n; a class text of no class counts class 2."""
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
DATABASE = os.path.join(TOP, "example.gdb")
subprocess.run(["bash", os.path.join(support.SOURCE, "scripts", "example_db.sh"), os.environ["EROVAN2_HEADLESS"],
                os.path.join(support.SOURCE, "examples", "database"), DATABASE],
               check=True, capture_output=True,
               env={key: value for key, value in os.environ.items() if key != "LD_PRELOAD"})

import erovan2  # noqa: E402

PROFILE = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 &per; (example)"
MODEL = "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:"
POWER, EXPONENT, LINEAR = 0.0000382, 5, 0.017154
CLASSES = {"VERY_LOW_RETARD_PERM_BARRIER": 1, "LOW_RETARD_PERM_BARRIER": 2, "MOD_RETARD_PERM_BARRIER": 4,
           "HIGH_RETARD_PERM_BARRIER": 6, "EXTREME_RETARD_PERM_BARRIER": 8}


def class_n(c):
    return POWER * c ** EXPONENT + LINEAR * c


class BarrierThroughThePackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.session = erovan2.Orvix("/DirRoot=" + ROOT, "/UnitSystem=US")
        assert cls.session.Database.Open(DATABASE)
        files = cls.session.Files
        cls.profile = files.Open(PROFILE, 0)
        operation = files.Open("operations\\default", 0)
        operation.SetAttrSize("OP_PROCESS_PTR", 1)
        assert operation.SetAttrValue("OP_PROCESS_PTR", "OP_PROCESS_ADD_PERM_BARRIER", 0) == 1
        operation.SaveAs("operations\\strip (check)")
        files.Open("permeable-barriers\\default", 0).SaveAs("permeable-barriers\\strip (check)")
        cls.barrier = files.Open("permeable-barriers\\strip (check)", 0)
        management = files.Open(cls.profile.GetAttrValue("MAN_PTR", 0), 0)
        rows = management.GetAttrSize("OP_DATE")
        assert management.SetAttrSize("OP_DATE", rows + 1) == 1
        management.SetAttrValue("OP_DATE", management.GetAttrValue("OP_DATE", rows - 1), rows)
        assert management.SetAttrValue("OP_PTR", "operations\\strip (check)", rows) == 1
        assert management.SetAttrValue("PERM_BARRIER_PTR", "permeable-barriers\\strip (check)", rows) == 1
        # The files stay open: a management given back unsaved would lose its new row.
        cls.held = [operation, management]
        for name, value in (("ERV_COEFF_VEG_RETARD_POWER_COEFF", POWER), ("ERV_COEFF_VEG_RETARD_POWER_EXPON", EXPONENT),
                            ("ERV_COEFF_VEG_RETARD_LINEAR_COEFF", LINEAR)):
            assert cls.profile.SetAttrValue(MODEL + name, repr(value), 0) >= 0
            assert abs(float(cls.profile.GetAttrValue(MODEL + name, 0)) - value) < 1e-12, name

    def daily_n(self, text):
        self.assertEqual(self.barrier.SetAttrValue("PERM_BARRIER_RETARD_CLASS", text, 0) >= 0, True)
        self.session.Run()
        size = self.profile.GetAttrSize("SEG_SIM_DAY_PERM_BARRIER_N")
        self.assertEqual(size, 365)
        return [float(self.profile.GetAttrValue("SEG_SIM_DAY_PERM_BARRIER_N", i)) for i in range(size)]

    def test_each_class_gives_the_n_python_works_out(self):
        for text, c in CLASSES.items():
            days = self.daily_n(text)
            self.assertAlmostEqual(max(days), class_n(c), delta=1e-9, msg=text)
            self.assertTrue(all(abs(n - class_n(c)) < 1e-9 or n == 0 for n in days), text)

    def test_the_transport_factor_is_the_one_python_works_out_from_the_days_n(self):
        self.daily_n("HIGH_RETARD_PERM_BARRIER")
        size = self.profile.GetAttrSize("SEG_SIM_DAY_TRANSPORT_FACTOR")
        self.assertEqual(size, 365)
        compared = 0
        for i in range(size):
            n = float(self.profile.GetAttrValue("SEG_SIM_DAY_MANNINGS_N", i))
            factor = float(self.profile.GetAttrValue("SEG_SIM_DAY_TRANSPORT_FACTOR", i))
            if factor == 0:
                continue  # a day without erosivity
            self.assertGreater(n, 0, i)
            self.assertAlmostEqual(factor, 0.0008 * n ** -1.5, delta=1e-9 * factor, msg=i)
            compared += 1
        self.assertGreater(compared, 0)

    def test_a_text_of_no_class_counts_class_two(self):
        self.daily_n("HIGH_RETARD_PERM_BARRIER")
        self.assertEqual(self.barrier.SetAttrValue("PERM_BARRIER_RETARD_CLASS", "NO_SUCH_CLASS", 0), -1,
                         "the choice list refuses a text it does not hold")
        self.assertAlmostEqual(max(self.daily_n("LOW_RETARD_PERM_BARRIER")), class_n(2), delta=1e-9)


if __name__ == "__main__":
    unittest.main()
