// CFileSys: the core's register of open file objects and its link to the open object
// database. Every request to open an object by name ends in FileOpen and OpenOrCreateFile,
// which serve it from an open file, a stored record, the type's default file, a clone or an
// internal object. Saving, deleting and closing files are here in the form opening needs.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "framework/database/obj_store.h"
#include "framework/util/containers.h"

class CAttr;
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

/// NewFileObj flag: the object starts as a top-level object.
inline constexpr int OBJC_FROM_LOAD = 0x100;

/// Flags of CFileSys::CloneFile.
enum CloneFlags : int {
    CLONE_ASK_NAME = 0x8,
    CLONE_TEMPORARY = 0x10,
    CLONE_MARK = 0x80,
};

/// The database dialogs the file system asks for: open (choose a stored object) and save
/// (choose a name). The interface installs them; without one every dialog is cancelled.
struct DbDialogRequest {
    enum Kind { OPEN, SAVE } kind;
    std::string folder;       ///< the object type's folder
    std::string startFolder;  ///< where the dialog starts
    std::string preselect;
};
using DbDialogFn = std::function<std::string(const DbDialogRequest& request)>;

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

    // The database.
    /// Takes a store as the open database (closing any other) under its location text.
    void AttachStore(std::unique_ptr<QuelmDataStore> store, const std::string& location);
    QuelmDataStore* Store() const { return m_store.get(); }
    const std::string& DatabaseLocation() const { return m_location; }
    /// The open database holds an object (not a folder) at the name.
    bool IsStoredObject(const char* fullName) const;
    /// The store refuses writes, or no database is open.
    bool IsDBReadOnly() const;
    /// The interface's database dialogs.
    void SetDialog(DbDialogFn dialog) { m_dialog = std::move(dialog); }

    // Saving and closing.
    /// Stores an object under a full name (flags 0x1 clear modified, 0x2 clear never
    /// stored, 0x4 force, 0x40 messages not shown); true when stored.
    bool SaveFile(CSubObj* object, const char* fullName, int flags);
    /// The full name the user chooses to save under; false when none was chosen.
    bool SaveAs(const char* fullName, const char* preselect, std::string& chosen);
    /// Closes one file object (flag 0x2 forced; 0x1 then closes files nobody needs).
    void DeleteFile(CFileObj* file, int flags);
    /// Closes every idle open file of a closable type; returns how many were closed.
    int CloseFiles(int flags);
    /// Re-keys the open file of oldName under newName; with flag 0x1 the references of other
    /// open objects follow it. False when the names are not two names of one folder.
    bool ReplaceReferences(const std::string& newName, const std::string& oldName, int flags);
    /// Replaces the reference text from by to in every open object.
    void MarkFiles(const char* from, const char* to);
    /// Deletes the stored record of a name; true when an object was deleted.
    bool DeleteStoredObject(const char* fullName);
    /// Closes every file, ignoring all rules (the core's shut-down).
    void DeleteAllFiles();

    /// The function API's guard: this is the live core's file system and its state is sound.
    bool IsValid() const;
    COrvixCore* Core() const { return m_core; }

private:
    struct OpenRequest;
    CFileObj* Decide(OpenRequest& request);
    CFileObj* OpenStoredRecord(OpenRequest& request, QuelmNode& node);
    CFileObj* OpenMissingRecord(OpenRequest& request);
    CFileObj* FallBack(OpenRequest& request);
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
    /// A combination object closes with 0x800, or when the simulation of its cell is not open.
    bool ComboCanClose(CFileObj* file, int flags) const;
    /// The rules of CloseFiles for one file (the save question included).
    bool MayClose(CFileObj* file, int flags);
    /// The open files, in hash order.
    RArray<CFileObj*> OpenFiles() const;
    void Register(CFileObj* file, int flags);
    std::string NextFreeName(const std::string& name) const;
    int CloneFlagsOf(int openFlags) const;
    std::string TypeTitle(const CObjType& type) const;
    int Message(const char* key, const char* arg1, const char* arg2, int options, unsigned type = 0) const;
    void LogHist(const std::string& text) const;

    std::unique_ptr<QuelmDataStore> m_store;
    RMapStringToValue<CFileObj*> m_files;
    RMapValueToString<CFileObj*> m_names;
    RArray<CFileObj*> m_openOrder;
    int m_session = 0;
    COrvixCore* m_core;
    std::string m_location;
    RMapStringToString m_badFiles;
    DbDialogFn m_dialog;
};
