// The object store behind a database: the operations every store (SQLite, folder, HTTP, and
// the in-memory store of the tests) offers to the database system, its nodes and the file
// system. QuelmDataStore_Base holds what all stores share (location, owner, open and read-only
// flags, the table of type names) with the defaults of the operations a store may leave out.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDbSystem;
struct sqlite3;

/// Node flags: what a node is, and the creation flags of DbSysNewNode.
enum NodeFlags : unsigned {
    NODE_OBJECT = 0x1,       ///< the node is an object (clear for a folder)
    NODE_FOLDER = 0x8,       ///< creation: make a folder instead of an object
    NODE_SUPER_USER = 0x400  ///< creation: with the access layer's super-user state
};

/// Find modes and the fields a find gives.
inline constexpr int kFindRecord = 19;  ///< the record of one full name, with its data
enum FindInfoField : int { FIND_INFO_DATA = 12 };

/// One node of a store. Destroying it releases it; its record stays in the store.
class QuelmNode {
public:
    virtual ~QuelmNode() = default;
    virtual unsigned GetFlags() const = 0;
    bool IsObject() const { return (GetFlags() & NODE_OBJECT) != 0; }
    /// True when the record's data was read into the node.
    virtual bool IsLoaded() const = 0;
    virtual const std::string& GetData() const = 0;
    virtual void SetData(const std::string& data) = 0;
    /// Writes the node's data back to its record; mode 3 as super user. 1 on success, 0 on failure.
    virtual int Close(int mode) = 0;
    /// Deletes the record (mode 1 when its data is loaded, else 3); true on success.
    virtual bool Delete(int mode) = 0;
};

using QuelmNodePtr = std::unique_ptr<QuelmNode>;

/// A find over the records of a store.
class QuelmFind {
public:
    virtual ~QuelmFind() = default;
    /// A field of the record found (FindInfoField); empty when it has none.
    virtual std::string Info(int field) = 0;
    /// Ends the find.
    virtual void Close() = 0;
};

using QuelmFindPtr = std::unique_ptr<QuelmFind>;

/// The find of one record: it gives the record's data until it is closed.
class QuelmRecordFind : public QuelmFind {
public:
    explicit QuelmRecordFind(std::string data) : m_data(std::move(data)) {}
    std::string Info(int field) override {
        return field == FIND_INFO_DATA && m_open ? m_data : std::string();
    }
    void Close() override { m_open = false; }

private:
    std::string m_data;
    bool m_open = true;
};

/// Who owns a stored object and may change it, and when it was stored.
struct DbUserInfo {
    std::string owner;
    std::string group;  ///< the access group that owns the record
    std::string perms;  ///< the permission text
    std::string date;
};

/// The most type names a store keeps.
inline constexpr int kMaxStoreTypes = 50;

class QuelmDataStore {
public:
    virtual ~QuelmDataStore() = default;
    /// The text the store was created with (a database file's full path, ":memory:", a root).
    virtual const std::string& GetLocation() const = 0;
    /// "sqlite2", "file", "http", or the tests' "memory".
    virtual const char* GetTypeName() const = 0;
    /// The database is locked against changes.
    virtual bool IsLocked() = 0;
    virtual bool IsOpen() const = 0;
    /// True when the store refuses writes.
    virtual bool IsReadOnly() const = 0;
    /// Destroys the store and everything it opened.
    virtual void Release() = 0;

