// Folder permissions: which access groups may read, write, create and delete records in each
// folder of the object database. One table, owned by the core, is read from the signed text
// file "Users/quelm.prm" (or built from two defaults) and written back after every change.
// What the table asks of the access profiles, the catalog and the core comes through
// CPermissionsHost, which the core installs.
#pragma once
#include <map>
#include <string>
#include <vector>

/// Permission flags, one letter each in the text form "RWCD".
enum PermissionFlag : unsigned {
    PERM_READ = 1,
    PERM_WRITE = 2,
    PERM_CREATE = 4,
    PERM_DELETE = 8,
    PERM_ALL = 15,
};

/// Mode bits of the look-ups (CPermissions::Collect and PermissionsGetFlags).
enum PermissionMode : int {
    PERM_MODE_PROFILES = 0x03,   ///< accept groups within a loaded profile's group
    PERM_MODE_WALK_UP = 0x04,    ///< the parent folders too
    PERM_MODE_FALL_BACK = 0x08,  ///< the access level when no record names the active group
    PERM_MODE_ACTIVE = 0x10,     ///< the active profile's group
    PERM_MODE_ADMIN = 0x20,      ///< the administrator's group
};

/// The access profiles, the catalog and the core as the permissions see them.
class CPermissionsHost {
public:
    virtual ~CPermissionsHost() = default;
    /// Disk path of "Users/quelm.prm" under the root; empty when there is no root.
    virtual std::string FilePath() = 0;
    /// The access group rule without the prefix form.
    virtual bool GroupNameValid(const std::string& group) = 0;
    /// CAccesses::FindCached: the group lies within a loaded profile's group (mode bits 0, 1).
    virtual bool ProfileFamily(const std::string& group, int mode) = 0;
    /// The group lies within the administrator's (else the active profile's) name.
    virtual bool AdminOwns(const std::string& group) = 0;
    virtual std::string ActiveName() = 0;
    /// AccessGetAdmin: the calling thread's administrator profile, else the active one.
    virtual std::string AdminName() = 0;
    /// The calling thread's super-user switch.
    virtual bool SuperUser() = 0;
    /// The object type of a folder: its table folder and the active profile's effective
    /// level of it. False when the folder names no type.
    virtual bool FolderType(const std::string& folder, std::string& tableFolder, int& level) = 0;
    /// The user name a saved file names (UserGetUserName).
    virtual std::string UserName() = 0;
    virtual std::string ProgramVersion() = 0;
    virtual int ScienceVersion() = 0;
    /// Changes the last-error text ("-" prepends, "+" appends, else replaces).
    virtual void ChangeLastError(const char* text) = 0;
};

/// A folder's rights for one group, and when they were set.
struct CPermRecord {
    std::string folder;  ///< decoded, no leading '\'; "" is the root folder
    std::string group;
    unsigned flags = 0;
    double date = 0;  ///< OLE date of the last change
    bool dateValid = false;

    /// Stores the decoded folder without one leading '\', the group, the flags and the date of
    /// the text (now when null).
    void Set(const char* folderText, const std::string& groupName, unsigned newFlags, const char* dateText);
    /// New flags stamp the record with the current time; true when they changed.
    bool SetFlags(unsigned newFlags);
    /// The record order against a folder and a group (null: every group of the folder):
    /// negative when the record sorts first.
    int Compare(const std::string& keyFolder, const char* keyGroup) const;
};

class CPermissions {
public:
    /// A table that reaches the host (null: a table with no host reads and writes nothing).
    explicit CPermissions(CPermissionsHost* host = nullptr) : m_host(host) {}
    ~CPermissions();
    CPermissions(const CPermissions&) = delete;
    CPermissions& operator=(const CPermissions&) = delete;

    /// Becomes the live table, empty, on the host.
    void Install(CPermissionsHost* host);
    /// Forgets the records and the host; the table is no longer live.
    void Reset();

    CPermissionsHost* Host() const { return m_host; }
    int Version() const { return m_version; }
    bool IsLoaded() const { return m_loaded; }
    bool IsModified() const { return m_modified; }
    const std::vector<CPermRecord>& Records() const { return m_records; }

