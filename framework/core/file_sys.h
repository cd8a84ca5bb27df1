// CFileSys: the core's register of open file objects and its link to the open object
// database. Every request to open an object by name ends in FileOpen and OpenOrCreateFile,
// which serve it from an open file, a stored record, the type's default file, a clone or an
// internal object (file_sys.cpp); saving, closing and deleting are in file_save.cpp, the
// database commands and the dependency scans in file_db.cpp.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"
#include "framework/util/containers.h"

class CAttr;
class CDbSystem;
class CFileObj;
class CObjType;
class COrvixCore;
class CSubObj;

/// Open flags of FileOpen and OpenOrCreateFile.
enum FileOpenFlags : int {
    FO_REUSE = 0x1,          ///< an open file of the name is returned
    FO_QUIET = 0x2,          ///< a missing record opens nothing, silently
    FO_TEMPORARY = 0x4,      ///< the file is temporary; no "MB_COULDNT_FIND"
    FO_MODEL = 0x8,          ///< "#ENTRY_DEFAULT" opens the type's model object
    FO_SHOW = 0x10,          ///< notification 515 shows the file
    FO_NO_BAD_MAP = 0x20,    ///< the bad-file map is not followed
    FO_FRESH = 0x40,         ///< a modified open copy is offered for saving and reloaded
    FO_CLONE = 0x80,         ///< a clone of the named file under the next free name
    FO_CLONE_8 = 0x100,      ///< passed to the clone as its clone flag 0x8
    FO_CLONE_MARK = 0x200,   ///< the file's clone flag
    FO_USER_SESSION = 0x400, ///< FileOpen: a user-session action
    FO_USER_LAST = 0x800,    ///< FileOpen: a user action remembered as the type's last file
    FO_REGISTER = 0x2000,    ///< registration (a flag word of exactly 0 or 0x2000 registers nothing)
    FO_INTERNAL = 0x4000,    ///< the database is not consulted
};

/// Object XML flags of a stored record: root "Obj", stored values.
inline constexpr int kStoredXmlFlags = 0x28;

/// NewFileObj flag: the object starts as a top-level object.
inline constexpr int OBJC_FROM_LOAD = 0x100;

/// Flags of CFileSys::CloneFile.
enum CloneFlags : int {
    CLONE_ASK_NAME = 0x8,
    CLONE_TEMPORARY = 0x10,
    CLONE_MARK = 0x80,
};

/// Flags of SaveFile.
enum SaveFileFlags : int {
    SF_CLEAR_MODIFIED = 0x1,  ///< on success the file is no longer modified (titles refreshed)
    SF_STORED = 0x2,          ///< the attributes hear the name first; on success the file is stored
    SF_FORCE = 0x4,           ///< no access or group checks; the node is written as super user
    SF_CALCULATED = 0x20,     ///< calculated values are written too
    SF_NOT_SHOWN = 0x40,      ///< refusals are logged and made the last error, not shown
};

/// Flags of CloseFiles, CloseAllFiles and DeleteFile.
enum CloseFileFlags : int {
    CF_ASK = 0x1,            ///< ask to save modified files; DeleteFile: then close files nobody needs
    CF_FORCE = 0x2,          ///< DeleteFile: ignore use and API references
    CF_LOG_APP = 0x4,        ///< CloseAllFiles: log as an "app" element
    CF_TEMPORARY = 0x8,      ///< temporary files may close
    CF_IN_USE = 0x10,        ///< files in use may close
    CF_NOCLOSE = 0x20,       ///< files of types flagged OBJT_NOCLOSE may close
    CF_KEEP_MODIFIED = 0x40, ///< modified files stay open
    CF_NO_ENGINE_RUN = 0x80, ///< CloseAllFiles: the engine is not run first
    CF_COMBOS = 0x800,       ///< combination objects close unconditionally
    CF_LAZY = 0x1000,        ///< files of types flagged OBJT_NOCLOSE_LAZY may close
};

/// Codes of CFileSys::Pragma.
enum FilesPragma : unsigned {
    PRAGMA_SYNC_ON = 0,
    PRAGMA_SYNC_OFF = 1,
    PRAGMA_BEGIN_TRANSACTION = 2,
    PRAGMA_END_TRANSACTION = 3,
    PRAGMA_END_COPY = 4,  ///< ends a run of record copies
};

/// Kinds of CFileSys::GetUserInfo.
enum UserInfoKind : int { USERINFO_OWNER = 1, USERINFO_GROUP = 2, USERINFO_PERMS = 3, USERINFO_DATE = 4 };

/// The open modes of a database: read, write.
inline constexpr int kDbOpenReadWrite = 3;