    /// Creates a new empty database of the store's kind with the types.
    virtual bool CreateDatabase(const std::string& location, const std::vector<std::string>& types) = 0;
    virtual bool IsTypeKnown(const std::string& type) = 0;
    /// Makes room for the objects of a type (its table); true when it already has it.
    virtual bool AddType(const std::string& type) = 0;
    /// Open, writable, and the active access profile may write objects of the type.
    virtual bool CanWrite(const std::string& type) = 0;
    /// Synchronous writes on or off (off for bulk work).
    virtual bool SetSynchronous(bool on) = 0;
    /// Frees what the last record copy kept.
    virtual void EndCopy() = 0;
    virtual bool ExecSql(const std::string& sql) = 0;
    /// The SQLite connection; null for other stores.
    virtual sqlite3* GetSqlHandle() = 0;
    /// The store keeps database properties.
    virtual bool HasDbInfo() = 0;
    /// A database property; none when absent. A null property forgets the cached values.
    virtual std::optional<std::string> GetInfo(const char* property) = 0;
    /// Stores a property; its previous value, none when there was none or it was not stored.
    virtual std::optional<std::string> SetInfo(const std::string& property, const std::string& value) = 0;
    /// The database that created the store; null when none.
    virtual CDbSystem* GetDbSystem() const = 0;
    virtual bool Compact() = 0;

    // The table of type names (at most kMaxStoreTypes), in the order added.
    /// Index of the new entry; -1 for an empty name or a full table.
    virtual int AddTypeName(const std::string& name) = 0;
    virtual int TypeCount() const = 0;
    /// Index of the first entry equal to the name ignoring ASCII case; -1 when none.
    virtual int FindType(const std::string& name) const = 0;
    /// The name at an index; null outside 0 .. count-1.
    virtual const char* TypeName(int index) const = 0;
    /// A path arrived without its XML encoding.
    virtual bool HasObsoleteEncodings() const = 0;
    virtual void SetObsoleteEncodings(bool obsolete) = 0;

    // Records by name and folder path (the type first, one leading '\' ignored), both
    // XML-encoded. A record is found exactly, else ignoring ASCII case; a write changes only
    // that one row and fails when several rows differ from the name only in case.
    /// The record's data; false when there is none.
    virtual bool ReadData(const std::string& name, const std::string& folder, std::string& data) = 0;
    /// Replaces the data of an existing record and stamps the current date; true when exactly
    /// one record changed.
    virtual bool SaveData(const std::string& name, const std::string& folder, const std::string& data) = 0;
    /// Adds a record, making room for its type first when the store has none.
    virtual bool InsertRecord(const std::string& name, const std::string& folder, const std::string& data,
                              const DbUserInfo& user) = 0;
    /// Deletes the record; with an empty name the folder and everything below it.
    virtual bool Delete(const std::string& name, const std::string& folder) = 0;
    /// A record is stored at the name in the folder; kind 1 asks for an object.
    virtual bool Exists(const std::string& folder, const std::string& name, int kind) = 0;
    /// Moves a record to another name and folder of the same type.
    virtual bool Move(const std::string& name, const std::string& folder, const std::string& newName,
                      const std::string& newFolder) = 0;
    virtual bool Rename(const std::string& name, const std::string& folder, const std::string& newName) = 0;
    /// Renames a folder with the folders below it.
    virtual bool RenameFolder(const std::string& folder, const std::string& newFolder) = 0;
    virtual bool GetDate(const std::string& name, const std::string& folder, std::string& date) = 0;
    /// Owner, group, permissions ("" under 4 characters) and date; "(null)" reads as empty.
    virtual bool GetOwnerInfo(const std::string& name, const std::string& folder, DbUserInfo& info) = 0;
    virtual bool ChangeOwner(const std::string& folder, const std::string& name,
                             const std::string& owner) = 0;
    /// Sets the permission text and, when one is given, the group.
    virtual bool SetPermission(const std::string& folder, const std::string& name, const std::string* group,
                               const std::string& permissions) = 0;
    /// Inserts a copy of the record with its owner, group, permissions and date into the target.
    virtual bool CopyRecordTo(const std::string& name, const std::string& folder, QuelmDataStore& target) = 0;

