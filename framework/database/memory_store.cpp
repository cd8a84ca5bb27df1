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

// Any database already served under the path is replaced in the table, but stores made over it
// keep it alive through their shared pointer. The path is matched as spelled, without the
// lower-casing that record keys get.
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
    // The map belongs to the registered function through its capture, and copies of that function
    // share it, so a named database outlives the stores opened over it.
    auto databases = std::make_shared<std::map<std::string, std::shared_ptr<CMemoryDatabase>>>();
    QuelmRegisterStoreType("memory",
                           [databases](const std::string& location, CDbSystem* owner) -> QuelmDataStore* {
                               // Indexing adds a null entry for a new location, and the reference
                               // lets the next line fill that same entry. A second open of the
                               // location then finds the database and shares its records.
                               std::shared_ptr<CMemoryDatabase>& database = (*databases)[location];
                               if (!database) database = std::make_shared<CMemoryDatabase>();
                               return new CMemoryStore(database, owner);
                           });
}

/// A free node over a record: its data is read when the node is made, and it deletes itself
/// when given up.
class CMemoryStore::Node : public QuelmNode_KeyValueBase {
public:
    // The node keeps its own copy of the data and the path as the caller spelled it. SetData
    // changes only that copy, and Close writes it to the record. The store is held by reference,
    // so it must outlive its nodes.
    Node(CMemoryStore& store, std::string path, bool object, std::string data)
        : m_store(store), m_path(std::move(path)), m_object(object), m_data(std::move(data)) {}

    bool Detach(bool) override { return false; }
    bool CopyTo(CDbSystem*) override { return false; }
    QuelmNode* FindChild(const char*) override { return nullptr; }
    const char* GetData() override { return m_object ? m_data.c_str() : nullptr; }
    const char* GetDate() override { return nullptr; }
    const char* GetFullPath() override { return m_path.c_str(); }
    // Without a '\', rfind gives npos and adding 1 wraps to 0, so the whole path is the name. For
    // A\B\c it gives 3, and the name starts at index 4.
    const char* GetName() override { return m_path.c_str() + (m_path.rfind('\\') + 1); }
    QuelmNode* FindNode(const char*) override { return nullptr; }
    QuelmNode* FindNodeEx(const char*, int) override { return nullptr; }
    const char* GetFolderPath(std::string* buffer) override {
        // This fallback is one buffer per thread for all nodes, so its text lasts only until the
        // next call without a buffer on that thread. A path without a '\' comes back whole.
        thread_local std::string shared;
        std::string& folder = buffer ? *buffer : shared;
        folder = m_path.substr(0, m_path.rfind('\\'));
        return folder.c_str();
    }
    QuelmNode* GetParent() override { return nullptr; }
    QuelmNode* GetRoot() override { return nullptr; }
    const char* GetType() override { return ""; }
    int GetFlags() override { return m_object ? NODE_OBJECT : 0; }
    bool IsObject() override { return m_object; }
    bool IsFolder() override { return !m_object; }
    bool IsNew() override { return false; }
    bool Load() override { return m_object; }
    // There is no reference count: the first call destroys the node, and no pointer to it or to
    // its texts may be used afterwards.
    int Release() override {
        delete this;
        return 1;
    }
    bool GetOwnerInfo(DbUserInfo& info) override { return m_store.GetUserInfo(m_path, info); }
    bool SetData(const char* text) override {
        if (!text || !m_object) return false;
        m_data = text;
        return true;
    }
    // The record is looked up again, since it may have been deleted after the node was made. A
    // refused close changes neither the record nor the journal, and the node stays alive either
    // way until Release or Delete gives it up.
    bool Close(int) override {
        Record* record = m_store.Lookup(m_path);
        if (!m_store.Writable() || m_store.m_db->closeFails || !record || !record->object) return false;
        record->data = m_data;
        m_store.m_db->journal.push_back("write " + m_path);
        return true;
    }
    // Bit 0x2 erases the record and bit 0x1 destroys the node; 0x3 does both. The record goes
    // first because that step needs the node's path and store, and the result is a local so that
    // it can be returned after the node is gone. A folder that is only implied has no key to
    // erase, so 0x2 gives false for it.
    bool Delete(int flags) override {
        bool deleted = true;
        if (flags & 0x2) {
            deleted = m_store.Writable() && m_store.m_db->records.erase(Key(m_path)) > 0;
            if (deleted) m_store.m_db->journal.push_back("delete " + m_path);
        }
        if (flags & 0x1) delete this;
        return deleted;
    }

private:
    CMemoryStore& m_store;
    std::string m_path;
    bool m_object;
    std::string m_data;
};

