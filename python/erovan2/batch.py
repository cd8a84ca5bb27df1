"""Batch calculation of profiles: every profile of a database (or the ones named) opened,
calculated and written as one CSV row each, with the soil loss, sediment delivery and the
factors R, K, LS, C and P in the columns of `erovan2-headless --format csv`. A value the
calculation chain does not give yet is an empty cell, its reason in the "pending" column.
On a terminal a progress bar shows once a batch has run for more than two seconds.

    python3 -m erovan2.batch DATABASE [PROFILE ...] [--output FILE] [--root FOLDER]
"""
import argparse
import csv
import ctypes
import os
import sys
import time

from . import _lib
from .session import Orvix

# column, parameter (read through the profile), unit, daily series of the chain it stands on
ITEMS = (
    ("soil_loss_t_ac_yr", "SLOPE_SOIL_LOSS", "U_TON_P_AC_YR", ("SEG_SIM_DAY_SOIL_LOSS",)),
    ("sediment_delivery_t_ac_yr", "SLOPE_DELIVERY", "U_TON_P_AC_YR", ("SEG_SIM_DAY_SED_LOAD", "SEG_SIM_DAY_SED_DEL")),
    ("r_us", "#RD:CLIMATE_PTR:R_FACTOR", "U_ENGLISH_EROS_ANNUAL", ()),
    ("k_us", "NET_K_FACTOR", "U_ENGLISH_EROD", ("SEG_SIM_DAY_ERODIBILITY",)),
    ("ls", "NET_LS_FACTOR", "U_NONE", ("SEG_SIM_DAY_LS_BOTTOM_VAL",)),
    ("c", "NET_C_FACTOR", "U_NONE", ("SEG_SIM_DAY_C_FACTOR",)),
    ("p", "NET_CONTOUR_EFFECT", "U_NONE", ("SEG_SIM_DAY_CONTOUR_FACTOR",)),
)
COLUMNS = ["profile"] + [item[0] for item in ITEMS] + ["seconds", "pending", "messages"]
_VARIANT_INTERVAL = 70
_HAS_CALC_FN = 25
_LOG_ONLY = 0x01  # a message option: log only, never show

_MessageHook = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_char_p)
_EXTRA = (
    ("OrvixCatalogGetAttrType", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("OrvixFileGetAttr", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p]),
    ("AttrGetProperty", ctypes.c_ssize_t, [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_ssize_t]),
    ("OrvixSetMessageCallback", ctypes.c_int, [ctypes.c_void_p, _MessageHook]),
    ("TitleFormat", ctypes.c_char_p, [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p]),
)


def _api():
    """The library with the prototypes of the entries the batch adds."""
    lib = _lib.lib()
    for name, restype, argtypes in _EXTRA:
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes
    return lib


def _plain(name):
    """The parameter of a remote name."""
    return name.rsplit(":", 1)[-1]


def _calculated(lib, file, series):
    """Whether a daily series of the profile is calculated: its listing names a calculation
    function (the headless program's rule)."""
    attr = lib.OrvixFileGetAttr(file, _lib.enc(series))
    return bool(attr) and lib.AttrGetProperty(attr, _HAS_CALC_FN, 0, 0) == 1


def pending(core, file, item):
    """Why an item has no value yet ("" when it has one): its parameter is not in the catalog,
    or a daily series of its chain is not calculated."""
    lib = _api()
    name = _plain(item[1])
    if lib.OrvixCatalogGetAttrType(core, _lib.enc(name)) == 0:
        return name + " is not in the catalog yet"
    for series in item[3]:
        if not _calculated(lib, file, series):
            return "waits for " + series
    return ""


def _number(text):
    """A value text of the library as the CSV shows it: "%.4g", "" for no value."""
    try:
        value = float(text)
    except (TypeError, ValueError):
        return ""
    return "" if value != value or value == -1.0e8 else "%.4g" % value


