"""A profile of a copy of the example database switched to the cell approach shows its cells'
soil loss (never the value it had by segments, and within 2 % of it) on the run and on a second
run, while another profile opened with it still calculates."""
import ctypes
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python", "erovan2"))
from automation_support import prepare  # noqa: E402
from stale_swap_check import api  # noqa: E402

FAILING = b"profiles\\Example data\\Corn, sandy loam over clay, 250 ft (example)"
OTHER = b"profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"


def main():
    top = prepare()
    database = os.path.join(top, "example.gdb")
    shutil.copy(os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb"), database)
    root = os.path.join(top, "root")
    os.makedirs(root)
    lib = api()
    words = [b"check", b"/Automation", b"/DirRoot=" + root.encode()]
    core = lib.OrvixInitArgs(len(words), (ctypes.c_char_p * len(words))(*words))
    if not core or lib.OrvixDatabaseOpen(lib.OrvixGetDatabase(core), database.encode()) != 1:
        sys.exit("no core or database")
    files, engine = lib.OrvixGetFiles(core), lib.OrvixGetEngine(core)
    failing = lib.OrvixFilesOpen(files, FAILING, 0)
    lib.OrvixEngineFinishUpdates(engine)

    def loss(profile):
        return lib.OrvixFileGetAttrValueAux(profile, b"SLOPE_SOIL_LOSS", 0, 70, b"U_TON_P_AC_YR").decode()

    failures = []
    before = loss(failing)
    if not before or float(before) <= 0:
        failures.append("before the switch: %r" % before)
    if lib.AttrSetStr(lib.OrvixFileGetAttr(failing, b"SLOPE_APPROACH"), b"SLOPE_APPROACH_BY_CELL", 0, -2, b"") != 1:
        failures.append("the switch was refused")
    other = lib.OrvixFilesOpen(files, OTHER, 0)
    for run in range(2):
        lib.OrvixEngineFinishUpdates(engine)
        now = loss(failing)
        if now in ("", "NaN") or now == before or abs(float(now) - float(before)) > 0.02 * float(before):
            failures.append("run %d: the switched profile shows %r (by segments: %s)" % (run, now, before))
        if not loss(other) or float(loss(other)) <= 0:
            failures.append("run %d: the other profile shows %r" % (run, loss(other)))
    sys.stdout.flush()
    if failures:
        print("\n".join(failures))
        os._exit(1)
    print("ok")
    os._exit(0)


if __name__ == "__main__":
    main()
