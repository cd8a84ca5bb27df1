#!/usr/bin/env python3
"""A client of liborvix that ends without OrvixExit while files are open (a stored profile,
its soil and climate through their pointers) closes cleanly: exit status 0, no signal, and the
database file still opens in the sqlite3 client with every profile in it. Each client runs in
a process of its own on a copy of the example database."""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from orvix_api_ctypes_check import isolate, sanitizer_preload

CLIENT = r'''
import ctypes, sys
P, S, I = ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int
lib = ctypes.CDLL(sys.argv[1])
for name, restype, argtypes in (("OrvixInit", P, [S]), ("OrvixGetFiles", P, [P]), ("OrvixGetLastError", S, [P]),
                                ("OrvixGetDatabase", P, [P]), ("OrvixDatabaseOpen", I, [P, S]),
                                ("OrvixFilesOpen", P, [P, S, I]), ("OrvixFilesGetCount", I, [P]),
                                ("OrvixFileSetAttrValue", I, [P, S, S, I])):
    getattr(lib, name).restype = restype
    getattr(lib, name).argtypes = argtypes
core = lib.OrvixInit(b'python "/DirRoot=' + sys.argv[2].encode() + b'"')
assert core, lib.OrvixGetLastError(None)
assert lib.OrvixDatabaseOpen(lib.OrvixGetDatabase(core), sys.argv[3].encode()) == 1, lib.OrvixGetLastError(core)
name = b"profiles\\Example data\\Corn, silt loam, 150 ft at 6 % (example)"
files = lib.OrvixGetFiles(core)
profile = lib.OrvixFilesOpen(files, name, 0)
assert profile, lib.OrvixGetLastError(core)
if sys.argv[4] == "edited":
    lib.OrvixFileSetAttrValue(profile, b"TOPO_STEEP", b"7", 0)
print("open files:", lib.OrvixFilesGetCount(files))
sys.stdout.flush()
'''


def main():
    library = os.environ.get("EROVAN2_LIBORVIX")
    example = os.path.join(os.environ.get("EROVAN2_BINARY_DIR", ""), "example", "example.gdb")
    if not library or not os.path.exists(example):
        sys.exit("EROVAN2_LIBORVIX or the example database is missing")
    failures = 0
    for mode in ("read", "edited"):
        with tempfile.TemporaryDirectory() as top:
            env = dict(os.environ)
            # A sanitizer build's runtimes come first in the client, as in every ctypes check.
            runtimes = sanitizer_preload(library)
            if runtimes:
                env.update(LD_PRELOAD=":".join(runtimes), ASAN_OPTIONS="detect_leaks=0:abort_on_error=0")
            isolate(top, env)
            root = os.path.join(top, "root")
            os.makedirs(root)
            database = os.path.join(top, "copy.gdb")
            shutil.copy(example, database)
            with sqlite3.connect(database) as before:
                profiles = before.execute("SELECT count(*) FROM profiles").fetchone()[0]
            run = subprocess.run([sys.executable, "-c", CLIENT, library, root, database, mode], env=env,
                                 capture_output=True, text=True, timeout=300)
            problems = []
            if run.returncode != 0:
                problems.append("exit status %d" % run.returncode)
            if "open files:" not in run.stdout:
                problems.append("the client did not reach its end")
            with sqlite3.connect(database) as after:
                if after.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
                    problems.append("the database is damaged")
                if after.execute("SELECT count(*) FROM profiles").fetchone()[0] != profiles:
                    problems.append("profiles were lost")
            if problems:
                failures += 1
                print("%s: %s\n%s%s" % (mode, "; ".join(problems), run.stdout, run.stderr[-3000:]))
            else:
                print("%s: clean exit without OrvixExit (%s)" % (mode, run.stdout.strip()))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