def _frozen(lib, handle):
    """Whether the profile's climate uses its frozen-soil erosivity."""
    text = lib.OrvixFileGetAttrValueAux(handle, b"#RD:CLIMATE_PTR:CHOOSE_FROZEN_EI", 0, _VARIANT_INTERVAL, b"")
    return _lib.dec(text) == "Yes"


def profile_names(orvix):
    """The full names of every profile of the open database, in the store's order."""
    return [orvix.Database.FindItem(i) for i in range(orvix.Database.Find("profiles\\", 5))]


def compute(orvix, name):
    """One profile calculated: its CSV row as a dict of COLUMNS."""
    lib = _api()
    messages = []

    def keep(text, arg1, arg2, options, kind, caption):
        if options & _LOG_ONLY:
            return 0
        shown = lib.TitleFormat(text or b"", arg1, arg2)
        messages.append(_lib.dec(shown or text or b"").rstrip())
        return 0

    hook = _MessageHook(keep)
    lib.OrvixSetMessageCallback(orvix._core, hook)
    row = dict.fromkeys(COLUMNS, "")
    row["profile"] = name
    start = time.monotonic()
    try:
        with orvix.Files.Open(name, 0) or _Missing(name) as profile:
            handle = profile._file()
            reasons = []
            for column, param, unit, chain in ITEMS:
                if lib.OrvixCatalogGetAttrType(orvix._core, _lib.enc(_plain(param))) == 0:
                    reasons.append("%s: %s is not in the catalog yet" % (column, _plain(param)))
                    continue
                if param.endswith(":R_FACTOR") and _frozen(lib, handle):
                    param = param.replace(":R_FACTOR", ":R_EQUIV")
                text = lib.OrvixFileGetAttrValueAux(handle, _lib.enc(param), 0, _VARIANT_INTERVAL, _lib.enc(unit))
                why = pending(orvix._core, handle, (column, param, unit, chain))
                if why:
                    reasons.append("%s: %s" % (column, why))
                else:
                    row[column] = _number(_lib.dec(text))
            row["pending"] = "; ".join(reasons)
            row["seconds"] = "%.3f" % (time.monotonic() - start)
    except LookupError as error:
        messages.insert(0, str(error))
    finally:
        lib.OrvixSetMessageCallback(orvix._core, _MessageHook())
    row["messages"] = "; ".join(messages)
    return row


class _Missing:
    """The stand-in of a profile that did not open: entering it raises LookupError."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        raise LookupError("cannot open %s: %s" % (self.name, _lib.last_error()))

    def __exit__(self, *exc):
        return False


class Progress:
    """A progress bar on a terminal stream, shown once the batch has run for `after` seconds."""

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
    """Calculates the profiles named (all of the database when none are) and writes their CSV
    rows, after a header, to out (standard output by default). The number of rows written; -1
    when the database did not open."""
    orvix = Orvix(*switches)
    if not orvix.Database.Open(database):
        return -1
    names = list(names) if names else profile_names(orvix)
    writer = csv.DictWriter(out if out is not None else sys.stdout, COLUMNS, lineterminator="\n")
    writer.writeheader()
    bar = Progress(len(names), progress_stream)
    for name in names:
        writer.writerow(compute(orvix, name))
        bar.step()
    bar.close()
    return len(names)


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m erovan2.batch", description=__doc__.split("\n\n")[0])
    parser.add_argument("database", help="the object database (.gdb)")
    parser.add_argument("profiles", nargs="*", help="profiles to calculate (default: every profile)")
    parser.add_argument("--output", "-o", help="the CSV file (default: standard output)")
    parser.add_argument("--root", help="the data root of the core (/DirRoot=)")
    args = parser.parse_args(argv)
    switches = ["/DirRoot=" + args.root] if args.root else []
    out = open(args.output, "w", newline="", encoding="utf-8") if args.output else sys.stdout
    try:
        written = run(os.path.abspath(args.database), args.profiles, out, switches)
    finally:
        if args.output:
            out.close()
    if written < 0:
        print("the database did not open: %s" % _lib.last_error(), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
