"""liborvix through ctypes: finding and loading the library, the prototypes of the entries the
automation objects call, text conversion, the one core of the process and erovan2.Error."""
import atexit
import ctypes
import os
import sys
import weakref


# The values of a C int.
INT_RANGE = range(-2**31, 2**31)


class _Int:
    """An int argument of the API: one outside the 32-bit range is refused (ctypes.ArgumentError
    naming the OverflowError) instead of being cut to its low bits."""

    @classmethod
    def from_param(cls, value):
        if not isinstance(value, int):
            raise TypeError("an integer is required, not %s" % type(value).__name__)
        if value not in INT_RANGE:
            raise OverflowError("%d is outside the 32-bit range" % value)
        return ctypes.c_int(value)


_P = ctypes.c_void_p
_S = ctypes.c_char_p
_I = _Int

# name, result type, argument types
_PROTOTYPES = (
    ("OrvixInitArgs", _P, [_I, ctypes.POINTER(_S)]),
    ("OrvixExit", _I, [_P]),
    ("OrvixGetLastError", _S, [_P]),
    ("OrvixGetPropertyStr", _S, [_P, _I]),
    ("OrvixGetScienceVersion", _I, [_P]),
    ("OrvixGetTitle", _S, [_P, _S]),
    ("OrvixGetEngine", _P, [_P]),
    ("OrvixEngineRun", _I, [_P]),
    ("OrvixEngineGetAutorun", _I, [_P]),
    ("OrvixEngineSetAutorun", None, [_P, _I]),
    ("OrvixStatusbarMessage", _I, [_P, _S, _I]),
    ("AccessGetActive", _S, []),
    ("AccessSetActive", _I, [_S]),
    ("XMLDecodeAux", _S, [_S, _I]),
    ("OrvixGetDatabase", _P, [_P]),
    ("OrvixDatabaseGetApp", _P, [_P]),
    ("OrvixDatabaseOpen", _I, [_P, _S]),
    ("OrvixDatabaseGetReadOnly", _I, [_P]),
    ("OrvixDatabaseFileInfo", _S, [_P, _S, _I]),
    ("OrvixDatabaseFindOpen", _P, [_P, _S, _I]),
    ("OrvixDatabaseFindCount", _I, [_P]),
    ("OrvixDatabaseFindInfo", _S, [_P, _I, _I]),
    ("OrvixDatabaseFindClose", None, [_P]),
    ("OrvixGetFiles", _P, [_P]),
    ("OrvixFilesGetCount", _I, [_P]),
    ("OrvixFilesGetItem", _P, [_P, _I]),
    ("OrvixFilesOpen", _P, [_P, _S, _I]),
    ("OrvixFilesCloseAll", None, [_P, _I]),
    ("OrvixFileIsValid", _I, [_P]),
    ("OrvixFileGetFullname", _S, [_P]),
    ("OrvixFileGetAttrSize", _I, [_P, _S]),
    ("OrvixFileSetAttrSize", _I, [_P, _S, _I]),
    ("OrvixFileGetAttrValueAux", _S, [_P, _S, _I, _I, _S]),
    ("OrvixFileSetAttrValueAux", _I, [_P, _S, _S, _I, _I, _S]),
    ("OrvixFileSave", _I, [_P]),
    ("OrvixFileSaveAsEx", _I, [_P, _S, _I]),
    ("OrvixFileClose", _I, [_P]),
)

LIBRARY = "liborvix.so"


class Error(Exception):
    """A failure that the member's own result cannot carry: the API entry that failed, its
    result and the reason (the API's last-error text; None when the entry records none)."""

    def __init__(self, entry, result, reason):
        super().__init__(entry, result, reason)
        self.entry = entry
        self.result = result
        self.reason = reason

    def __str__(self):
        """The entry, its result and the reason."""
        text = "%s gave %r" % (self.entry, self.result)
        return text + (": " + self.reason if self.reason else "")


def candidates():
    """The places the library is looked for, in order: EROVAN2_LIBORVIX, next to the package,
    the library folder of the install prefix, then the loader's own search path."""
    places = []
    if os.environ.get("EROVAN2_LIBORVIX"):
        places.append(os.environ["EROVAN2_LIBORVIX"])
    here = os.path.dirname(os.path.abspath(__file__))
    places.append(os.path.join(here, LIBRARY))
    try:
        with open(os.path.join(here, "libdir.txt"), encoding="utf-8", errors="surrogateescape") as text:
            places.append(os.path.join(text.read().rstrip("\n"), LIBRARY))
    except FileNotFoundError:
        pass
    places.append(LIBRARY)
    return places


def _load():
    """The first of the candidates that loads, its entries' prototypes set."""
    tried = []
    for place in candidates():
        if os.path.sep in place and not os.path.exists(place):
            tried.append("%s (no such file)" % place)
            continue
        try:
            lib = ctypes.CDLL(place)
        except OSError as error:
            tried.append("%s (%s)" % (place, error))
            continue
        for name, restype, argtypes in _PROTOTYPES:
            function = getattr(lib, name)
            function.restype = ctypes.c_int if restype is _I else restype
            function.argtypes = argtypes
        return lib
    raise OSError("liborvix did not load; tried: " + "; ".join(tried))


