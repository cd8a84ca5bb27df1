#!/usr/bin/env python3
"""A client written with python's ctypes searches the database through the function API: one
process makes a database with three stored soils, a second starts on it, finds the soils, reads
each result's name, refuses to read past the last one, deletes one soil and closes the
database. The sqlite3 client then lists the same rows."""
import ctypes
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orvix_api_ctypes_check import reexec_with_sanitizers  # noqa: E402
from orvix_files_ctypes_check import isolate  # noqa: E402

P = ctypes.c_void_p
S = ctypes.c_char_p
I = ctypes.c_int
NAMES = [b"api clay", b"api loam", b"api sand"]


def load(library):
    lib = ctypes.CDLL(library)
    for name, restype, argtypes in (
            ("OrvixInit", P, [S]), ("OrvixExit", I, [P]), ("OrvixGetLastError", S, [P]),
            ("OrvixSetLastError", I, [P, S]),
            ("DbSysOpen", P, [P, S, I]), ("DbSysClose", None, [P]), ("DbSysAddType", I, [P, S, S]),
            ("DbSysNewNode", P, [P, S, S, I, S]), ("DbNodeRelease", I, [P]),
            ("OrvixGetDatabase", P, [P]), ("OrvixDatabaseGetReadOnly", I, [P]),
            ("OrvixDatabaseFindOpen", P, [P, S, I]), ("OrvixDatabaseFindCount", I, [P]),
            ("OrvixDatabaseFindInfo", S, [P, I, I]), ("OrvixDatabaseFindClose", None, [P]),
            ("OrvixDatabaseFileDelete", I, [P, S, I]), ("OrvixDatabaseClose", I, [P, S])):
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def seed(library, root):
    lib = load(library)
    core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'"')
    if not core:
        return 1
    db = lib.DbSysOpen(core, os.path.join(root, "quelm.gdb").encode(), 7)
    ok = bool(db) and lib.DbSysAddType(db, b"soils", b"SOIL") == 1
    for name in NAMES:
        node = lib.DbSysNewNode(db, b"soils", b"soils\\" + name, 0,
                                b"<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>") if ok else None
        ok = ok and bool(node)
        if node:
            lib.DbNodeRelease(node)
    lib.DbSysClose(db)
    lib.OrvixExit(core)
    return 0 if ok else 1


def sqlite_names(path):
    client = subprocess.run(["sqlite3", path, "SELECT name FROM soils WHERE name LIKE 'api %' ORDER BY name"],
                            capture_output=True, text=True)
    return client.returncode, [line.encode() for line in client.stdout.split("\n") if line]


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
        path = os.path.join(root, "quelm.gdb")

        lib = load(library)
        core = lib.OrvixInit(b'python "/DirRoot=' + root.encode() + b'"')
        check("start", core is not None, True)
        db = lib.OrvixGetDatabase(core)
        check("the start database is writable", lib.OrvixDatabaseGetReadOnly(db), 0)
        find = lib.OrvixDatabaseFindOpen(db, b"soils\\", 3)
        check("find made", find is not None, True)
        count = lib.OrvixDatabaseFindCount(find)
        found = sorted(name for name in (lib.OrvixDatabaseFindInfo(find, i, 1).split(b"\\")[-1] for i in range(count))
                       if name.startswith(b"api "))
        returncode, rows = sqlite_names(path)
        check("sqlite3 client lists the rows", returncode, 0)
        check("the find gives the rows the sqlite3 client lists", found, rows)
        check("the three soils", rows, NAMES)
        lib.OrvixSetLastError(core, b"before")
        check("past the last result", lib.OrvixDatabaseFindInfo(find, count, 1), None)
        check("the last error is left", lib.OrvixGetLastError(core), b"before")
        lib.OrvixDatabaseFindClose(find)
        check("a soil deleted", lib.OrvixDatabaseFileDelete(db, b"soils\\api loam", 0), 1)
        check("database closed", lib.OrvixDatabaseClose(db, b""), 1)
        check("no database: read-only", lib.OrvixDatabaseGetReadOnly(db), 1)
        check("exit", lib.OrvixExit(core), 1)
        check("the sqlite3 client no longer lists the deleted soil", sqlite_names(path)[1], [NAMES[0], NAMES[2]])

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
