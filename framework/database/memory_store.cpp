// The in-memory object store: a sorted map of records keyed by lower-cased full name, so a
// folder is a prefix of the keys that follow it.
#include "framework/database/memory_store.h"

#include <map>

#include "framework/database/db_system.h"
#include "framework/util/text_helpers.h"

namespace {

std::map<std::string, std::shared_ptr<CMemoryDatabase>>& ServedDatabases() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* served = new std::map<std::string, std::shared_ptr<CMemoryDatabase>>;
    return *served;
}

}  // namespace

std::shared_ptr<CMemoryDatabase> MemoryDatabaseServe(const std::string& path) {
    auto database = std::make_shared<CMemoryDatabase>();
    ServedDatabases()[path] = database;
    return database;
}

std::shared_ptr<CMemoryDatabase> MemoryDatabaseServed(const std::string& path) {
    auto it = ServedDatabases().find(path);
    return it == ServedDatabases().end() ? nullptr : it->second;
}

void MemoryDatabaseUnserve(const std::string& path) { ServedDatabases().erase(path); }

void MemoryDatabaseUnserveAll() { ServedDatabases().clear(); }

void MemoryStoreRegisterType() {
    auto databases = std::make_shared<std::map<std::string, std::shared_ptr<CMemoryDatabase>>>();
    QuelmRegisterStoreType("memory",
                           [databases](const std::string& location, CDbSystem* owner) -> QuelmDataStore* {
                               std::shared_ptr<CMemoryDatabase>& database = (*databases)[location];
                               if (!database) database = std::make_shared<CMemoryDatabase>();
                               return new CMemoryStore(database, owner);
                           });
}

class CMemoryStore::Node : public QuelmNode {
public:
    Node(CMemoryStore& store, std::string path, bool object, std::string data)
        : m_store(store), m_path(std::move(path)), m_object(object), m_data(std::move(data)) {}

    unsigned GetFlags() const override { return m_object ? unsigned(NODE_OBJECT) : 0u; }
    bool IsLoaded() const override { return m_object; }
    const std::string& GetData() const override { return m_data; }
    void SetData(const std::string& data) override { m_data = data; }
    int Close(int) override {
        Record* record = m_store.Lookup(m_path);
        if (!m_store.Writable() || !record || !record->object) return 0;
        record->data = m_data;
        m_store.m_db->journal.push_back("write " + m_path);
        return 1;
    }
    bool Delete(int) override {
        if (!m_store.Writable() || !m_store.m_db->records.erase(Key(m_path))) return false;
        m_store.m_db->journal.push_back("delete " + m_path);
        return true;
    }

private:
    CMemoryStore& m_store;
    std::string m_path;
    bool m_object;
    std::string m_data;
};

CMemoryStore::CMemoryStore(std::shared_ptr<CMemoryDatabase> database, CDbSystem* owner)
    : QuelmDataStore_Base("memory", owner), m_db(std::move(database)) {
    m_open = true;
}

std::string CMemoryStore::Key(const std::string& path) { return StrToLower(path); }

CMemoryStore::Record* CMemoryStore::Lookup(const std::string& path) const {
    if (!m_open) return nullptr;
    auto it = m_db->records.find(Key(path));
    return it == m_db->records.end() ? nullptr : &it->second;
}

bool CMemoryStore::HoldsBelow(const std::string& path) const {
    if (!m_open) return false;
    std::string prefix = Key(path) + "\\";
    auto it = m_db->records.lower_bound(prefix);
    return it != m_db->records.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

QuelmNodePtr CMemoryStore::GetNode(const std::string& path) {
    if (const Record* record = Lookup(path))
        return std::make_unique<Node>(*this, path, record->object, record->object ? record->data : std::string());
    if (HoldsBelow(path)) return std::make_unique<Node>(*this, path, false, std::string());
    return nullptr;
}

QuelmNodePtr CMemoryStore::NewNode(const std::string& table, const std::string& path, unsigned flags,
                                   const std::string& data) {
    if (!Writable() || path.empty() || Lookup(path) || HoldsBelow(path)) return nullptr;
    Record record;
    record.table = table;
    record.object = !(flags & NODE_FOLDER);
    record.data = record.object ? data : std::string();
    m_db->records[Key(path)] = record;
    m_db->journal.push_back("write " + path);
    return std::make_unique<Node>(*this, path, record.object, record.data);
}

QuelmFindPtr CMemoryStore::Find(const std::string& path, int mode) {
    const Record* record = mode == kFindRecord ? Lookup(path) : nullptr;
    if (!record || !record->object) return nullptr;
    return std::make_unique<QuelmRecordFind>(record->data);
}

bool CMemoryStore::GetUserInfo(const std::string& path, DbUserInfo& info) {
    const Record* record = Lookup(path);
    if (!record || !record->object) return false;
    info = record->user;
    return true;
}

bool CMemoryStore::SetUserInfo(const std::string& path, const DbUserInfo& info) {
    Record* record = Writable() ? Lookup(path) : nullptr;
    if (!record || !record->object) return false;
    record->user = info;
    return true;
}

bool CMemoryStore::IsTypeKnown(const std::string& type) {
    return m_db->tables.count(Key(type)) > 0;
}

bool CMemoryStore::AddType(const std::string& type) {
    if (!Writable() || type.empty()) return false;
    m_db->tables.insert(Key(type));
    return true;
}

std::optional<std::string> CMemoryStore::SetInfo(const std::string& property, const std::string& value) {
    if (!Writable() || property.empty()) return std::nullopt;
    std::optional<std::string> previous = GetInfo(property.c_str());
    m_db->infos[property] = value;
    return previous;
}

std::optional<std::string> CMemoryStore::GetInfo(const char* property) {
    auto it = property ? m_db->infos.find(property) : m_db->infos.end();
    if (it == m_db->infos.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> CMemoryStore::ObjectPaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, record] : m_db->records)
        if (record.object) paths.push_back(key);
    return paths;
}

bool CMemoryStore::SetSynchronous(bool on) {
    if (!m_open) return false;
    m_db->synchronous = on;
    return true;
}

bool CMemoryStore::ExecSql(const std::string& sql) {
    if (!m_open || (sql != "BEGIN TRANSACTION;" && sql != "END TRANSACTION;")) return false;
    m_db->journal.push_back(sql);
    return true;
}

std::string CMemoryStore::Data(const std::string& path) const {
    const Record* record = Lookup(path);
    return record && record->object ? record->data : std::string();
}

bool CMemoryStore::HasObject(const std::string& path) const {
    const Record* record = Lookup(path);
    return record && record->object;
}

std::string CMemoryStore::Table(const std::string& path) const {
    const Record* record = Lookup(path);
    return record ? record->table : std::string();
}
