// The object store behind a database: the operations every store (SQLite, folder, HTTP, and
// the in-memory store of the tests) offers to the database system, its nodes and the file
// system. QuelmDataStore_Base holds what all stores share (location, owner, open and read-only
// flags, the table of type names) with the defaults of the operations a store may leave out.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/database/quelm_node.h"

class CDbSystem;
struct sqlite3;

/// Creation flags of DbSysNewNode and a store's NewNode.
enum NewNodeFlags : unsigned {
    NEWNODE_FOLDER = 0x1,       ///< make a folder instead of an object
    NEWNODE_SUPER_USER = 0x400  ///< with the access layer's super-user state
};

/// The file system's find of one record by its full name, with its data: a mode outside the
/// flags of a search, which the function API never passes on.
inline constexpr int kFindRecord = 0x10000;

/// Who owns a stored object and may change it, and when it was stored.
struct DbUserInfo {
    std::string owner;
    std::string group;  ///< the access group that owns the record
    std::string perms;  ///< the permission text
    std::string date;
};

/// A record of a listing or walk: where it lies, its name, and its data or owner information.
struct DbRecordRow {
    std::string folder;
    std::string name;
    std::string data;
    DbUserInfo user;
};

/// The find of one record: one result, the record's stored path and data.
class QuelmRecordFind : public QuelmFind {
public:
    QuelmRecordFind(QuelmDataStore* store, std::string path, std::string data)
        : QuelmFind(store), m_path(std::move(path)), m_data(std::move(data)) {}
    void Close() override { delete this; }
    int Count() override { return 1; }
    QuelmFind* Dup() override;
    const char* GetInfo(int field) override;
    int SeekRelative(int offset) override { return Seek(m_position < 0 ? -1 : m_position + offset); }
    int Seek(int index) override { return m_position = index == 0 ? 0 : -1; }

private:
    std::string m_path;
    std::string m_data;
    std::string m_field;
};

