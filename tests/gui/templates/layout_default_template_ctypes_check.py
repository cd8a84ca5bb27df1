#!/usr/bin/env python3
"""A client written with python's ctypes loads liborvix with no window, saves the built-in
template right after the start through OrvixTemplateSave, and finds in it the default layouts:
xmllint accepts the file, and xml.etree finds the folders of CLIMATE in their order, the grid of
COEFFICIENTS, the empty GENERAL of a type without contents and no folders for a type outside
the layouts."""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "external"))
import ctypes  # noqa: E402
from orvix_api_ctypes_check import isolate, load, reexec_with_sanitizers  # noqa: E402


def main():
    library = os.environ.get("EROVAN2_LIBORVIX")
    if not library:
        print("EROVAN2_LIBORVIX is not set")
        return 1
    reexec_with_sanitizers(library)
    failures = []
    checks = []

    def check(what, got, expected):
        checks.append(what)
        if got != expected:
            failures.append("%s: got %r, expected %r" % (what, got, expected))

    with tempfile.TemporaryDirectory() as top:
        isolate(top)
        os.environ.pop("DISPLAY", None)
        lib = load(library)
        lib.OrvixTemplateSave.restype = ctypes.c_int
        lib.OrvixTemplateSave.argtypes = [ctypes.c_void_p, ctypes.c_char_p]

        core = lib.OrvixInit(b'python "/DirRoot=' + os.path.join(top, "root").encode() + b'"')
        check("start", core is not None, True)
        saved = os.path.join(top, "default.xml")
        check("save", lib.OrvixTemplateSave(core, saved.encode()), 1)
        check("exit", lib.OrvixExit(core), 1)

        if shutil.which("xmllint"):
            lint = subprocess.run(["xmllint", "--noout", saved], capture_output=True, text=True)
            check("xmllint", (lint.returncode, lint.stderr), (0, ""))
        objects = {o.findtext("Name"): o for o in ElementTree.parse(saved).getroot().findall("Object")}
        climate = objects.get("CLIMATE")
        check("CLIMATE is there", climate is not None, True)
        if climate is not None:
            check("folders of CLIMATE", [f.findtext("Name") for f in climate.findall("Folder")],
                  ["GENERAL", "MONTHLY", "DAILY", "CLIMATE_INFO"])
            check("title of the monthly table", climate.findtext("Folder/Table[Title='STR_MONTHLY_CLIMATE']/Title"),
                  "STR_MONTHLY_CLIMATE")
        coefficients = objects.get("COEFFICIENTS")
        check("COEFFICIENTS is there", coefficients is not None, True)
        if coefficients is not None:
            check("its grid", [t.findtext("Title") for t in coefficients.findall("Folder/Table")],
                  ["V_GRID:COEFF_EROVAN_MODEL_PTR"])
            check("its grid's cells", coefficients.findtext("Folder/Element/Location"), "R1 C0 H1 W6")
        empty = objects.get("OP_PROCESS_NO_EFFECT")
        if empty is not None:
            check("an empty GENERAL", [(f.findtext("Name"), len(f)) for f in empty.findall("Folder")], [("GENERAL", 1)])
        outside = objects.get("CONSTANTS")
        if outside is not None:
            check("no folders outside the layouts", outside.findall("Folder"), [])

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