    // The file system's record operations, by XML-encoded full name.
    /// The node of a name (an object, or a folder that holds objects); null when there is none.
    virtual QuelmNodePtr GetNode(const std::string& path) = 0;
    /// Creates an object (a folder with NODE_FOLDER) in a table at a name, with its data;
    /// null when the store refuses.
    virtual QuelmNodePtr NewNode(const std::string& table, const std::string& path, unsigned flags,
                                 const std::string& data) = 0;
    /// Finds the records of a name (kFindRecord); null when none matches.
    virtual QuelmFindPtr Find(const std::string& path, int mode) = 0;
    /// The owner information of the object at a name; false when no object is stored there.
    virtual bool GetUserInfo(const std::string& path, DbUserInfo& info) = 0;
    /// Sets it; false when no object is stored there or the store refuses.
    virtual bool SetUserInfo(const std::string& path, const DbUserInfo& info) = 0;
};

/// What every store shares, and the defaults of the operations a store may leave out.
class QuelmDataStore_Base : public QuelmDataStore {
public:
    QuelmDataStore_Base(std::string location, CDbSystem* owner);

    const std::string& GetLocation() const override { return m_location; }
    bool IsLocked() override { return false; }
    bool IsOpen() const override { return m_open; }
    bool IsReadOnly() const override { return m_readOnly; }
    void Release() override { delete this; }
    bool ExecSql(const std::string&) override { return false; }
    sqlite3* GetSqlHandle() override { return nullptr; }
    bool HasDbInfo() override { return false; }
    std::optional<std::string> GetInfo(const char*) override { return std::nullopt; }
    std::optional<std::string> SetInfo(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    CDbSystem* GetDbSystem() const override { return m_owner; }
    bool Compact() override { return false; }
    bool CanWrite(const std::string& type) override;

    int AddTypeName(const std::string& name) override;
    int TypeCount() const override { return static_cast<int>(m_types.size()); }
    int FindType(const std::string& name) const override;
    const char* TypeName(int index) const override;
    bool HasObsoleteEncodings() const override { return m_obsoleteEncodings; }
    void SetObsoleteEncodings(bool obsolete) override { m_obsoleteEncodings = obsolete; }

    /// A store without records of its own answers none.
    bool ReadData(const std::string&, const std::string&, std::string&) override { return false; }
    bool SaveData(const std::string&, const std::string&, const std::string&) override { return false; }
    bool InsertRecord(const std::string&, const std::string&, const std::string&,
                      const DbUserInfo&) override {
        return false;
    }
    bool Delete(const std::string&, const std::string&) override { return false; }
    bool Exists(const std::string&, const std::string&, int) override { return false; }
    bool Move(const std::string&, const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    bool Rename(const std::string&, const std::string&, const std::string&) override { return false; }
    bool RenameFolder(const std::string&, const std::string&) override { return false; }
    bool GetDate(const std::string&, const std::string&, std::string&) override { return false; }
    bool GetOwnerInfo(const std::string&, const std::string&, DbUserInfo&) override { return false; }
    bool ChangeOwner(const std::string&, const std::string&, const std::string&) override { return false; }
    bool SetPermission(const std::string&, const std::string&, const std::string*,
                       const std::string&) override {
        return false;
    }
    bool CopyRecordTo(const std::string&, const std::string&, QuelmDataStore&) override { return false; }
    QuelmNodePtr GetNode(const std::string&) override { return nullptr; }
    QuelmNodePtr NewNode(const std::string&, const std::string&, unsigned, const std::string&) override {
        return nullptr;
    }
    QuelmFindPtr Find(const std::string&, int) override { return nullptr; }
    bool GetUserInfo(const std::string&, DbUserInfo&) override { return false; }
    bool SetUserInfo(const std::string&, const DbUserInfo&) override { return false; }

protected:
    /// Forgets every type name.
    void ClearTypeNames() { m_types.clear(); }

    std::string m_location;
    CDbSystem* m_owner;
    bool m_open = false;
    bool m_readOnly = false;

private:
    std::vector<std::string> m_types;
    bool m_obsoleteEncodings = false;
};

/// Gives a store up through its Release.
struct QuelmStoreRelease {
    void operator()(QuelmDataStore* store) const {
        if (store) store->Release();
    }
};
using QuelmStorePtr = std::unique_ptr<QuelmDataStore, QuelmStoreRelease>;
