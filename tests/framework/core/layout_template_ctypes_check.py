#!/usr/bin/env python3
"""A client written with python's ctypes loads liborvix with no window, loads a template with
folders, visuals and a table through OrvixTemplateLoad, reads a parameter's unit through
OrvixGetTitle, saves the template through OrvixTemplateSave and finds the saved file equal to
the one it loaded, byte for byte; xml.etree reads the saved file."""
import ctypes
import os
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "external"))
from orvix_api_ctypes_check import isolate, load, reexec_with_sanitizers  # noqa: E402

TEMPLATE = (
    "<Preferences><Science>20231213</Science><FontSize>8</FontSize><ParamPrefs>"
    "\r\n<Parameter><Name>SLOPE_SIZE_CLASS_BIN_DIA</Name><Unit>U_INCH</Unit><Digits>3</Digits></Parameter></ParamPrefs>"
    "\r\n<Object><Name>SLOPE</Name><Folder><Name>LAYOUT_CHECK</Name>"
    "\r\n<Element><Name>1</Name><Location>R1 C0 H7 W4</Location></Element>"
    "\r\n<Element><Name>SLOPE_NUM_SED_CLASSES</Name><Location>R0 C0 H1 W4</Location></Element>"
    "\r\n<Visual><Name>SLOPE_NUM_SED_CLASSES</Name><ColsRes>4</ColsRes><HeaderSize>3</HeaderSize>"
    "<CtrlType>128</CtrlType><Flags>64</Flags></Visual>"
    "\r\n<Table><Name>1</Name><Parameter>SLOPE_SIZE_CLASS_BIN_DIA</Parameter>"
    "<Parameter>SLOPE_SIZE_CLASS_BIN_FALL_VEL</Parameter><Dims>SLOPE_NUM_SED_CLASSES</Dims>"
    "<Visual><Name>SLOPE_NUM_SED_CLASSES</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>66</Flags></Visual>"
    "<Visual><Name>SLOPE_SIZE_CLASS_BIN_DIA</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows><HeaderSize>1</HeaderSize>"
    "<CtrlType>16</CtrlType><Flags>0</Flags></Visual>"
    "<Visual><Name>SLOPE_SIZE_CLASS_BIN_FALL_VEL</Name><RowsRes>6</RowsRes><ViewRows>5</ViewRows>"
    "<HeaderSize>1</HeaderSize><CtrlType>16</CtrlType><Flags>0</Flags></Visual>"
    "<DataRows>5</DataRows><DataCols>1</DataCols><ColsRes>3</ColsRes><RowsRes>7</RowsRes><HeaderSize>1</HeaderSize>"
    "<Flags>8</Flags><Title>Sizes &amp; speeds &lt;sediment&gt;</Title></Table></Folder>\r\n</Object>\r\n"
    "<StartupObj></StartupObj><StartupType>None</StartupType><StartupFile>New</StartupFile></Preferences>"
).encode()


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
        lib.OrvixTemplateLoad.restype = ctypes.c_int
        lib.OrvixTemplateLoad.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.OrvixTemplateSave.restype = ctypes.c_int
        lib.OrvixTemplateSave.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
        lib.OrvixGetTitle.restype = ctypes.c_char_p
        lib.OrvixGetTitle.argtypes = [ctypes.c_void_p, ctypes.c_char_p]

        core = lib.OrvixInit(b'python "/DirRoot=' + os.path.join(top, "root").encode() + b'"')
        check("start", core is not None, True)
        given = os.path.join(top, "given.xml")
        with open(given, "wb") as out:
            out.write(TEMPLATE)
        # The unit's name goes on to the title table: give the two units titles of their own.
        check("title of mm", lib.OrvixSetTitle(core, b"U_MM", b"millimetres", 1), 1)
        check("title of inch", lib.OrvixSetTitle(core, b"U_INCH", b"inches", 1), 1)
        check("unit before", lib.OrvixGetTitle(core, b"SLOPE_SIZE_CLASS_BIN_DIA:#ATTR_UNITS"), b"millimetres")
        check("load", lib.OrvixTemplateLoad(core, given.encode()), 1)
        check("unit of the template", lib.OrvixGetTitle(core, b"SLOPE_SIZE_CLASS_BIN_DIA:#ATTR_UNITS"), b"inches")
        saved = os.path.join(top, "saved.xml")
        check("save", lib.OrvixTemplateSave(core, saved.encode()), 1)
        with open(saved, "rb") as back:
            written = back.read()
        check("saved equals loaded", written, TEMPLATE)
        root = ElementTree.fromstring(written)
        check("tables read by xml.etree", len(root.findall("Object/Folder/Table")), 1)
        check("its title", root.find("Object/Folder/Table/Title").text, "Sizes & speeds <sediment>")
        check("exit", lib.OrvixExit(core), 1)

    for failure in failures:
        print("FAIL", failure)
    print("%d passed, %d failed" % (len(checks) - len(failures), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