/// The dialogs the file system asks the interface for. The interface installs them; without
/// one every dialog is cancelled (an empty answer).
struct DbDialogRequest {
    enum Kind {
        OPEN,           ///< choose a stored object of folder, starting in startFolder
        SAVE,           ///< choose a full name to save under
        OPEN_DATABASE,  ///< choose a database file (title, filter, defaultExt, initialDir, options)
        SAVE_DATABASE,  ///< choose a database file to write (preselect: the file name preset)
        IMPORT,         ///< import from the database at location into the open one
        EXPLORE,        ///< explore the open database on folders
        COMPARE,        ///< compare the open database with the one at location
        CHECK,          ///< the consistency check of the open database (options 1)
        SAVE_NEW_NAME,  ///< dialog 120: "0" replace all references, "1" leave them, "2" this one only
        NAME,           ///< enter a name within startFolder (preselect: the proposed name)
        EXPORT,         ///< export chosen objects of the database into the new file at location
        DB_INFO,        ///< the database properties
        ADMIN_SQL,      ///< the administrator's SQL dialog; the answer is its result
        OPEN_DISK_FILE, ///< choose a disk file to read (title, filter, defaultExt, initialDir, options)
    };
    explicit DbDialogRequest(Kind k, std::string inFolder = {}, std::string start = {}, std::string pre = {})
        : kind(k), folder(std::move(inFolder)), startFolder(std::move(start)), preselect(std::move(pre)) {}
    Kind kind;
    std::string folder;       ///< the object type's folder
    std::string startFolder;  ///< where the dialog starts
    std::string preselect;
    std::string title;        ///< title key of a file dialog or of the NAME caption
    std::string prompt;       ///< NAME: title key of the prompt
    std::string filter;       ///< filter text of a file dialog
    std::string defaultExt;
    std::string initialDir;
    std::string location;     ///< the other database of IMPORT and COMPARE, the target file of EXPORT
    std::string root;         ///< OPEN and SAVE asked by the function API: the root folder shown
    std::vector<std::string> folders;  ///< EXPLORE: the object folders shown
    int options = 0;          ///< Win32 file-dialog options, or the check's options
    bool dontAskAgain = false;  ///< SAVE_NEW_NAME: set by the dialog when its check box is ticked
};
using DbDialogFn = std::function<std::string(DbDialogRequest& request)>;

class CFileSys {
public:
    explicit CFileSys(COrvixCore* core);
    /// Deletes the files that are still open.
    ~CFileSys();
    CFileSys(const CFileSys&) = delete;
    CFileSys& operator=(const CFileSys&) = delete;

    // Opening.
    /// The logged entry point; null when nothing was opened.
    CFileObj* FileOpen(const char* fullName, int flags, CAttr* owner);
    /// The decision procedure behind FileOpen.
    CFileObj* OpenOrCreateFile(const char* fullName, int flags, CAttr* owner);
    /// A file object of a type, not registered.
    CFileObj* NewFileObj(const std::string& typeName, const std::string& fullName, int flags);
    /// An internal object of the type (the name defaults to the folder and "\model"),
    /// registered and loaded; never read from the database.
    CFileObj* CreateInternalFile(CObjType* type, const std::string& fullName);
    /// FileOpen of the type's default file with 1; null when no type has the name.
    CFileObj* OpenDefaultFile(const char* typeName);
    /// Stores an empty default file when the database lacks it.
    void EnsureDefaultFile(const char* fullName);
    /// The database open dialog on a type's folder; empty when cancelled.
    std::string ChooseFile(const char* startPath, const char* preselect);
    /// ChooseFile, then FileOpen with flags | 0xC00; null without a database.
    CFileObj* OpenByDialog(const char* folder, const char* preselect, int flags);
    /// Opens a name met in a reference or combination text: FileOpen (name, 0x4605).
    CFileObj* OpenByRefName(const char* name);
    /// A clone of the source under fullName, registered (flags: CloneFlags); null on failure.
    CFileObj* CloneFile(CFileObj* source, const std::string& fullName, int flags);

    // The register of open files.
    void AddFile(CFileObj* file);
    /// True when the file was in the file map.
    bool RemoveFile(CFileObj* file);
    /// The name itself, or its next numbered instance ("#2" on) that is neither open nor stored.
    std::string NextFreeName(const std::string& name) const;
    /// The open file of a name (ASCII case ignored); null when none.
    CFileObj* FindOpenFile(const char* fullName) const;
    /// Iteration over the open files in hash order: pos -1 starts, 0 after the last.
    CFileObj* GetNextOpenFile(POSITION& pos) const;
    /// The file at the index of the open order; null outside it.
    CFileObj* GetItem(int index) const;
    int GetItemCount() const { return m_openOrder.GetSize(); }
    /// True when the file is registered under its name.
    bool IsRegistered(const CFileObj* file) const;

