"""The Python batch as a user runs it (python3 -m erovan2.batch, the package from the source
tree) on a copy of the example database: a database that does not exist or does not open fails
with exit 1 and its reason and leaves the output file as it was, and run() raises; a batch with a profile that is not
calculated fails with exit 1 yet writes its whole file, the row saying why; a good batch exits
0 with one row per profile (not the default object) that python's csv module reads, leaves no
temporary file beside its output and changes no record of the database (sqlite3 client)."""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.environ["EROVAN2_SOURCE_DIR"]
EXAMPLE = os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb")
CORN = "profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def batch(*args):
    env = dict(os.environ, PYTHONPATH=os.path.join(SOURCE, "python"),
               ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "detect_leaks=0"))
    env.pop("LD_PRELOAD", None)
    return subprocess.run([sys.executable, "-m", "erovan2.batch"] + list(args), capture_output=True, text=True, env=env)


def dump(database):
    """Every record of the database as the sqlite3 client reads it."""
    return subprocess.run(["sqlite3", database, ".dump"], capture_output=True, text=True, check=True).stdout


def rows_of(path):
    with open(path, newline="", encoding="utf-8") as text:
        return list(csv.DictReader(text))


def main():
    top = tempfile.mkdtemp(prefix="erovan2-batch-")
    try:
        for name in ("home", "tmp", "out"):
            os.makedirs(os.path.join(top, name))
        os.environ.update(HOME=os.path.join(top, "home"), TMPDIR=os.path.join(top, "tmp"),
                          XDG_DATA_HOME=os.path.join(top, "data"), XDG_CONFIG_HOME=os.path.join(top, "config"),
                          EROVAN2_REGISTRY=os.path.join(top, "registry"))
        run_checks(top)
    finally:
        shutil.rmtree(top, True)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


def run_checks(top):
    database = os.path.join(top, "x.gdb")
    shutil.copy(EXAMPLE, database)
    before = dump(database)
    out = os.path.join(top, "out")
    keep = os.path.join(out, "keep.csv")
    with open(keep, "w") as text:
        text.write("kept\n")

    garbage = os.path.join(top, "garbage.gdb")
    with open(garbage, "w") as text:
        text.write("not a database\n")
    for missing, reason in ((os.path.join(top, "nope.gdb"), "does not exist"), (os.path.join(top, "nope.txt"), "does not exist"),
                            (garbage, "cannot open the database " + garbage + ": ")):
        job = batch(missing, "-o", keep)
        check(job.returncode == 1 and "did not open" in job.stderr and reason in job.stderr,
              "%s: exit %d %s" % (missing, job.returncode, job.stderr))
        check(open(keep).read() == "kept\n", "%s: the output file changed" % missing)
    sys.path.insert(0, os.path.join(SOURCE, "python"))
    import erovan2.batch as module
    try:
        module.run(os.path.join(top, "nope.gdb"), None, open(os.devnull, "w"))
        check(False, "run() gave no error for a database that does not exist")
    except module.BatchError as error:
        check("nope.gdb" in str(error), "run()'s error: %s" % error)

    job = batch(database, "profiles\\no such", CORN, "-o", keep, "--units", "US")
    rows = rows_of(keep)
    check(job.returncode == 1 and "1 of 2 profile(s) not calculated" in job.stderr, "failed row: %d %s" % (job.returncode, job.stderr))
    check([r["calculated"] for r in rows] == ["no", "yes"] and "cannot open profiles\\no such" in rows[0]["pending"]
          and rows[1]["soil_loss_eroding_t_ac_yr"] == "22.43", "rows with a failure: %s" % rows)

    job = batch(database, "-o", keep)
    rows = rows_of(keep)
    stored = int(subprocess.run(["sqlite3", database, "SELECT count(*) FROM profiles WHERE name <> 'default'"],
                                capture_output=True, text=True, check=True).stdout)
    check(job.returncode == 0 and len(rows) == stored and all(r["calculated"] == "yes" for r in rows),
          "good batch: %d %s %s" % (job.returncode, job.stderr, [r["profile"] for r in rows]))
    check("profiles\\default" not in [r["profile"] for r in rows], "the default profile is in the batch")
    check(rows and "soil_loss_eroding_t_ha_yr" in rows[0], "SI columns by default: %s" % (rows[:1]))
    check(os.listdir(out) == ["keep.csv"], "files beside the output: %s" % os.listdir(out))
    check(dump(database) == before, "the batch changed the database")


if __name__ == "__main__":
    sys.exit(main())
