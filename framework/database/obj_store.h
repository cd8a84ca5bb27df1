// The object store behind a database: nodes (folders and objects) found and created by
// their XML-encoded full names, finds over records, the records' owner information, object
// type tables, information values, synchronous writes, SQL statements and closing. Every store (in memory,
// SQLite, folder, HTTP) implements this interface; the database operations of db_sys.h sit
// on top of it.
#pragma once
#include <memory>
#include <string>

/// Node flags: what a node is, and the creation flags of DbSysNewNode.
enum NodeFlags : unsigned {
    NODE_OBJECT = 0x1,      ///< the node is an object (clear for a folder)
    NODE_FOLDER = 0x8,      ///< creation: make a folder instead of an object
    NODE_SUPER_USER = 0x400 ///< creation: with the access layer's super-user state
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

/// Who owns a stored object and may change it, and when it was stored.
struct DbUserInfo {
    std::string owner;
    std::string group;  ///< the access group that owns the record
    std::string perms;  ///< the permission text
    std::string date;
};

class QuelmDataStore {
public:
    virtual ~QuelmDataStore() = default;
    /// The node of an XML-encoded full name (an object, or a folder that holds objects);
    /// null when there is none.
    virtual QuelmNodePtr GetNode(const std::string& path) = 0;
    /// Creates an object (a folder with NODE_FOLDER) in a table at an XML-encoded full name,
    /// with its data; null when the store refuses.
    virtual QuelmNodePtr NewNode(const std::string& table, const std::string& path, unsigned flags,
                                 const std::string& data) = 0;
    /// Finds the records of an XML-encoded full name (kFindRecord); null when none matches.
    virtual QuelmFindPtr Find(const std::string& path, int mode) = 0;
    /// The owner, group, permission text and date of the object at an XML-encoded full name;
    /// false when no object is stored there.
    virtual bool GetUserInfo(const std::string& path, DbUserInfo& info) const = 0;
    /// Sets them; false when no object is stored there or the store refuses.
    virtual bool SetUserInfo(const std::string& path, const DbUserInfo& info) = 0;
    /// Registers an object type with its table, making the table when missing; false when refused.
    virtual bool AddType(const std::string& table, const std::string& typeName) = 0;
    /// Stores an information value of the database; false when refused.
    virtual bool SetInfo(const std::string& key, const std::string& value) = 0;
    /// An information value; empty when there is none.
    virtual std::string GetInfo(const std::string& key) const = 0;
    /// Synchronous writes on (1) or off (0); the store's result.
    virtual int SetSynchronous(int on) = 0;
    /// Executes an SQL statement; the store's result (0 failure).
    virtual int ExecSql(const std::string& sql) = 0;
    /// Closes the store; later operations fail. 1 on success.
    virtual int Close() = 0;
    virtual bool IsOpen() const = 0;
    /// True when the store refuses writes.
    virtual bool IsReadOnly() const = 0;
};