    /// Reads a signed permissions file in place of the records. A bad row, a bad signature
    /// or a file of another form fails the read (with its messages) and keeps the table whole.
    bool Load(const char* path);
    /// The two built-in records: E2 and E2_VOSK with every flag on the root folder.
    void LoadDefaults();
    /// Writes the table, signed, to the path (null: the host's file).
    bool Save(const char* path = nullptr);
    /// Merges another permissions file: its records replace those of the same folder and
    /// group. Saves.
    bool Import(const char* path);

    /// The OR of the collected flags; -1 when the collection fails or is empty.
    int GetFlags(const char* folder, const char* group, int mode);
    /// The records that apply to a folder, by group (a nearer folder's record wins).
    bool Collect(std::map<std::string, CPermRecord>& found, const char* folder, const char* group, int mode);
    /// Puts a record in; a record of the same folder and group takes its flags and date only
    /// when they are newer. The index, or -1 for a folder or group that could not be written.
    int SetRecord(const CPermRecord& record);
    /// SetRecord of a record stamped now.
    int Set(const char* folder, const std::string& group, unsigned flags);
    /// Removes the folder's record of the group, or (null group) those the administrator
    /// owns; the first index, or -1 when the folder (or the group's record) has none.
    int RemoveRecord(const char* folder, const char* group);
    /// The record of exactly the folder and group, else (walkUp) of the nearest parent.
    const CPermRecord* FindInherited(const char* folder, const char* group, bool walkUp) const;
    /// The first record not ordered before the folder and group.
    size_t LowerBound(const std::string& folder, const char* group) const;
    void Sort();

    /// PermissionsGetFlags: the active group's (mode 0x10) and/or the administrator's (0x20)
    /// flags, OR-ed; 15 for the super-user; -1 when a look-up finds nothing.
    unsigned FlagsFor(const char* folder, int mode);
    /// PermissionsGetMask: every group's flags on a folder, walked up, with the fall-back;
    /// -1 for a null folder or when nothing applies.
    int Mask(const char* folder);
    /// PermissionsSetFlags: the administrator group's flags on a folder, within the folder's
    /// mask; a flag the group does not hold yet only where it may create. Saves. The flags
    /// set, or -1.
    int SetAdminFlags(const char* folder, int flags);
    /// The records of a renamed folder (not of its sub-folders) move to the new name; saved.
    void OnRename(const char* oldFolder, const char* newFolder);
    /// Logs a deleted record or folder and saves; no record changes.
    void OnDelete(const char* path);

private:
    /// What reading a file gave.
    enum class ReadResult { Unreadable, OtherForm, Refused, Loaded };
    ReadResult ReadText(const char* path);
    bool RefuseOtherForm(const char* path, ReadResult result);
    /// Reports a bad row: its message, the errors log, the reading's end.
    void ReportRow(const char* key, int lineNumber, const char* path, const std::string& line);
    /// Puts a record in: an existing one of its folder and group takes it when newerOnly is
    /// off or its date is later.
    int Put(const CPermRecord& record, bool newerOnly);
    CPermRecord* FindExact(const std::string& folder, const std::string& group);
    std::string FileText();
    std::string FilePath(const char* path);

    CPermissionsHost* m_host;
    int m_version = 3;
    bool m_loaded = false;
    bool m_modified = false;
    std::vector<CPermRecord> m_records;  ///< in record order
};

/// The live table (the core's, once its start-up has reached the permissions); null when none.
CPermissions* PermissionsLive();

/// Start-up: the live table on the host, from the defaults (offered for saving) or the file.
bool PermissionsStart(CPermissions& table, CPermissionsHost* host, bool defaults);
/// Reads the host's file into the live table; false (with the last error) keeps it whole.
bool PermissionsLoad();
/// The live table becomes the two built-in records.
bool PermissionsLoadDefaults();

/// The text form of a mask: four characters of "RWCD" with '-' for each absent flag;
/// "****" above 15.
std::string PermissionsText(unsigned flags);
/// A text form to a mask: up to four of "RWCD-" in any order; 0 for anything else.
unsigned PermissionsParse(const char* text);
/// The title of a mask's named level ("STR_FULL" ... "STR_SPECIAL").
const char* PermissionLevelText(unsigned flags);
