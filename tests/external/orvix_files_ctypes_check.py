#!/usr/bin/env python3
"""A client written with python's ctypes drives liborvix headless through the function API
alone: one process makes a database with a stored soil, a second one starts on it (the start
database opens), opens the soil, types a clay content, lets the engine derive the texture
class and the nomograph's erodibility, writes the object XML, saves, closes and exits. The sqlite3 client then sees the
saved data, and xmllint accepts the object XML and the command log."""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvix_api_ctypes_check import isolate, reexec_with_sanitizers  # noqa: E402

P = ctypes.c_void_p
S = ctypes.c_char_p
I = ctypes.c_int


def load(library):
    lib = ctypes.CDLL(library)
    for name, restype, argtypes in (
            ("OrvixInit", P, [S]), ("OrvixExit", I, [P]), ("OrvixGetLastError", S, [P]),
            ("DbSysOpen", P, [P, S, I]), ("DbSysClose", None, [P]), ("DbSysAddType", I, [P, S, S]),
            ("DbSysNewNode", P, [P, S, S, I, S]), ("DbNodeRelease", I, [P]),
            ("OrvixGetFiles", P, [P]), ("OrvixGetEngine", P, [P]), ("OrvixEngineRun", I, [P]),
            ("OrvixFilesOpen", P, [P, S, I]), ("OrvixFilesGetCount", I, [P]),
            ("OrvixFileSetAttrValue", I, [P, S, S, I]), ("OrvixFileGetAttrValueAux", S, [P, S, I, I, S]),
            ("OrvixFileSaveAsEx", I, [P, S, I]), ("OrvixFileSave", I, [P]), ("OrvixFileClose", I, [P]),
            ("OrvixFileIsValid", I, [P])):
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def seed(library, root):
    """The first process: a database file with one stored soil."""
    lib = load(library)
    core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'"')
    if not core:
        print("seed: no core:", lib.OrvixGetLastError(None))
        return 1
    db = lib.DbSysOpen(core, os.path.join(root, "quelm.gdb").encode(), 7)
    ok = bool(db) and lib.DbSysAddType(db, b"soils", b"SOIL") == 1
    node = lib.DbSysNewNode(db, b"soils", b"soils\\api soil", 0,
                            b"<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>") if ok else None
    if node:
        lib.DbNodeRelease(node)
    lib.DbSysClose(db)
    lib.OrvixExit(core)
    return 0 if node else 1


def main():
    library = os.environ.get("EROVAN2_LIBORVIX")
    if not library:
        print("EROVAN2_LIBORVIX is not set")
        return 1
    reexec_with_sanitizers(library)
    if len(sys.argv) == 3 and sys.argv[1] == "--seed":
        return seed(library, sys.argv[2])
    failures = []
    checks = []

    def check(what, got, expected):
        checks.append(what)
        if got != expected:
            failures.append("%s: got %r, expected %r" % (what, got, expected))

    with tempfile.TemporaryDirectory() as top:
        isolate(top)
        root = os.path.join(top, "root")
        os.makedirs(root)
        seeded = subprocess.run([sys.executable, os.path.abspath(__file__), "--seed", root])
        check("database made by a first process", seeded.returncode, 0)

        lib = load(library)
        core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'" /UnitSystem=US')
        check("start", core is not None, True)
        files = lib.OrvixGetFiles(core)
        soil = lib.OrvixFilesOpen(files, b"soils\\api soil", 0)
        check("stored soil opened from the start database", soil is not None, True)
        open_with_soil = lib.OrvixFilesGetCount(files)
        check("the soil is open", open_with_soil >= 1, True)
        before = lib.OrvixFileGetAttrValueAux(soil, b"ERODIBILITY", 0, -2, b"U_ENGLISH_EROD")
        check("option typed", lib.OrvixFileSetAttrValue(soil, b"ERODIBILITY_OPTION_PTR",
                                                        b"ERODIBILITY_OPTION_STD_NOMOGRAPH", 0), 1)
        check("clay typed", lib.OrvixFileSetAttrValue(soil, b"CLAY", b"28", 0), 1)
        lib.OrvixFileSetAttrValue(soil, b"SOIL_NOTE", b"it's \"quoted\" <b>&amp;</b>", 0)
        check("engine idle", lib.OrvixEngineRun(lib.OrvixGetEngine(core)), 1)
        k = lib.OrvixFileGetAttrValueAux(soil, b"ERODIBILITY", 0, -2, b"U_ENGLISH_EROD")
        texture = lib.OrvixFileGetAttrValueAux(soil, b"TEXTURE_NAME", 0, -2, b"")
        check("the clay gives its texture class", texture, b"TEXTURE_CLAY_LOAM")
        check("the nomograph derives a new erodibility",
              k is not None and before is not None and 0 < float(k) < 1 and abs(float(k) - float(before)) > 1e-3, True)
        exported = os.path.join(top, "soil.xml")
        check("object XML written", lib.OrvixFileSaveAsEx(soil, b"#XML:" + exported.encode(), 0), 1)
        check("saved", lib.OrvixFileSave(soil), 1)
        check("closed", lib.OrvixFileClose(soil), 1)
        check("handle given back", lib.OrvixFileIsValid(soil), 0)
        check("the soil no longer open", lib.OrvixFilesGetCount(files), open_with_soil - 1)
        check("exit", lib.OrvixExit(core), 1)

        client = subprocess.run(["sqlite3", os.path.join(root, "quelm.gdb"),
                                 "SELECT data FROM soils WHERE name = 'api soil'"], capture_output=True, text=True)
        check("sqlite3 client reads the saved soil", client.returncode, 0)
        check("the typed clay is stored", bool(re.search(r"<Name>CLAY</Name>\s*<Data>28", client.stdout)), True)
        if shutil.which("xmllint"):
            check("xmllint accepts the object XML",
                  subprocess.run(["xmllint", "--noout", exported], capture_output=True).returncode, 0)
            log = os.path.join(os.environ["TMPDIR"], "erovan2-%d" % os.getuid(), "commands.xml")
            check("xmllint accepts the command log",
                  subprocess.run(["xmllint", "--noout", log], capture_output=True).returncode, 0)

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
