// The in-memory object store: a sorted map of records keyed by lower-cased full name, so a
// folder is a prefix of the keys that follow it.
#include "framework/database/memory_store.h"

#include "framework/util/text_helpers.h"

class CMemoryStore::Node : public QuelmNode {
public:
    Node(CMemoryStore& store, std::string path, bool object, std::string data)
        : m_store(store), m_path(std::move(path)), m_object(object), m_data(std::move(data)) {}

    unsigned GetFlags() const override { return m_object ? unsigned(NODE_OBJECT) : 0u; }
    bool IsLoaded() const override { return m_object; }
    const std::string& GetData() const override { return m_data; }
    void SetData(const std::string& data) override { m_data = data; }
    int Close(int) override {
        auto it = m_store.m_records.find(Key(m_path));
        if (m_store.m_readOnly || it == m_store.m_records.end() || !it->second.object) return 0;
        it->second.data = m_data;
        return 1;
    }
    bool Delete(int) override {
        if (m_store.m_readOnly || !m_store.m_records.erase(Key(m_path))) return false;
        return true;
    }

private:
    CMemoryStore& m_store;
    std::string m_path;
    bool m_object;
    std::string m_data;
};

std::string CMemoryStore::Key(const std::string& path) { return StrToLower(path); }

const CMemoryStore::Record* CMemoryStore::Find(const std::string& path) const {
    auto it = m_records.find(Key(path));
    return it == m_records.end() ? nullptr : &it->second;
}

bool CMemoryStore::HoldsBelow(const std::string& path) const {
    std::string prefix = Key(path) + "\\";
    auto it = m_records.lower_bound(prefix);
    return it != m_records.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

QuelmNodePtr CMemoryStore::GetNode(const std::string& path) {
    if (const Record* record = Find(path))
        return std::make_unique<Node>(*this, path, record->object, record->object ? record->data : std::string());
    if (HoldsBelow(path)) return std::make_unique<Node>(*this, path, false, std::string());
    return nullptr;
}

QuelmNodePtr CMemoryStore::NewNode(const std::string& table, const std::string& path, unsigned flags,
                                   const std::string& data) {
    if (m_readOnly || path.empty() || Find(path) || HoldsBelow(path)) return nullptr;
    Record record;
    record.table = table;
    record.object = !(flags & NODE_FOLDER);
    record.data = record.object ? data : std::string();
    m_records[Key(path)] = record;
    return std::make_unique<Node>(*this, path, record.object, record.data);
}

std::string CMemoryStore::Data(const std::string& path) const {
    const Record* record = Find(path);
    return record && record->object ? record->data : std::string();
}

bool CMemoryStore::HasObject(const std::string& path) const {
    const Record* record = Find(path);
    return record && record->object;
}

std::string CMemoryStore::Table(const std::string& path) const {
    const Record* record = Find(path);
    return record ? record->table : std::string();
}

bool CMemoryStore::AddType(const std::string& table, const std::string& typeName) {
    if (m_readOnly || table.empty() || typeName.empty()) return false;
    m_types[Key(table)] = typeName;
    return true;
}

std::string CMemoryStore::TypeOfTable(const std::string& table) const {
    auto it = m_types.find(Key(table));
    return it == m_types.end() ? std::string() : it->second;
}

bool CMemoryStore::SetInfo(const std::string& key, const std::string& value) {
    if (m_readOnly || key.empty()) return false;
    m_infos[key] = value;
    return true;
}

std::string CMemoryStore::GetInfo(const std::string& key) const {
    auto it = m_infos.find(key);
    return it == m_infos.end() ? std::string() : it->second;
}

bool CMemoryStore::GetUserInfo(const std::string& path, DbUserInfo& info) const {
    const Record* record = Find(path);
    if (!record || !record->object) return false;
    info = record->user;
    return true;
}

bool CMemoryStore::SetUserInfo(const std::string& path, const DbUserInfo& info) {
    auto it = m_records.find(Key(path));
    if (m_readOnly || it == m_records.end() || !it->second.object) return false;
    it->second.user = info;
    return true;
}

std::vector<std::string> CMemoryStore::ObjectPaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, record] : m_records)
        if (record.object) paths.push_back(key);
    return paths;
}
