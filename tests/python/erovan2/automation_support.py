"""What the automation package's checks share: the sanitizer runtimes of the built library, the
package from the source tree, a private data root and registry per process, databases of
stored soils made by a separate process, and the sqlite3 client's view of a database."""
import atexit
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("EROVAN2_SOURCE_DIR", os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "external"))
from orvix_api_ctypes_check import reexec_with_sanitizers  # noqa: E402
from orvix_files_ctypes_check import isolate  # noqa: E402,F401

SOIL_XML = b"<Obj><Type>SOIL</Type><Science>20231213</Science></Obj>"


def library():
    path = os.environ.get("EROVAN2_LIBORVIX")
    if not path:
        sys.exit("EROVAN2_LIBORVIX is not set")
    return path


def prepare():
    """Runs the process under the library's sanitizers, isolates it in a temporary folder
    (removed after the core closes) and makes the source tree's package importable; the
    folder."""
    reexec_with_sanitizers(library())
    top = tempfile.mkdtemp(prefix="erovan2-check-")
    atexit.register(shutil.rmtree, top, True)  # runs after the core's own exit handler
    isolate(top)
    sys.path.insert(0, os.path.join(SOURCE, "python"))
    return top


def seed(path, names):
    """A database file at path with one stored soil per name ("soils\\name"), made by another
    process."""
    subprocess.run([sys.executable, os.path.abspath(__file__), "--seed", path] + names, check=True)


def _seed(path, names):
    P, S, I = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
    lib = ctypes.CDLL(library())
    for name, restype, argtypes in (("OrvixInit", P, [S]), ("OrvixExit", I, [P]), ("DbSysOpen", P, [P, S, I]),
                                    ("DbSysClose", None, [P]), ("DbSysAddType", I, [P, S, S]),
                                    ("DbSysNewNode", P, [P, S, S, I, S]), ("DbNodeRelease", I, [P])):
        getattr(lib, name).restype = restype
        getattr(lib, name).argtypes = argtypes
    top = tempfile.mkdtemp(prefix="erovan2-seed-")
    try:
        isolate(top)
        os.makedirs(os.path.join(top, "root"))
        core = lib.OrvixInit(b'seed "/DirRoot=' + os.path.join(top, "root").encode() + b'"')
        db = lib.DbSysOpen(core, path.encode(), 7)
        if not db or lib.DbSysAddType(db, b"soils", b"SOIL") != 1:
            return 1
        for name in names:
            node = lib.DbSysNewNode(db, b"soils", ("soils\\" + name).encode(), 0, SOIL_XML)
            if not node:
                return 1
            lib.DbNodeRelease(node)
        lib.DbSysClose(db)
        lib.OrvixExit(core)
        return 0
    finally:
        shutil.rmtree(top, True)


def stored_data(path, table, name):
    """The data column of a stored object as the sqlite3 client reads it; None when there is
    no such row."""
    out = subprocess.run(["sqlite3", path, "SELECT data FROM %s WHERE name = '%s'" % (table, name.replace("'", "''"))],
                         capture_output=True, check=True).stdout
    return out.decode("utf-8", "surrogateescape") if out else None


if __name__ == "__main__" and len(sys.argv) >= 3 and sys.argv[1] == "--seed":
    reexec_with_sanitizers(library())
    sys.exit(_seed(sys.argv[2], sys.argv[3:]))
