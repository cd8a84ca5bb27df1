"""The batch rate: every profile of the example database calculated by the python batch
(`python3 -m erovan2.batch DB -o FILE.csv`) on one core, in profiles per minute per core.

    python3 bench/batch_rate.py [--build build/release] [--cpu 2] [--runs 3]

Builds the library and the example database of the build folder first (a Release tree:
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release), then runs the whole batch
--runs times pinned to --cpu with taskset, each on a fresh data root, and prints each run's
wall time, its rate, the median rate and the median of each profile's own seconds (the
batch's "seconds" column: opening and calculating the profile, without the start-up).
"""
import argparse
import csv
import os
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def build(folder):
    """The library and the example database of the build folder, brought up to date."""
    subprocess.run(["cmake", "--build", folder, "--target", "orvix", "example_database"], check=True,
                   stdout=subprocess.DEVNULL)


def run_batch(folder, cpu):
    """One batch over the example database: its wall seconds and CSV rows."""
    env = dict(os.environ, PYTHONPATH=os.path.join(TOP, "python"),
               EROVAN2_LIBORVIX=os.path.join(folder, "liborvix.so"))
    with tempfile.TemporaryDirectory(prefix="erovan2-batch-rate-") as scratch:
        env["EROVAN2_REGISTRY"] = os.path.join(scratch, "registry")
        env["TMPDIR"] = scratch
        out = os.path.join(scratch, "batch.csv")
        command = ["taskset", "-c", str(cpu), sys.executable, "-m", "erovan2.batch",
                   os.path.join(folder, "example", "example.gdb"), "-o", out, "--root", os.path.join(scratch, "root")]
        start = time.monotonic()
        subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
        seconds = time.monotonic() - start
        with open(out, newline="", encoding="utf-8") as table:
            return seconds, list(csv.DictReader(table))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build", "release"), help="the build folder")
    parser.add_argument("--cpu", type=int, default=2, help="the core the batch is pinned to")
    parser.add_argument("--runs", type=int, default=3, help="how many batches")
    args = parser.parse_args(argv)
    folder = os.path.abspath(args.build)
    build(folder)
    rates, per_profile = [], {}
    for k in range(args.runs):
        seconds, rows = run_batch(folder, args.cpu)
        rate = 60 * len(rows) / seconds
        rates.append(rate)
        for row in rows:
            per_profile.setdefault(row["profile"], []).append(float(row["seconds"]))
        print("run %d: %d profiles in %.3f s, %.1f profiles/min/core" % (k + 1, len(rows), seconds, rate))
    for name, times in per_profile.items():
        print("  %-80s %8.3f s" % (name, statistics.median(times)))
    print("median: %.1f profiles/min/core (aim 1000)" % statistics.median(rates))
    return 0


if __name__ == "__main__":
    sys.exit(main())
