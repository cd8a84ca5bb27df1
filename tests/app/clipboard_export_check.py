#!/usr/bin/env python3
"""The grid clipboard's two text checks are C entries of the library under their own names: a
caller outside the program (ctypes here) reaches ClipboardVerifyLines and ClipboardCountLines and
gets the answers of the grid's paste."""
import ctypes
import os
import sys

sys.path.insert(0, os.path.join(os.environ.get("EROVAN2_SOURCE_DIR", ""), "tests", "python", "erovan2"))
import automation_support as support  # noqa: E402

support.prepare()
lib = ctypes.CDLL(support.library())
verify = lib.ClipboardVerifyLines
verify.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_int]
verify.restype = ctypes.c_int
count = lib.ClipboardCountLines
count.argtypes = [ctypes.c_char_p, ctypes.c_uint]
count.restype = ctypes.c_int

two = b"1\t2\r\n3\t4"
cases = [
    (verify(two, len(two) + 1, 2, 2), 2, "two lines of two fields"),
    (verify(two, len(two), 2, 2), 0, "the zero byte left out of the length"),
    (verify(two, len(two) + 1, 3, 2), 2, "count 3 answers 2"),
    (verify("\u00e9\r\n".encode("utf-8"), 5, 1, 1), 1, "a line holding e-acute in UTF-8"),
    (count(b"1\r\n2\r\n", 6), 2, "CR LF"),
    (count(b"1\n\r2\n", 5), 2, "LF CR"),
    (count(b"1\r\r2", 4), 2, "CR CR"),
    (count(b"1\n\n2", 4), 2, "LF LF"),
]
failures = ["%s: %d, not %d" % (what, got, expected) for got, expected, what in cases if got != expected]
print("\n".join(failures) if failures else "ok")
sys.exit(1 if failures else 0)
