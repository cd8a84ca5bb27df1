"""The session object model ("Erovan2.Orvix"): the session, its database, its open files and
one wrapper per open file, each member a thin wrapper over the function API."""
import ctypes
import re

from . import _lib
from ._lib import CoreObject, Error, dec, enc, get_value, positive, set_value

_INT_TEXT = re.compile(r"\s*[+-]?\d+\s*")


def _api():
    """The loaded liborvix."""
    return _lib.lib()


class Orvix(CoreObject):
    """A session over the framework: names, science version, automatic calculation, the active
    access profile, titles, the status bar and the engine, with its Database and Files.

    The first object of this class or of Application starts the core with "/Automation" and
    the switches given (such as "/DirRoot=folder"); later switches are ignored. Leaving a
    `with` block closes the database's find."""

    def __init__(self, *switches):
        super().__init__(switches)
        self._find = _Find()
        self._database = Database(self)
        self._files = Files(self)
        _lib.hold(self, self._find.close)

    def __enter__(self):
        """The session itself."""
        return self

    def __exit__(self, *exc):
        """Closes the database's find."""
        self._find.close()
        return False

    @property
    def Autorun(self):
        """Whether the engine recalculates on every change (OrvixEngineGetAutorun); writing it
        switches it (OrvixEngineSetAutorun)."""
        return self._autorun()

    @Autorun.setter
    def Autorun(self, on):
        self._set_autorun(on)

    @property
    def Database(self):
        """The session's database."""
        return self._database

    @property
    def Files(self):
        """The session's open files."""
        return self._files

    @property
    def Access(self):
        """The active access profile's group name, "" when none (AccessGetActive). Writing it
        makes a group's profile active (AccessSetActive); raises Error when that gives 0 (an
        unknown group), the active profile staying as it was."""
        return dec(_api().AccessGetActive())

    @Access.setter
    def Access(self, group):
        result = _api().AccessSetActive(enc(group))
        if result == 0:
            raise Error("AccessSetActive", result, None)

    def GetTitle(self, key):
        """The text of a title key (OrvixGetTitle); None when it gives none."""
        return dec(_api().OrvixGetTitle(self._core, enc(key)))

    @property
    def StatusBar(self):
        """Always ""; writing it passes the text to the interface's status bar
        (OrvixStatusbarMessage with update flag 1)."""
        return ""

    @StatusBar.setter
    def StatusBar(self, text):
        _api().OrvixStatusbarMessage(None, enc(text), 1)


class _Find:
    """The session's one find handle, closed once."""

    def __init__(self):
        self.handle = None

    def close(self):
        """Closes the find, if there is one."""
        if self.handle:
            _api().OrvixDatabaseFindClose(self.handle)
        self.handle = None


class _SessionPart:
    """A part of a session (its database, its files): it lives as long as the session and
    hands the session out as its Application and Parent."""

    def __init__(self, session):
        self._session = session

    @property
    def Application(self):
        """The session."""
        return self._session

    @property
    def Parent(self):
        """The session."""
        return self._session


def _database_text(code, doc):
    """A text property of the open database (OrvixGetPropertyStr of its core, code)."""
    return property(lambda self: dec(_api().OrvixGetPropertyStr(_api().OrvixDatabaseGetApp(self._db), code)), doc=doc)


class Database(_SessionPart):
    """The database of a session: the open object database, finds, file information and the
    soil-survey import."""

    def __init__(self, session):
        super().__init__(session)
        self._db = _api().OrvixGetDatabase(session._core)

    FullName = _database_text(7, "The database path (property 7).")
    Name = _database_text(8, "The database file name (property 8).")
    Path = _database_text(9, "The database folder (property 9).")
    Author = _database_text(4, "The database owner (property 4).")
    Comments = _database_text(5, "The database information text (property 5).")
    Date = _database_text(6, "The database date (property 6).")

    @property
    def ReadOnly(self):
        """Whether the database refuses writes (OrvixDatabaseGetReadOnly); True with none open."""
        return positive(_api().OrvixDatabaseGetReadOnly(self._db))

    @property
    def FindCount(self):
        """The number of results of the latest Find (OrvixDatabaseFindCount); 0 without one."""
        return _api().OrvixDatabaseFindCount(self._session._find.handle)

    def FindItem(self, index):
        """The text of the latest Find's result at an index (OrvixDatabaseFindInfo, field 0);
        None past the last one or without a find."""
        return dec(_api().OrvixDatabaseFindInfo(self._session._find.handle, index, 0))

    def Open(self, path):
        """Opens the database of a location (OrvixDatabaseOpen); True when it opened."""
        return positive(_api().OrvixDatabaseOpen(self._db, enc(path)))

    def FileInfo(self, name, info):
        """A field (find field codes) of the stored file of that name (OrvixDatabaseFileInfo);
        None when there is none."""
        return dec(_api().OrvixDatabaseFileInfo(self._db, enc(name), info))

    def Find(self, pattern, flags):
        """Closes the previous find, opens a new one (OrvixDatabaseFindOpen) and gives its
        number of results; 0 when it does not open."""
        find = self._session._find
        find.close()
        find.handle = _api().OrvixDatabaseFindOpen(self._db, enc(pattern), flags)
        return _api().OrvixDatabaseFindCount(find.handle)

    def Import(self, options):
        """The soil-survey import of options in key="value" form: -1 unless ImportType names
        "NASIS" (any case); then the import runs silent and ignoring errors unless the options
        say otherwise, and its integer result is given."""
        return _import(options)