/// The field of a find's result from its stored path (FIND_INFO_TEXT to FIND_INFO_FOLDER);
/// false for another field.
bool FindPathField(const std::string& path, int field, std::string& text);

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

    /// Removes the space of deleted records from the file.
    virtual bool Compact() = 0;

    // Listings: one is current per store, and starting one replaces the last. Folder listing:
    // BeginListing, ListFolder, NextListed until null, EndListing; type listing: BeginListing,
    // ListTable, NextTableRow until null; subtree listing: BeginSubtree, ListSubtree,
    // NextSubtreeRow until false, EndSubtree; walk: BeginData, NextData until false, EndData.
    /// Ends any listing; the store is open.
    virtual bool BeginListing() = 0;
    /// Lists the records directly in a folder, by name. The condition, when not empty, is SQL
    /// that the program wrote (never a value from outside); true when a row came back.
    virtual bool ListFolder(const std::string& table, const std::string& folder, const char* condition) = 0;
    /// The rows of the current listing.
    virtual int ListCount() = 0;
    /// The name of the next object of the folder listing with its owner information (when
    /// asked); null at the end. The text lives until the next call.
    virtual const char* NextListed(DbUserInfo* info) = 0;
    virtual bool EndListing() = 0;
    /// Lists every record of a type, by name.
    virtual bool ListTable(const std::string& table) = 0;
    /// The folder path, '\' and the name of the next record of the type listing (its date,
    /// owner and permissions when asked); null at the end.
    virtual const char* NextTableRow(DbUserInfo* info) = 0;
    virtual bool BeginSubtree() = 0;
    virtual bool EndSubtree() = 0;
    /// Lists the records of a folder and of every folder below it, by path and name.
    virtual bool ListSubtree(const std::string& table, const std::string& folder) = 0;
    /// The next row of a subtree listing (no data); false at the end.
    virtual bool NextSubtreeRow(DbRecordRow& row) = 0;
    /// Starts a walk over every record of a type with its data and gives the first.
    virtual bool BeginData(const std::string& table, DbRecordRow& row) = 0;
    virtual bool NextData(DbRecordRow& row) = 0;
    virtual void EndData() = 0;
    virtual int CountTable(const std::string& table) = 0;
    /// The objects in a folder (and below it when recursive); folder markers are not counted.
    virtual int CountInFolder(const std::string& folder, const std::string& table, bool recursive) = 0;
    /// While DbAutofix is on: the full path of the one record of the type with the path's
    /// last name; false when none or several have it.
    virtual bool FindPaths(const std::string& path, std::string& fullPath) = 0;

    // Nodes. The store owns what it gives; callers give nodes up with their Release.
    /// Makes a node for every folder of every type (the last step of opening).
    virtual bool ListFolders() = 0;
    /// The node of a path; null when there is none. An empty path gives the root.
    virtual QuelmNode* GetNode(const std::string& path) = 0;
    /// The node of a path, making the missing nodes on the way: folders, and an object last
    /// when the node flags have NODE_OBJECT. Options bit 2 marks a new node new.
    virtual QuelmNode* GetNodeCreate(const std::string& path, int nodeFlags, int options) = 0;
    /// A new node of the store's kind named after the path's last name.
    virtual QuelmNode* MakeNode(const std::string& path, QuelmNode* parent, int nodeFlags) = 0;

    // The file system's record operations, by XML-encoded full name.
    /// Creates an object (a folder with NEWNODE_FOLDER) in a table at a name, with its data;
    /// null when the store refuses.
    virtual QuelmNode* NewNode(const std::string& table, const std::string& path, unsigned flags,
                               const std::string& data) = 0;
    /// Finds the records of a name (kFindRecord); null when none matches.
    virtual QuelmFind* Find(const std::string& path, int mode) = 0;
    /// The owner information of the object at a name; false when no object is stored there.
    virtual bool GetUserInfo(const std::string& path, DbUserInfo& info) = 0;
    /// Sets it; false when no object is stored there or the store refuses.
    virtual bool SetUserInfo(const std::string& path, const DbUserInfo& info) = 0;

    /// Creates the object at an encoded path through the store's nodes, or with overwrite
    /// replaces the data and owner information of the one stored there. A null owner, group,
    /// permission text or date takes a new record's default (keeps a replaced record's).
    virtual bool CreateObject(const std::string& path, const std::string& data, bool overwrite, const char* owner,
                              const char* group, const char* permissions, const char* date) = 0;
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
    bool BeginListing() override { return false; }
    bool ListFolder(const std::string&, const std::string&, const char*) override { return false; }
    int ListCount() override { return 0; }
    const char* NextListed(DbUserInfo*) override { return nullptr; }
    bool EndListing() override { return true; }
    bool ListTable(const std::string&) override { return false; }
    const char* NextTableRow(DbUserInfo*) override { return nullptr; }
    bool BeginSubtree() override { return BeginListing(); }
    bool EndSubtree() override { return EndListing(); }
    bool ListSubtree(const std::string&, const std::string&) override { return false; }
    bool NextSubtreeRow(DbRecordRow&) override { return false; }
    bool BeginData(const std::string&, DbRecordRow&) override { return false; }
    bool NextData(DbRecordRow&) override { return false; }
    void EndData() override {}
    int CountTable(const std::string&) override { return 0; }
    int CountInFolder(const std::string&, const std::string&, bool) override { return 0; }
    bool FindPaths(const std::string&, std::string&) override { return false; }
    bool ListFolders() override { return IsOpen(); }
    /// When open, a fresh object node of the path.
    QuelmNode* GetNode(const std::string& path) override;
    QuelmNode* GetNodeCreate(const std::string&, int, int) override { return nullptr; }
    QuelmNode* MakeNode(const std::string&, QuelmNode*, int) override { return nullptr; }
    QuelmNode* NewNode(const std::string&, const std::string&, unsigned, const std::string&) override {
        return nullptr;
    }
    QuelmFind* Find(const std::string&, int) override { return nullptr; }
    bool GetUserInfo(const std::string&, DbUserInfo&) override { return false; }
    bool SetUserInfo(const std::string&, const DbUserInfo&) override { return false; }
    bool CreateObject(const std::string&, const std::string&, bool, const char*, const char*, const char*,
                      const char*) override {
        return false;
    }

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
