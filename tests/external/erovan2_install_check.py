#!/usr/bin/env python3
"""The erovan2 package as a user installs it: `cmake --install` into a prefix, `pip install
--no-build-isolation` of the installed package into a fresh venv with no network, then a
separate batch script run by the venv's python, with no library path given, sets the clay of
several stored soils; the sqlite3 client reads the saved values."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("EROVAN2_SOURCE_DIR", os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

CLAYS = {"north field": "12", "south field": "27", "creek bottom": "35.5"}


def builder_python():
    """An interpreter whose venv can build the package offline (setuptools with wheel)."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if os.path.exists(candidate) and subprocess.run(
                [candidate, "-c", "import setuptools, wheel, venv"], capture_output=True).returncode == 0:
            return candidate
    return None


class Install(unittest.TestCase):
    def test_installed_package_runs_a_batch(self):
        python = builder_python()
        self.assertIsNotNone(python, "no python with setuptools and wheel (scripts/setup.sh installs them)")
        with tempfile.TemporaryDirectory() as top:
            support.isolate(top)
            prefix = os.path.join(top, "prefix dir")
            run = subprocess.run(["cmake", "--install", os.environ["EROVAN2_BINARY_DIR"], "--prefix", prefix],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            package = os.path.join(prefix, "share", "erovan2", "python")
            with open(os.path.join(package, "erovan2", "libdir.txt")) as libdir:
                self.assertEqual(os.path.dirname(libdir.read().strip()), prefix)

            venv = os.path.join(top, "venv")
            subprocess.run([python, "-m", "venv", "--system-site-packages", venv], check=True)
            plain = {key: value for key, value in os.environ.items() if key != "LD_PRELOAD"}
            pip = subprocess.run([os.path.join(venv, "bin", "pip"), "install", "--no-build-isolation", "--no-index",
                                  "--no-cache-dir", package], capture_output=True, text=True, cwd=top, env=plain)
            self.assertEqual(pip.returncode, 0, pip.stdout + pip.stderr)

            root = os.path.join(top, "root")
            os.makedirs(root)
            database = os.path.join(top, "batch.gdb")
            support.seed(database, list(CLAYS) + ["untouched"])
            env = {key: value for key, value in os.environ.items()
                   if key not in ("EROVAN2_LIBORVIX", "PYTHONPATH", "LD_LIBRARY_PATH")}
            batch = subprocess.run([os.path.join(venv, "bin", "python"), os.path.join(HERE, "erovan2_batch_client.py"),
                                    root, database] + ["%s=%s" % pair for pair in CLAYS.items()],
                                   capture_output=True, text=True, cwd=top, env=env)
            self.assertEqual(batch.returncode, 0, batch.stdout + batch.stderr)
            self.assertIn("package " + os.path.join(venv, "lib"), batch.stdout)
            self.assertRegex(batch.stdout, r"library %s/lib[^/]*/liborvix\.so" % re.escape(prefix))
            self.assertIn("saved 3", batch.stdout)

            for name, clay in CLAYS.items():
                data = support.stored_data(database, "soils", name)
                self.assertIsNotNone(data, name)
                self.assertRegex(data, r"<Name>CLAY</Name>\s*<Data>%s<" % re.escape(clay), name)
            self.assertNotIn("<Name>CLAY</Name>", support.stored_data(database, "soils", "untouched"))


if __name__ == "__main__":
    support.reexec_with_sanitizers(support.library())
    unittest.main()