def _import(options):
    """The soil-survey import of Database.Import."""
    if not options:
        return -1
    start = options.find('ImportType="')
    if start < 0:
        return -1
    start += len('ImportType="')
    end = options.find('"', start)
    value = dec(_api().XMLDecodeAux(enc(options[start:] if end < 0 else options[start:end]), 1 | 32))
    if not value or len(value) > 127 or enc(value).upper() != b"NASIS":
        return -1
    for key in ("ImportSilent", "ImportIgnoreErrors"):
        if key + "=" not in options:
            options += ' %s="TRUE"' % key
    return import_nasis_soils(options)


def import_nasis_soils(options):
    """ImportNASISSoils of the library; -1 while the library has no soil-survey import."""
    function = getattr(_api(), "ImportNASISSoils", None)
    if function is None:
        return -1
    function.restype = ctypes.c_int
    function.argtypes = [ctypes.c_char_p]
    return function(enc(options))


class Files(_SessionPart):
    """The open files of a session: their count, opening, closing and each by its position
    (also `files[i]`, `len(files)` and iteration)."""

    def __init__(self, session):
        super().__init__(session)
        self._files = _api().OrvixGetFiles(session._core)

    @property
    def Count(self):
        """The number of open files (OrvixFilesGetCount)."""
        return _api().OrvixFilesGetCount(self._files)

    def Open(self, name, flags):
        """Opens a file by name (OrvixFilesOpen); a new File, or None when it does not open."""
        handle = _api().OrvixFilesOpen(self._files, enc(name), flags)
        return File(self, handle) if handle else None

    def Close(self):
        """Closes what may close of the open files (OrvixFilesCloseAll, flags 3)."""
        _api().OrvixFilesCloseAll(self._files, 3)

    def Item(self, index):
        """The open file at a position (OrvixFilesGetItem) as a new File; None when there is
        none or the index is neither an integer nor an integer text."""
        if isinstance(index, str) and _INT_TEXT.fullmatch(index):
            index = int(index)
        if not isinstance(index, int) or index not in _lib.INT_RANGE:
            return None
        handle = _api().OrvixFilesGetItem(self._files, index)
        return File(self, handle) if handle else None

    def __getitem__(self, index):
        """Item(index)."""
        return self.Item(index)

    def __len__(self):
        """Count (0 when it fails)."""
        return max(self.Count, 0)

    def __iter__(self):
        """A new File for each position up to Count."""
        for index in range(len(self)):
            yield self.Item(index)


class File:
    """One open file, holding one API reference to it until Close, the end of its `with`
    block or its collection gives it back (the file closes when nothing else holds it). Once
    given back, every member that reaches the file raises ValueError."""

    def __init__(self, files, handle):
        self._files = files
        self._handle = handle
        self._release = _lib.hold(self, _api().OrvixFileClose, handle)

    def __enter__(self):
        """The file wrapper itself."""
        return self

    def __exit__(self, *exc):
        """Gives the reference back, unless Close did already."""
        self._release()
        return False

    def _file(self):
        """The handle; ValueError once the reference was given back."""
        if not self._release.alive:
            raise ValueError("the file's reference was given back")
        return self._handle

    @property
    def Application(self):
        """The session of its files object."""
        return self._files.Application

    @property
    def Parent(self):
        """Its files object."""
        return self._files

    @property
    def Files(self):
        """Its files object."""
        return self._files

    @property
    def FullName(self):
        """The file's full name (OrvixFileGetFullname)."""
        return dec(_api().OrvixFileGetFullname(self._file()))

    def GetAttrSize(self, parameter):
        """The number of values of a parameter (OrvixFileGetAttrSize); -1 when there is none."""
        return _api().OrvixFileGetAttrSize(self._file(), enc(parameter))

    def SetAttrSize(self, parameter, size):
        """Resizes a dimension parameter (OrvixFileSetAttrSize): 1 changed, 0 already that
        size, -1 refused."""
        return _api().OrvixFileSetAttrSize(self._file(), enc(parameter), size)

    def GetAttrValue(self, parameter, index):
        """A value as text in the user's template units (OrvixFileGetAttrValueAux, variant -2,
        "#U_TEMPLATE"); None when it gives none."""
        return get_value(self._file(), parameter, index)

    def SetAttrValue(self, parameter, value, index):
        """Sets a value from text in the user's template units (OrvixFileSetAttrValueAux,
        variant -2, "#U_TEMPLATE"): 1 stored, 0 nothing stored, -1 refused."""
        return set_value(self._file(), parameter, value, index)

    def Save(self):
        """Saves under the file's own name (OrvixFileSave); raises Error when the save gives 0
        or -1."""
        _saved("OrvixFileSave", _api().OrvixFileSave(self._file()))

    def SaveAs(self, name):
        """Saves under a new name (OrvixFileSaveAsEx, flags 0); raises Error when the save
        gives 0 or -1."""
        _saved("OrvixFileSaveAsEx", _api().OrvixFileSaveAsEx(self._file(), enc(name), 0))

    def SaveAsEx(self, name, flags):
        """Saves under a new name or writes an export (OrvixFileSaveAsEx); raises Error when the
        save gives 0 or -1."""
        _saved("OrvixFileSaveAsEx", _api().OrvixFileSaveAsEx(self._file(), enc(name), flags))

    def Close(self):
        """Gives the reference back (OrvixFileClose), which closes the file when nothing else
        holds it; raises Error when that gives -1 and ValueError when it was given back
        already."""
        self._file()
        result = self._release()
        if result == -1:
            raise Error("OrvixFileClose", result, _lib.last_error())


def _saved(entry, result):
    """Raises Error for a save's failure result (0 or -1)."""
    if result in (0, -1):
        raise Error(entry, result, _lib.last_error())
