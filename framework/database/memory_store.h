// An object store held in memory: records by full name (path and name) with their table,
// folders implied by the paths of their objects. It stands in for a database in tests and keeps no file.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

class CMemoryStore : public QuelmDataStore {
public:
    QuelmNodePtr GetNode(const std::string& path) override;
    QuelmNodePtr NewNode(const std::string& table, const std::string& path, unsigned flags,
                         const std::string& data) override;
    bool IsReadOnly() const override { return m_readOnly; }
    bool AddType(const std::string& table, const std::string& typeName) override;
    bool SetInfo(const std::string& key, const std::string& value) override;
    std::string GetInfo(const std::string& key) const override;
    bool GetUserInfo(const std::string& path, DbUserInfo& info) const override;
    bool SetUserInfo(const std::string& path, const DbUserInfo& info) override;

    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    /// The record's data; empty when there is no object at the path.
    std::string Data(const std::string& path) const;
    bool HasObject(const std::string& path) const;
    /// The table a record was stored in; empty when there is none.
    std::string Table(const std::string& path) const;
    /// The type name a table was registered with; empty when it was not.
    std::string TypeOfTable(const std::string& table) const;
    /// Every information value, by key.
    const std::map<std::string, std::string>& Infos() const { return m_infos; }
    /// The full names of the objects, lower-cased, in sorted order.
    std::vector<std::string> ObjectPaths() const;

private:
    class Node;
    struct Record {
        std::string table;
        std::string data;
        bool object = true;
        DbUserInfo user;
    };
    /// Records by lower-cased full name.
    std::map<std::string, Record> m_records;
    std::map<std::string, std::string> m_infos;
    /// Registered types by lower-cased table.
    std::map<std::string, std::string> m_types;
    bool m_readOnly = false;

    static std::string Key(const std::string& path);
    const Record* Find(const std::string& path) const;
    /// True when an object or folder lies below the path.
    bool HoldsBelow(const std::string& path) const;
};