    // The bad-file map (every operation does nothing while App.Files.BadFileMapEnabled is off).
    bool MapBadFile(const char* badName, const char* replacement);
    bool UnmapBadFile(const char* name);
    bool IsBadFileMapEnabled() const;
    /// The replacement of a name; empty when none.
    std::string BadFileReplacement(const char* name) const;

    // The database (file_db.cpp).
    /// Opens a database when none is open ("#DefaultDatabase": the start database); on
    /// failure "ERR_DB_CANT_OPEN" and no database is left open.
    bool DBOpen(const char* location);
    /// Closes all files, then the database; false while files stay open.
    bool DBClose();
    /// Replaces the open database by another (a dialog chooses when location is null); a
    /// desktop database is converted first for profiles that may not open it directly.
    bool DBOpenAlternate(const char* location);
    /// The consistency check of the open database.
    void DBCheck();
    /// Compares the open database with one the user chooses.
    void CompareDatabases();
    /// The database explorer on the open database, then the bad-file map pruned.
    void DBRearrange();
    /// Imports another database into the open one.
    void ImportE2DB(const char* location);
    /// Owner information of a stored object (UserInfoKind); null when there is none. The text
    /// lives in the thread's slot "CFileSys::GetUserInfo" until the next call.
    const char* GetUserInfo(const char* fullName, int kind);
    /// The function API's pragma: synchronous writes on and off, begin and end a
    /// transaction, end a run of record copies; 0 for other codes and without a store.
    int Pragma(unsigned code);
    /// Registers every object type that lives in the database with the database.
    bool AddTypesToDB(CDbSystem* db);
    /// Stores the plain default file of every object type that lives in the database.
    void EnsureDefaultFiles();
    /// Takes a store as the open database (closing any other) under its location text; the
    /// tests' memory stores come this way. A null store closes the database.
    void AttachStore(std::unique_ptr<QuelmDataStore> store, const std::string& location,
                     int mode = kDbOpenReadWrite);
    /// The open database; null when none.
    CDbSystem* Db() const { return m_db; }
    QuelmDataStore* Store() const;
    const std::string& DatabaseLocation() const { return m_location; }
    /// The open database holds an object (not a folder) at the name.
    bool IsStoredObject(const char* fullName) const;
    /// An object of the name is saved in the open database, which fixes the values taken from
    /// it; an object that is only open (new, renamed, never saved) is not. Not the database's
    /// write protection.
    bool IsReadOnly(const char* fullName) const;
    /// Whether the active profile may read the object of a name; when not, the message
    /// naming it, made the last error.
    bool MayRead(const char* fullName) const;
    /// No database is open, it was not opened for writing, or its store refuses writes.
    bool IsDBReadOnly() const;
    /// The database location begins with "http".
    bool IsHttpDatabase() const;
    /// The interface's database dialogs.
    void SetDialog(DbDialogFn dialog) { m_dialog = std::move(dialog); }
    /// The interface's answer to a dialog; empty (cancelled) without an interface.
    std::string AskDialog(DbDialogRequest request);

    // Saving, closing and deleting (file_save.cpp).
    /// Stores an object under a full name (SaveFileFlags); true only when the record was
    /// written.
    bool SaveFile(CSubObj* object, const char* fullName, int flags);
    /// The full name the user chooses to save under; false when none was chosen.
    bool SaveAs(const char* fullName, const char* preselect, std::string& chosen);
    /// Closes one file object (CloseFileFlags: CF_FORCE, CF_ASK).
    void DeleteFile(CFileObj* file, int flags);
    /// Closes every open file the flags allow, pass after pass; returns how many were closed.
    int CloseFiles(int flags);
    /// Closes all files through their own close operation; stops when the user cancels.
    void CloseAllFiles(int flags);
    /// CloseFiles without questions; true (and "CLOSE_OBJECTS_FIRST" when tell) when files
    /// that block a database operation stay open.
    bool CloseObjectsFirst(bool tell);
    /// Re-keys the open file of oldName under newName; with flag 0x1 the references of other
    /// open objects follow it as the user chooses. False when the names are not two names of
    /// one folder or nothing is open under oldName.
    bool ReplaceReferences(const std::string& newName, const std::string& oldName, int flags);
    /// Replaces the reference text from by to in every open object.
    void MarkFiles(const char* from, const char* to);
    /// Deletes the stored record of a name; true when an object was deleted.
    bool DeleteStoredObject(const char* fullName);
    /// Closes the views of the open file of a name and deletes its stored record; the file
    /// stays open.
    void DeleteOpenFileRecord(const char* fullName);
    /// Closes every file, ignoring all rules (the core's shut-down).
    void DeleteAllFiles();
    /// Forgets the remembered choice of the save-under-a-new-name dialog.
    void ResetRememberedChoices();