CMemoryStore::CMemoryStore(std::shared_ptr<CMemoryDatabase> database, CDbSystem* owner)
    : QuelmDataStore_Base("memory", owner), m_db(std::move(database)) {
    // There is no file to open, so the store is usable at once. Lookup, HoldsBelow and Writable
    // all test this flag.
    m_open = true;
}

// Record and table names pass through here for both storing and searching, so spellings that
// differ only in case meet at one entry. Information values skip it and keep their exact keys.
std::string CMemoryStore::Key(const std::string& path) { return StrToLower(path); }

// The pointer leads into the shared map: it survives insertions of other records but not the
// erasure of its own, so use it at once and don't keep it.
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

// A stored record wins; only without one is a folder implied by deeper keys. Each call makes a
// separate node that the caller must give up.
QuelmNode* CMemoryStore::GetNode(const std::string& path) {
    if (const Record* record = Lookup(path))
        return new Node(*this, path, record->object, record->object ? record->data : std::string());
    if (HoldsBelow(path)) return new Node(*this, path, false, std::string());
    return nullptr;
}

QuelmNode* CMemoryStore::NewNode(const std::string& table, const std::string& path, unsigned flags,
                                 const std::string& data) {
    // An existing record is never overwritten, and the name of an implied folder is refused too,
    // so an object cannot take the place of a folder that holds records.
    if (!Writable() || path.empty() || Lookup(path) || HoldsBelow(path)) return nullptr;
    Record record;
    record.table = table;
    record.object = !(flags & NEWNODE_FOLDER);
    record.data = record.object ? data : std::string();
    m_db->records[Key(path)] = record;
    // The journal keeps the path as the caller spelled it, while the record's key is lower-cased.
    m_db->journal.push_back("write " + path);
    return new Node(*this, path, record.object, record.data);
}

QuelmFind* CMemoryStore::Find(const std::string& path, int mode) {
    // The mode must equal kFindRecord exactly; combined with other bits it finds nothing. The find
    // receives the data as it is now, in its own copy.
    const Record* record = mode == kFindRecord ? Lookup(path) : nullptr;
    if (!record || !record->object) return nullptr;
    return new QuelmRecordFind(this, path, record->data);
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

// The old value is read before it is overwritten. An empty result means either a new property or a
// refused write, so callers cannot tell the two apart from it.
std::optional<std::string> CMemoryStore::SetInfo(const std::string& property, const std::string& value) {
    if (!Writable() || property.empty()) return std::nullopt;
    std::optional<std::string> previous = GetInfo(property.c_str());
    m_db->infos[property] = value;
    return previous;
}

std::optional<std::string> CMemoryStore::GetInfo(const char* property) {
    // A null property goes straight to the end iterator, because building a string key from null
    // is not allowed.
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
    // The text must match to the letter, semicolon included. An accepted statement is only
    // journaled: records change at once, with no grouping or rollback, and a read-only database
    // takes it too.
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

// Folder records answer here too, unlike in Data and HasObject. A folder that is only implied has
// no record and gives an empty text.
std::string CMemoryStore::Table(const std::string& path) const {
    const Record* record = Lookup(path);
    return record ? record->table : std::string();
}
