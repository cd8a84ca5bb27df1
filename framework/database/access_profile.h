// Access profiles: one profile (CAccess) holds, for an access group, the levels of object
// types and parameters it grants and the ceilings an editor may not exceed; it is read from
// and saved to a signed text file "Users/*.acc". What a profile asks of the catalogs and of
// the core comes through CAccessHost, which the core installs.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class CAccesses;

/// Access levels of a parameter or object type: hidden, shown, shown and editable.
enum AccessLevel : int { ACCESS_NONE = 0, ACCESS_READ = 1, ACCESS_WRITE = 2 };

/// Flags of CAccess::ReadAccessFile.
enum AccessReadFlags : int {
    ACCESS_READ_CEILING = 1,  ///< into the ceiling maps; name, path and edited flag kept
    ACCESS_READ_NOTIFY = 2,   ///< then reload the titles and send 256 with the name
    ACCESS_READ_NO_HMAC = 4,  ///< skip the signature check
    ACCESS_READ_CAP = 8,      ///< cap every level by the ceiling maps
};

/// Flags of CAccess::SaveAccess.
enum AccessSaveFlags : int {
    ACCESS_SAVE_NOTIFY = 0x02,         ///< send 257 with the name after saving
    ACCESS_SAVE_VERIFY = 0x04,         ///< read the saved file back to prove it
    ACCESS_SAVE_ASK_OVERWRITE = 0x08,  ///< ask "QST_ACCESS_OVERWRITE" when the file exists
    ACCESS_SAVE_ASK = 0x10,            ///< ask "QST_ACCESS_SAVE" first
    ACCESS_SAVE_IF_EDITED = 0x20,      ///< save only an edited profile
    ACCESS_SAVE_LOG_USER = 0x40,       ///< log as a user element
};

/// Modes of CAccess::GetLevel (bits 0x38).
enum AccessLevelMode : unsigned {
    ACCESS_MODE_PARAM = 0x00,
    ACCESS_MODE_OBJECT = 0x08,
    ACCESS_MODE_PARAM_CEILING = 0x10,
    ACCESS_MODE_OBJECT_CEILING = 0x18,
    ACCESS_MODE_TYPE_CEILING = 0x20,
};

/// Notifications of the access profiles.
enum AccessNotifyCode : int {
    NOTIFY_ACCESS_CHANGED = 256,  ///< the profile name (text): the active profile changed
    NOTIFY_ACCESS_SAVED = 257,    ///< the profile name (text): a profile was saved
};

/// What an object type tells the ceiling chain.
struct AccessTypeFacts {
    bool isFile = false;
    bool isUnique = false;
    std::string firstRelated;  ///< first of the types that can hold it; empty when none
};

/// What a parameter listing tells the name iteration.
struct AccessParamFacts {
    std::string name;
    std::vector<std::string> objTypes;
    bool pointer = false;  ///< an object reference or a pointer listing
};

/// The catalogs and the core as the profiles see them.
class CAccessHost {
public:
    virtual ~CAccessHost() = default;
    /// False for a type the catalog does not know.
    virtual bool FindType(const std::string& name, AccessTypeFacts& facts) = 0;
    /// The type whose table folder is the first folder of a path (no case); empty when none.
    virtual std::string TypeOfFolder(const std::string& path) = 0;
    /// Every object type, in catalog order.
    virtual std::vector<std::string> TypeNames() = 0;
    /// The parameter behind a name: remote prefix stripped, a remote listing's target.
    virtual std::string ResolveParam(const std::string& name) = 0;
    /// The first object type of the parameter's listing; false when no listing has the name.
    virtual bool ParamFirstType(const std::string& name, std::string& type) = 0;
    /// The parameter listings in a fixed order, for iteration by position.
    virtual size_t ParamCount() = 0;
    virtual bool ParamAt(size_t position, AccessParamFacts& facts) = 0;
    /// True when some object type has an effective level above 0 in the active profile.
    virtual bool AnyTypeAccess() = 0;
    virtual std::string ProgramVersion() = 0;
    virtual int ScienceVersion() = 0;
    /// Disk path of the root's "Users" folder; empty when there is no root.
    virtual std::string UsersFolder() = 0;
    /// Reloads the title tables for an access group.
    virtual void ReloadTitles(const std::string& group) = 0;
    virtual int Notify(int code, void* data) = 0;
    /// Changes the last-error text ("-" prepends, "+" appends, else replaces).
    virtual void ChangeLastError(const char* text) = 0;
    /// A per-user value (notification 768); empty when none.
    virtual std::string RegistryRead(const char* name) = 0;
};