    /// The function API's guard: this is the live core's file system and its state is sound.
    bool IsValid() const;
    COrvixCore* Core() const { return m_core; }

private:
    struct OpenRequest;
    CFileObj* Decide(OpenRequest& request);
    CFileObj* OpenStoredRecord(OpenRequest& request, QuelmNode& node);
    CFileObj* OpenMissingRecord(OpenRequest& request);
    /// A stored record that cannot be read: an error naming it (the last error), never another
    /// object in its place.
    CFileObj* Unreadable(const OpenRequest& request, const char* key);
    CFileObj* ReopenFresh(OpenRequest& request, CFileObj* open);
    CFileObj* Reclone(OpenRequest& request);
    /// Step 16: sets the keys of a combination name into the new combination object.
    bool ApplyComboName(CFileObj* file, const std::string& name);
    /// Steps 16 and 17 for a file that was not open: the combination keys, the clone and
    /// temporary flags, the placeholder node; then Finish.
    CFileObj* Tail(OpenRequest& request, CFileObj* file);
    CFileObj* Finish(CFileObj* file, int flags);
    /// Where a dialog on the folder starts: the remembered "LastDir\<folder>" value unless
    /// "LastDirDisable" is "1", else startPath.
    std::string StartFolder(const std::string& folder, const std::string& startPath) const;
    /// Remembers the parent of a chosen name as "LastDir\<folder>" when it differs from start.
    void RememberFolder(const std::string& folder, const std::string& start, const std::string& chosen) const;
    bool IsInUse(CFileObj* file) const;
    /// Closes the open database, if any, and forgets its location.
    void CloseDatabase();
    /// The refusals of SaveFile before anything is written; false after the message.
    bool MaySave(CFileObj* file, const std::string& folder, const char* fullName, int flags);
    /// Deletes the stored object of a name (not a folder); true when deleted.
    bool DeleteNode(const char* fullName);
    /// Removes the placeholder record the file made, when that record is still empty, and
    /// forgets it.
    void DropPlaceholder(CFileObj* file);
    /// Writes the record text of a name; false when the store did not take it.
    bool WriteRecord(const std::string& folder, const char* fullName, const std::string& text, int& flags);
    /// How the references of the file follow its new name (dialog 120).
    bool CarryReferences(CFileObj* file, const std::string& newName, const std::string& oldName, int flags);
    /// One pass of CloseAllFiles: closes every candidate; false when the user cancelled.
    bool CloseAllPass(int flags, bool& closedAny);
    /// A database command's start: logs the element and closes what can be closed; false
    /// while objects stay open.
    bool StartDbCommand(const char* element);
    /// Where the database file dialogs start: the data root.
    std::string DataRoot() const;
    /// The filter of the database file dialogs.
    std::string DbFileFilter() const;
    /// Converts a desktop database to an object database file; the location to open, empty
    /// when cancelled or failed.
    std::string ConvertDesktopDatabase(const std::string& source);
    /// A combination object closes with 0x800, or when the simulation of its cell is not open.
    bool ComboCanClose(CFileObj* file, int flags) const;
    /// The rules of CloseFiles for one file (the save question included).
    bool MayClose(CFileObj* file, int flags);
    /// The open files, in hash order.
    RArray<CFileObj*> OpenFiles() const;
    void Register(CFileObj* file, int flags);
    int CloneFlagsOf(int openFlags) const;
    std::string TypeTitle(const CObjType& type) const;
    int Message(const char* key, const char* arg1, const char* arg2, int options, unsigned type = 0) const;
    void LogHist(const std::string& text) const;

    /// The open database; owned, closed with its Delete.
    CDbSystem* m_db = nullptr;
    RMapStringToValue<CFileObj*> m_files;
    RMapValueToString<CFileObj*> m_names;
    RArray<CFileObj*> m_openOrder;
    int m_session = 0;
    COrvixCore* m_core;
    std::string m_location;
    RMapStringToString m_badFiles;
    DbDialogFn m_dialog;
    /// Dialog 120's remembered radio button and check box, for the rest of the run.
    int m_newNameChoice = 0;
    bool m_newNameDontAsk = false;
};

/// The stored objects that an object refers to through its pointers, directly or through
/// other stored objects, each once, every object after those it refers to and the object
/// itself last (objectFirst: depth first in the order first reached, the object first); with
/// useOpen an open object's own XML is read. False on the first object whose text cannot be
/// read or parsed (the list then holds what was collected so far).
bool CollectFileDependencyList(const char* fullName, bool useOpen, CStringArray& list, bool objectFirst = false);
/// The object and every stored or open object it refers to, into a set; false as above.
bool CollectFileDependencies(const char* fullName, CSetEx<std::string>& found);
