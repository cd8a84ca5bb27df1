"""The flat application object ("Erovan2.Application"): parameters of stored files read and set
by file name, the engine run and files closed by name, each member a thin wrapper over the
function API.

Every file call opens its file by name (OrvixFilesOpen, flags 3). All Application objects share
one kept API reference per file, by lower-cased full name, which holds the file open between
calls; any further reference an open gives is handed back at once, and CloseFile gives the
kept one back."""
from . import _lib
from ._lib import enc, get_value, set_value

_OPEN_FLAGS = 3

# lower-cased full name (bytes) -> the kept file handle
_kept = {}


def _api():
    """The loaded liborvix."""
    return _lib.lib()


def _keep(handle):
    """Keeps one reference to the file of a handle that an open has just given: the reference
    kept before under its name goes back (for the same file that leaves the new one)."""
    key = _api().OrvixFileGetFullname(handle).lower()
    kept = _kept.get(key)
    if kept and _api().OrvixFileIsValid(kept):
        _api().OrvixFileClose(kept)
    _kept[key] = handle


class Application(_lib.CoreObject):
    """The application object: the first object of this class or of Orvix starts the core
    with "/Automation" and the switches given (later switches are ignored)."""

    def __init__(self, *switches):
        super().__init__(switches)

    def _open(self, name):
        """The handle of the named file, its reference kept; None when it does not open."""
        files = _api().OrvixGetFiles(self._core)
        if not files:
            return None
        handle = _api().OrvixFilesOpen(files, enc(name), _OPEN_FLAGS)
        if handle:
            _keep(handle)
        return handle

    def GetAttrValue(self, file, parameter, index):
        """A value of a file's parameter as text in the user's template units; None for a
        missing file or parameter name, a negative index or a file that does not open."""
        if file is None or parameter is None or index < 0:
            return None
        handle = self._open(file)
        if not handle:
            return None
        return get_value(handle, parameter, index)

    def SetAttrValue(self, file, parameter, value, index):
        """Sets a value of a file's parameter from text in the user's template units: 1
        stored, 0 nothing stored or the file does not open, -1 refused (also for a missing file
        or parameter name and a negative index)."""
        if file is None or parameter is None or index < 0:
            return -1
        handle = self._open(file)
        if not handle:
            return 0
        return set_value(handle, parameter, value, index)

    def FileTree(self, first, second):
        """Does nothing; always False."""
        return False

    def CloseFile(self, file):
        """Closes a file these objects opened by name, any case: the kept reference is given
        back (OrvixFileClose). True when the file closed; False when it stays open (another
        holder) or these objects keep no reference for that name."""
        if file is None:
            return False
        kept = _kept.pop(enc(file).lower(), None)
        if kept and _api().OrvixFileIsValid(kept):
            return _api().OrvixFileClose(kept) == 1
        return False

    def GetAttrSize(self, file, parameter):
        """The number of values of a file's parameter; -1 when the file does not open or it
        has no such parameter."""
        handle = self._open(file)
        if not handle:
            return -1
        return _api().OrvixFileGetAttrSize(handle, enc(parameter))

    def SetAttrSize(self, file, parameter, size):
        """Resizes a dimension parameter of a file: 1 changed, 0 already that size, -1 refused
        or the file does not open."""
        handle = self._open(file)
        if not handle:
            return -1
        return _api().OrvixFileSetAttrSize(handle, enc(parameter), size)

    def GetAutorun(self):
        """Whether the engine recalculates on every change (OrvixEngineGetAutorun)."""
        return self._autorun()

    def SetAutorun(self, on):
        """Switches automatic calculation on or off (OrvixEngineSetAutorun)."""
        self._set_autorun(on)
