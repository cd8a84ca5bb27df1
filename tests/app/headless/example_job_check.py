"""The main job and the batch over the example database: the batch writes one row per profile
of the database (not its default object) that python's csv module reads back, in the columns
of the headless program's CSV; the headless table for one profile shows the batch's values
(R also from the climate's normals by the published relation)."""
import csv
import io
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "python", "erovan2"))
from automation_support import SOURCE, prepare  # noqa: E402

PROFILE = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
LABELS = {"soil_loss_eroding_t_ac_yr": ("soil loss of the eroding portion", "t/ac/yr"),
          "sediment_delivery_t_ac_yr": ("sediment delivery", "t/ac/yr"),
          "r_us": ("R (erosivity)", "hundreds of ft tonf in/(ac h yr)"),
          "ls": ("LS (length-steepness)", ""), "c": ("C (cover-management)", "")}
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def headless(*args):
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return subprocess.run([os.environ["EROVAN2_HEADLESS"]] + list(args), capture_output=True, text=True, env=env)


def renard_freimund_r(climate_table):
    """The R of a climate table from its monthly precipitation (inches), in US units."""
    line = next(l for l in open(climate_table) if l.startswith("PRECIP "))
    p = sum(float(x) for x in line.split()[2:]) * 25.4
    r = 0.0483 * p ** 1.61 if p <= 850 else 587.8 - 1.219 * p + 0.004105 * p * p
    return r / 17.02


def expected_lines(row):
    """The headless table's lines of some of a batch row's values."""
    lines = []
    for column, (label, unit) in LABELS.items():
        shown = (row[column] + " " + unit).rstrip()
        if column in row["provisional"]:
            shown += " (provisional)"
        lines.append("  %-34s %s" % (label, shown))
    return lines


def main():
    top = prepare()
    # The runtimes are in this process; the headless programs the batch starts bring their own.
    os.environ.pop("LD_PRELOAD", None)
    import erovan2.batch as batch
    database = os.path.join(top, "example.gdb")
    shutil.copy(os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb"), database)
    root = os.path.join(top, "root")
    os.makedirs(root)

    out = io.StringIO()
    written, failed = batch.run(database, None, out, ["/DirRoot=" + root, "/UnitSystem=US"])
    stored = int(subprocess.run(["sqlite3", database, "SELECT count(*) FROM profiles WHERE name <> 'default'"],
                                capture_output=True, text=True, check=True).stdout)
    rows = list(csv.DictReader(io.StringIO(out.getvalue())))
    check(written == stored == len(rows) and failed == 0,
          "batch: %d written, %d failed, %d rows, %d stored profiles" % (written, failed, len(rows), stored))
    examples = [r for r in rows if "\\Example data\\" in r["profile"]]
    tables = os.path.join(SOURCE, "examples", "database")
    profiles = [f for f in os.listdir(tables) if "\ntype SLOPE\n" in open(os.path.join(tables, f)).read()]
    check(len(examples) == len(profiles) > 0 and all(not r["messages"] for r in examples),
          "batch: example rows %d, messages %s" % (len(examples), [r["messages"] for r in examples if r["messages"]]))

    job = headless("/DirRoot=" + root, "/UnitSystem=US", "--database", database, "--profile", PROFILE)
    check(job.returncode == 0, "headless exit %d: %s" % (job.returncode, job.stderr))
    got = job.stdout.splitlines()
    row = next((r for r in rows if r["profile"] == PROFILE), None)
    check(row is not None, "batch has no row for " + PROFILE)
    if row is not None:
        want = expected_lines(row)
        check(all(line in got for line in want), "headless table:\n%s\nexpected lines:\n%s" % ("\n".join(got), "\n".join(want)))
        r = renard_freimund_r(os.path.join(tables, "climate-columbia-mo.txt"))
        check(row["r_us"] and abs(float(row["r_us"]) - round(r)) < 0.5, "R %s, the relation gives %.1f" % (row["r_us"], r))
    check(re.match(r"  time taken +\d+\.\d{3} s$", next((l for l in got if "time taken" in l), "")),
          "no time taken line")
    check(got and got[-1].startswith("run succeeded;"), "last line: %s" % (got[-1] if got else ""))

    as_csv = headless("/DirRoot=" + root, "/UnitSystem=US", "--database", database, "--profile", PROFILE, "--format", "csv")
    header = as_csv.stdout.splitlines()[0] if as_csv.stdout else ""
    check(rows and header.split(",") == list(rows[0].keys()), "headless CSV header %r" % header)
    check("run succeeded;" in as_csv.stderr, "the CSV run's closing line is not on standard error")

    # The progress bar: drawn on a terminal once the batch has run long enough, never elsewhere.
    class Terminal(io.StringIO):
        def isatty(self):
            return True
    for stream, after, drawn in ((Terminal(), 0.0, True), (Terminal(), 3600.0, False), (io.StringIO(), 0.0, False)):
        bar = batch.Progress(2, stream, after)
        bar.step()
        bar.step()
        bar.close()
        text = stream.getvalue()
        check(("2/2 profiles" in text and text.endswith("\n")) == drawn and (drawn or not text),
              "progress bar (after %g s, terminal %s): %r" % (after, stream.isatty(), text))

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