/// The group-name rule: flag 1 allows the prefix form (empty, a trailing '_', a last
/// component of one character), flag 2 reports a failure.
bool AccessNameValid(const char* name, int flags);
/// True when group lies under owner: equal, or owner followed by '_' and more.
bool AccessGroupWithin(const std::string& group, const std::string& owner);

class CAccess {
public:
    /// owner: the manager whose profile list finds enclosing groups (null: none).
    CAccess(CAccessHost* host, CAccesses* owner);

    int GetVersion() const { return m_version; }
    const std::string& GetFilePath() const { return m_filePath; }
    const std::string& GetName() const { return m_name; }
    bool IsEdited() const { return m_edited; }

    /// False for a null or empty path, else ReadAccessFile.
    bool Load(const char* path, int flags);
    /// Reads a profile file (AccessReadFlags). The levels are swapped in only after the
    /// whole read has succeeded, so a failed read leaves the profile as it was.
    bool ReadAccessFile(const char* path, int flags);
    /// Writes the profile to a file and signs it (AccessSaveFlags).
    bool SaveAccess(const char* path, int flags);

    /// The lookup of AccessGetLevel by mode; 0 for other modes.
    int GetLevel(const char* name, unsigned mode);
    int ParamLevel(const std::string& name);
    int ParamCeiling(const std::string& name);
    /// The effective level of an object type: CONSTANTS 1, else own level within TypeCeiling.
    int ObjectLevel(const std::string& type);
    int ObjectCeiling(const std::string& type) const;
    /// The highest level the type's holders allow (see the ceiling chain).
    int TypeCeiling(const std::string& type);

    /// The editor's setters: capped by the ceilings; 0 removes the entry; a change marks the
    /// profile edited.
    void SetObjectLevel(const char* type, int level);
    void SetParamLevel(const char* name, int level);
    /// Ceilings for a profile built in memory (the default profile).
    void SetCeilingObjectLevel(const std::string& type, int level);
    void SetCeilingParamLevel(const std::string& name, int level);
    void SetName(const std::string& name) { m_name = name; }

    /// The next parameter from position that lists the type and passes the filter: bit 0
    /// tests the own level (else the ceiling), bits 1, 2, 3 keep levels 0, 1, 2, 0x10 only
    /// pointers, 0x20 only titled parameters. Null at the end, for an empty type or filter 0.
    const char* FindNextName(size_t& position, const char* type, int filter);

private:
    using LevelMap = std::unordered_map<std::string, int>;
    struct Levels {
        LevelMap types;
        LevelMap params;
    };
    /// What a read gives before it is swapped in.
    struct ReadResult {
        Levels levels;
        int version = 0;
        std::string name;
        int reductions = 0;
    };
    bool ParseFile(const char* path, int flags, ReadResult& result);
    /// The signature step of a read; may replace the result's levels by re-signed ones.
    bool CheckSignature(const char* path, int flags, ReadResult& result);
    bool ResignFile(const char* path, const std::string& parentFile, ReadResult& result);
    bool WriteFile(const char* path);
    int OwnTypeLevel(const std::string& type, int absent) const;
    static int Find(const LevelMap& map, const std::string& key, int absent = 0);
    static void Store(LevelMap& map, const std::string& key, int level);

    CAccessHost* m_host;
    CAccesses* m_owner;
    int m_version = 0;
    std::string m_filePath;
    std::string m_name;
    bool m_edited = false;
    Levels m_ceiling;
    Levels m_own;
    std::string m_nextName;  ///< FindNextName's answer
};
