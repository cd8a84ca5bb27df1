"""Batch calculation of profiles: every profile of a database (or the ones named) calculated by
the headless program's main job and written as one CSV row each, in the columns of
`erovan2-headless --format csv` (the soil loss of the eroding portion, the deposition, the
sediment delivery and the factors R, K, LS, C and P, in the unit system of the switches: SI
unless "/UnitSystem=US"). A value the calculation does not give is an empty cell with its
reason in the "pending" column; a profile that was not calculated says so in "calculated"
and "pending". The output file is written to a temporary file beside it and renamed over it
at the end, so a failed batch leaves it as it was. On a terminal a progress bar shows once a
batch has run for more than two seconds. Exit status 0 when every profile was calculated, 1
otherwise or when the database does not open.

    python3 -m erovan2.batch DATABASE [PROFILE ...] [--output FILE] [--root FOLDER] [--units US|SI]
"""
import argparse
import csv
import io
import os
import shutil
import subprocess
import sys
import tempfile
import time

from . import _lib

PROGRAM = "erovan2-headless"


class BatchError(RuntimeError):
    """The batch could not run: the database did not open, or the headless program failed."""


def headless_program():
    """The headless program: EROVAN2_HEADLESS, else beside the library the package loads (a
    build folder holds both; an install has it in the prefix's bin), else on the PATH."""
    if os.environ.get("EROVAN2_HEADLESS"):
        return os.environ["EROVAN2_HEADLESS"]
    for place in _lib.candidates():
        folder = os.path.dirname(os.path.abspath(place)) if os.path.sep in place else None
        if not folder:
            continue
        for candidate in (os.path.join(folder, PROGRAM), os.path.join(folder, "..", "bin", PROGRAM)):
            if os.access(candidate, os.X_OK):
                return os.path.normpath(candidate)
    found = shutil.which(PROGRAM)
    if not found:
        raise BatchError("the program %s was not found (set EROVAN2_HEADLESS)" % PROGRAM)
    return found


def _headless(args, switches):
    """Runs the headless program with the switches and the job's arguments; its process."""
    command = [headless_program()] + list(switches) + list(args)
    return subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, encoding="utf-8",
                            errors="surrogateescape")


def _failure(stderr):
    """The reason a headless run gives on its standard error: its "cannot open" lines when it
    has them, else every line but the run's first and closing ones."""
    lines = [line for line in stderr.splitlines() if line and not line.startswith(("Erovan2 headless run", "run "))]
    start = next((i for i, line in enumerate(lines) if line.startswith("cannot open")), None)
    if start is not None:
        lines = [lines[start]] + [line for line in lines[start + 1:] if not line.startswith("message: ")]
    return " ".join(lines) or "the headless program failed"


def calculate(database, names=None, switches=()):
    """Calculates the profiles named (every profile of the database when none are): the CSV
    header and then each row (a dict of the header's columns) as it is calculated. Raises
    BatchError when the database does not open or the program gives no report."""
    if not os.path.exists(database):
        raise BatchError("the database %s does not exist" % database)
    args = ["--database", database, "--format", "csv"]
    args += ["--profile=" + name for name in names] if names else ["--all"]
    process = _headless(args, switches)
    reader = csv.reader(process.stdout)
    header = next(reader, None)
    if header is None:
        err = process.stderr.read()
        process.wait()
        raise BatchError(_failure(err))
    yield header
    for values in reader:
        yield dict(zip(header, values))
    err = process.stderr.read()
    if process.wait() not in (0, 1):
        raise BatchError(_failure(err))


class Progress:
    """A progress bar on a terminal stream, shown once the batch has run for `after` seconds; a
    count alone while the total is not known (0)."""

    def __init__(self, total, stream=None, after=2.0):
        self.total, self.done = total, 0
        self.stream = stream if stream is not None else sys.stderr
        self.shown = False
        self.start, self.after = time.monotonic(), after

    def step(self):
        """One more profile done."""
        self.done += 1
        if not self.stream.isatty() or time.monotonic() - self.start < self.after:
            return
        if not self.total:
            self.stream.write("\r%d profiles" % self.done)
            self.stream.flush()
            self.shown = True
            return
        width = 30
        filled = width * self.done // max(self.total, 1)
        self.stream.write("\r[%s%s] %d/%d profiles" % ("#" * filled, " " * (width - filled), self.done, self.total))
        self.stream.flush()
        self.shown = True

    def close(self):
        """Ends the bar's line, if it was shown."""
        if self.shown:
            self.stream.write("\n")
            self.stream.flush()


def run(database, names=None, out=None, switches=(), progress_stream=None):
    """Calculates the profiles named (all of the database but its default object when none
    are) and writes their CSV rows, after a header, to out (standard output by default). The
    number of rows written and the number of profiles not calculated. Raises BatchError when
    the database does not open."""
    names = list(names or [])
    rows = calculate(database, names, switches)
    header = next(rows)
    writer = csv.writer(out if out is not None else sys.stdout, lineterminator="\n")
    writer.writerow(header)
    bar = Progress(len(names), progress_stream)
    written = failed = 0
    for row in rows:
        writer.writerow([row.get(column, "") for column in header])
        written += 1
        failed += row.get("calculated") != "yes"
        bar.step()
    bar.close()
    return written, failed


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m erovan2.batch", description=__doc__.split("\n\n")[0])
    parser.add_argument("database", help="the object database (.gdb)")
    parser.add_argument("profiles", nargs="*", help="profiles to calculate (default: every profile)")
    parser.add_argument("--output", "-o", help="the CSV file (default: standard output)")
    parser.add_argument("--root", help="the data root of the core (/DirRoot=)")
    parser.add_argument("--units", choices=("SI", "US"), help="the unit system of the report (default SI)")
    args = parser.parse_args(argv)
    switches = (["/DirRoot=" + args.root] if args.root else []) + (["/UnitSystem=" + args.units] if args.units else [])
    database = os.path.abspath(args.database)
    try:
        if not args.output:
            written, failed = run(database, args.profiles, sys.stdout, switches)
        else:
            target = os.path.abspath(args.output)
            handle, temporary = tempfile.mkstemp(prefix="." + os.path.basename(target) + ".", dir=os.path.dirname(target))
            try:
                with os.fdopen(handle, "w", newline="", encoding="utf-8") as out:
                    written, failed = run(database, args.profiles, out, switches)
                os.replace(temporary, target)
            finally:
                if os.path.exists(temporary):
                    os.unlink(temporary)
    except BatchError as error:
        print("the database did not open or the batch failed: %s" % error, file=sys.stderr)
        return 1
    if failed:
        print("%d of %d profile(s) not calculated (see the pending column)" % (failed, written), file=sys.stderr)
    return 1 if failed or not written else 0


if __name__ == "__main__":
    sys.exit(main())
