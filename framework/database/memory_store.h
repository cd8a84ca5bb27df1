// An object store held in memory: records by full name (path and name) with their table and
// owner information, information values, folders implied by the paths of their objects, the registered tables,
// and a journal of the writes and statements it received. It stands in for a database in
// tests and keeps no file; stores made over one CMemoryDatabase share its records, so a
// database can be closed and opened again.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

/// The contents of an in-memory database.
struct CMemoryDatabase {
    struct Record {
        std::string table;
        std::string data;
        bool object = true;
        DbUserInfo user;
    };
    /// Records by lower-cased full name.
    std::map<std::string, Record> records;
    /// Registered object type tables, lower-cased.
    std::set<std::string> tables;
    /// Information values by key.
    std::map<std::string, std::string> infos;
    /// "write <path>", "delete <path>" and each SQL statement, in order.
    std::vector<std::string> journal;
    bool readOnly = false;
    bool synchronous = true;
    /// Nodes fail to close, as they do when the store's write fails.
    bool closeFails = false;
};

class CMemoryStore : public QuelmDataStore_Base {
public:
    explicit CMemoryStore(std::shared_ptr<CMemoryDatabase> database = std::make_shared<CMemoryDatabase>(),
                          CDbSystem* owner = nullptr);

    const char* GetTypeName() const override { return "memory"; }
    bool IsReadOnly() const override { return m_db->readOnly; }
    /// A memory database is made by opening it: nothing to create.
    bool CreateDatabase(const std::string&, const std::vector<std::string>&) override { return false; }
    bool IsTypeKnown(const std::string& type) override;
    bool AddType(const std::string& type) override;
    bool SetSynchronous(bool on) override;
    void EndCopy() override {}
    /// Takes the transaction statements and refuses every other text.
    bool ExecSql(const std::string& sql) override;
    bool HasDbInfo() override { return true; }
    std::optional<std::string> GetInfo(const char* property) override;
    std::optional<std::string> SetInfo(const std::string& property, const std::string& value) override;

    /// A free node of the object or folder at the path, an object's data read.
    QuelmNode* GetNode(const std::string& path) override;
    QuelmNode* NewNode(const std::string& table, const std::string& path, unsigned flags,
                       const std::string& data) override;
    QuelmFind* Find(const std::string& path, int mode) override;
    bool GetUserInfo(const std::string& path, DbUserInfo& info) override;
    bool SetUserInfo(const std::string& path, const DbUserInfo& info) override;

    void SetReadOnly(bool readOnly) { m_db->readOnly = readOnly; }
    CMemoryDatabase& Database() { return *m_db; }
    /// The record's data; empty when there is no object at the path.
    std::string Data(const std::string& path) const;
    bool HasObject(const std::string& path) const;
    /// The table a record was stored in; empty when there is none.
    std::string Table(const std::string& path) const;
    /// Every information value, by key.
    const std::map<std::string, std::string>& Infos() const { return m_db->infos; }
    /// The full names of the objects, lower-cased, in sorted order.
    std::vector<std::string> ObjectPaths() const;

private:
    class Node;
    using Record = CMemoryDatabase::Record;

    static std::string Key(const std::string& path);
    Record* Lookup(const std::string& path) const;
    /// True when an object or folder lies below the path.
    bool HoldsBelow(const std::string& path) const;
    bool Writable() const { return m_open && !m_db->readOnly; }

    std::shared_ptr<CMemoryDatabase> m_db;
};

/// A new empty memory database served under a disk path: DbSysOpenDatabase of that path
/// opens it in place of the database file there (a fileset read as a database keeps its records here).
std::shared_ptr<CMemoryDatabase> MemoryDatabaseServe(const std::string& path);
/// The database served under the path; null when none.
std::shared_ptr<CMemoryDatabase> MemoryDatabaseServed(const std::string& path);
void MemoryDatabaseUnserve(const std::string& path);
/// Stops serving every database.
void MemoryDatabaseUnserveAll();
/// Registers the store type "memory": "memory://<name>" opens a memory database kept under
/// its name until the database system is reset.
void MemoryStoreRegisterType();