_library = None
_core = None
# Gives back what the package holds before the core closes: the release of each live file
# wrapper and find, keyed by id (weakref.finalize objects, run once).
_releases = {}


def lib():
    """The loaded library (loaded at the first call)."""
    global _library
    if _library is None:
        _library = _load()
    return _library


def enc(text):
    """A text as the API's UTF-8 bytes (any byte kept by surrogateescape); None stays NULL.
    bytes are taken as they are and a path object (os.PathLike) as its file-system bytes.
    Raises ValueError for a text holding a NUL, which the library would cut there."""
    if text is None:
        return None
    if isinstance(text, (bytes, bytearray, memoryview)):
        data = bytes(text)
    elif isinstance(text, os.PathLike):
        data = os.fsencode(text)
    else:
        data = str(text).encode("utf-8", "surrogateescape")
    if b"\0" in data:
        raise ValueError("a text given to the library holds a NUL character: %r" % (text,))
    return data


def dec(data):
    """An API text as str (bytes that are not UTF-8 kept by surrogateescape); NULL is None."""
    return None if data is None else data.decode("utf-8", "surrogateescape")


def core(switches=()):
    """The core of the process, started at the first call with "/Automation" and the switches
    (later switches are ignored: the core starts once). Raises Error when it does not start."""
    global _core
    if _core is None:
        words = [enc(sys.executable or "python3"), b"/Automation"] + [enc(word) for word in switches]
        argv = (_S * len(words))(*words)
        started = lib().OrvixInitArgs(len(words), argv)
        if not started:
            raise Error("OrvixInitArgs", None, dec(lib().OrvixGetLastError(None)))
        _core = started
        atexit.register(_exit)
    return _core


def _exit():
    """At interpreter exit: gives back every reference and find the package holds, then closes
    the core for good."""
    for release in list(_releases.values()):
        release()
    lib().OrvixExit(_core)


def hold(owner, release, *args):
    """Calls release(*args) exactly once: when the caller runs the returned finalizer, when the
    owner is collected, or before the core closes."""
    finalizer = weakref.finalize(owner, _run_release, id(owner), release, args)
    _releases[id(owner)] = finalizer
    return finalizer


def _run_release(key, release, args):
    """Runs a release of hold once and forgets it."""
    _releases.pop(key, None)
    try:
        return release(*args)
    except (AttributeError, TypeError):
        # interpreter teardown: the library's functions are already gone
        return None


def last_error():
    """The reason of the last failure on this thread (OrvixGetLastError): "" when none, None
    before the library is loaded or once the core is closed."""
    if _library is None:
        return None
    return dec(_library.OrvixGetLastError(_core))


def positive(result):
    """An API result read as a yes/no answer: only a positive result is true (-1 is a failure)."""
    return result > 0


_TEMPLATE_VARIANT = -2
_TEMPLATE_UNIT = b"#U_TEMPLATE"


def get_value(handle, parameter, index):
    """A file's value as text in the user's template units (OrvixFileGetAttrValueAux, -2,
    "#U_TEMPLATE"); None when it gives none."""
    return dec(lib().OrvixFileGetAttrValueAux(handle, enc(parameter), index, _TEMPLATE_VARIANT, _TEMPLATE_UNIT))


def set_value(handle, parameter, value, index):
    """Sets a file's value from text in the user's template units (OrvixFileSetAttrValueAux,
    -2, "#U_TEMPLATE"): 1 stored, 0 nothing stored, -1 refused."""
    return lib().OrvixFileSetAttrValueAux(handle, enc(parameter), enc(value), index, _TEMPLATE_VARIANT, _TEMPLATE_UNIT)


class CoreObject:
    """The members both automation objects share: the core they start, their own names and
    the engine run. Application and Parent give the object itself."""

    def __init__(self, switches):
        self._core = core(switches)

    @property
    def Application(self):
        """The object itself."""
        return self

    @property
    def Parent(self):
        """The object itself."""
        return self

    @property
    def FullName(self):
        """The program's path (OrvixGetPropertyStr 1)."""
        return dec(lib().OrvixGetPropertyStr(self._core, 1))

    @property
    def Name(self):
        """The application name (OrvixGetPropertyStr 2)."""
        return dec(lib().OrvixGetPropertyStr(self._core, 2))

    @property
    def Path(self):
        """The program's folder (OrvixGetPropertyStr 3)."""
        return dec(lib().OrvixGetPropertyStr(self._core, 3))

    @property
    def ScienceVersion(self):
        """The core's science version, yyyymmdd (OrvixGetScienceVersion); 0 on failure."""
        return lib().OrvixGetScienceVersion(self._core)

    def Run(self):
        """Runs the pending calculations (OrvixEngineRun); True when they ran."""
        return positive(lib().OrvixEngineRun(lib().OrvixGetEngine(self._core)))

    def _autorun(self):
        """Whether the engine recalculates on every change (OrvixEngineGetAutorun)."""
        return positive(lib().OrvixEngineGetAutorun(lib().OrvixGetEngine(self._core)))

    def _set_autorun(self, on):
        """Switches automatic calculation (OrvixEngineSetAutorun)."""
        lib().OrvixEngineSetAutorun(lib().OrvixGetEngine(self._core), 1 if on else 0)
