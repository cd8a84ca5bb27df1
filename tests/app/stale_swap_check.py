"""An operation swapped into a management row through the function API before the first
calculation of a profile opened from a copy of the example database gives the results of the
same swap made after a first calculation, and a second run changes nothing. Each case runs in a
process of its own, on a copy of its own."""
import ctypes
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "python", "erovan2"))
from automation_support import library, prepare  # noqa: E402

PROFILE = b"profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
MANAGEMENT = b"managements\\Example data\\Corn, conventional tillage (example)"
CHISEL = b"operations\\Example data\\chisel plow, straight points (example)"
RESULTS = ((b"NET_C_FACTOR", b"U_NONE"), (b"SLOPE_SOIL_LOSS", b"U_TON_P_AC_YR"))


def api():
    P, S, I = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
    lib = ctypes.CDLL(library())
    for name, restype, argtypes in (
            ("OrvixInitArgs", P, [I, ctypes.POINTER(S)]), ("OrvixExit", I, [P]), ("OrvixGetLastError", S, [P]),
            ("OrvixGetFiles", P, [P]), ("OrvixGetDatabase", P, [P]), ("OrvixDatabaseOpen", I, [P, S]),
            ("OrvixFilesOpen", P, [P, S, I]), ("OrvixFileGetAttr", P, [P, S]), ("AttrSetStr", I, [P, S, I, I, S]),
            ("AttrGetStr", S, [P, I, I, S]), ("OrvixGetEngine", P, [P]), ("OrvixEngineFinishUpdates", I, [P]),
            ("OrvixFileGetAttrValueAux", S, [P, S, I, I, S])):
        getattr(lib, name).restype = restype
        getattr(lib, name).argtypes = argtypes
    return lib


def run_case(database, root, swap_first):
    """Prints the two results after the calculation, then after a second run."""
    lib = api()
    words = [b"check", b"/Automation", b"/DirRoot=" + root.encode()]
    core = lib.OrvixInitArgs(len(words), (ctypes.c_char_p * len(words))(*words))
    if not core:
        sys.exit("no core: %s" % lib.OrvixGetLastError(None))
    if lib.OrvixDatabaseOpen(lib.OrvixGetDatabase(core), database.encode()) != 1:
        sys.exit("no database: %s" % lib.OrvixGetLastError(core))
    files = lib.OrvixGetFiles(core)
    engine = lib.OrvixGetEngine(core)
    profile = lib.OrvixFilesOpen(files, PROFILE, 0)
    management = lib.OrvixFilesOpen(files, MANAGEMENT, 0)
    if not profile or not management:
        sys.exit("not opened: %s" % lib.OrvixGetLastError(core))
    if not swap_first:
        lib.OrvixEngineFinishUpdates(engine)
    operations = lib.OrvixFileGetAttr(management, b"OP_PTR")
    if b"disk" not in (lib.AttrGetStr(operations, 1, -2, b"") or b""):
        sys.exit("row 1 is not the tandem disk: %s" % lib.AttrGetStr(operations, 1, -2, b""))
    if lib.AttrSetStr(operations, CHISEL, 1, -2, b"") != 1:
        sys.exit("the swap was refused: %s" % lib.OrvixGetLastError(core))
    for _ in range(2):
        lib.OrvixEngineFinishUpdates(engine)
        print(" ".join(lib.OrvixFileGetAttrValueAux(profile, name, 0, 70, unit).decode() for name, unit in RESULTS))
    sys.stdout.flush()
    os._exit(0)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--case":
        run_case(sys.argv[2], sys.argv[3], sys.argv[4] == "before")
    top = prepare()
    results = {}
    for case in ("before", "after"):
        database = os.path.join(top, case + ".gdb")
        shutil.copy(os.path.join(os.environ["EROVAN2_BINARY_DIR"], "example", "example.gdb"), database)
        root = os.path.join(top, case + "-root")
        os.makedirs(root)
        done = subprocess.run([sys.executable, os.path.abspath(__file__), "--case", database, root, case],
                              capture_output=True, text=True)
        lines = done.stdout.split("\n")
        if done.returncode != 0 or len(lines) < 2:
            sys.exit("%s: %s %s" % (case, done.stdout, done.stderr[-2000:]))
        results[case] = [[float(value) for value in line.split()] for line in lines[:2]]
    failures = []
    before, after = results["before"], results["after"]
    for name, first, second, expected in (("NET_C_FACTOR", before[0][0], after[0][0], 0.231949),
                                          ("SLOPE_SOIL_LOSS", before[0][1], after[0][1], 21.758)):
        if abs(first - second) > 1e-9 * max(1.0, abs(second)):
            failures.append("%s: swapped before the first calculation %.9g, after it %.9g" % (name, first, second))
        if abs(first - expected) > 5e-5 * expected:
            failures.append("%s: %.9g, expected %g" % (name, first, expected))
    for case, runs in results.items():
        if runs[0] != runs[1]:
            failures.append("%s: the second run changed %s to %s" % (case, runs[0], runs[1]))
    if failures:
        sys.exit("\n".join(failures))
    print("ok")


if __name__ == "__main__":
    main()
