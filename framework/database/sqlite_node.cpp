// The SQLite store's nodes and its node tree: finding cached nodes and the node chains of
// stored objects, adding children in their order, paths and names, loading and saving an
// object's data, its owner information, and the tree the store grows from its folders.
#include "framework/database/sqlite_node.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/sqlite_sql.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

using namespace sqlite_sql;

namespace {

constexpr int kNameMode = XML_CODEC_OBJECT;
constexpr int kFindNoRecode = 0x1;
constexpr int kEventAddedUnderObject = 5;
constexpr int kEventAddedUnderFolder = 6;
constexpr int kEventObjectDeleted = 9;
constexpr int kEventFolderDeleted = 10;

std::string Encoded(const std::string& text) {
    std::string out;
    const char* result = XMLEncodeInto(text.c_str(), &out, kNameMode);
    return result ? result : "";
}

std::string Decoded(const std::string& text) {
    std::string out;
    const char* result = XMLDecodeInto(text.c_str(), &out, kNameMode);
    return result ? result : "";
}

std::string SkipLeading(const char* path, int most) {
    std::string rest = path ? path : "";
    for (int i = 0; i < most && rest.compare(0, 1, "\\") == 0; ++i) rest.erase(0, 1);
    return rest;
}

QuelmNode_SQLite* AsSqlite(QuelmNode* node) {
    return static_cast<QuelmNode_SQLite*>(node);
}

}  // namespace

QuelmNode_SQLite::QuelmNode_SQLite(std::string name, QuelmNode_SQLite* parent, QuelmDataStore_SQLite& store,
                                   int flags, std::string type)
    : m_name(std::move(name)),
      m_store(store),
      m_database(store.GetDbSystem()),
      m_flags(flags),
      m_parent(parent),
      m_type(std::move(type)) {}

QuelmNode_SQLite::~QuelmNode_SQLite() {
    while (!m_children.empty()) {
        QuelmNode* child = m_children.back();
        m_children.pop_back();
        delete child;
    }
}

QuelmNode* QuelmNode_SQLite::GetRoot() {
    QuelmNode_SQLite* node = this;
    while (node->m_parent) node = node->m_parent;
    return node;
}

QuelmNode* QuelmNode_SQLite::FindChild(const char* path) {
    if (!path) return nullptr;
    const std::string rest = SkipLeading(path, 2);
    const size_t cut = rest.find('\\');
    const std::string first = rest.substr(0, cut);
    for (QuelmNode* child : m_children) {
        if (!StrEqualNoCase(child->GetName(), first)) continue;
        return cut == std::string::npos ? child : child->FindChild(rest.c_str() + cut + 1);
    }
    return nullptr;
}

QuelmNode* QuelmNode_SQLite::FindNodeEx(const char* pathText, int flags) {
    const std::string path = pathText ? pathText : "";
    if (!(flags & kFindNoRecode) && !XMLTextIsEncoded(path.c_str(), kNameMode)) {
        const std::string encoded = Encoded(path);
        if (QuelmNode* found = FindNodeEx(encoded.c_str(), flags)) return found;
    }
    QuelmNode* root = GetRoot();
    const std::string rest = WithoutLead(path);
    if (rest.empty()) return root;
    if (QuelmNode* cached = root->FindChild(rest.c_str())) return cached;
    const size_t cut = rest.rfind('\\');
    if (cut != std::string::npos) {
        const std::string name = rest.substr(cut + 1);
        if (!IsFolderMarker(name) && m_store.Exists(rest.substr(0, cut), name, 1))
            return m_store.GetNodeCreate(rest, NODE_OBJECT, 0);
    }
    if (!XMLTextIsDecoded(path.c_str(), kNameMode)) {
        const std::string decoded = Decoded(path);
        return FindNodeEx(decoded.c_str(), flags | kFindNoRecode);
    }
    return nullptr;
}

namespace {

/// The names from below the root down to the node, joined by backslashes.
std::string NamesDownTo(QuelmNode* node) {
    std::vector<const char*> names;
    for (; node && node->GetParent(); node = node->GetParent()) names.push_back(node->GetName());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path.append(path.empty() ? "" : "\\").append(*it);
    return path;
}

}  // namespace

const char* QuelmNode_SQLite::GetFullPath() {
    thread_local std::string path;
    path.assign(1, '\\').append(NamesDownTo(this));
    return path.c_str();
}

const char* QuelmNode_SQLite::GetFolderPath(std::string* buffer) {
    thread_local std::string shared;
    std::string& path = buffer ? *buffer : shared;
    path = NamesDownTo(IsObject() ? m_parent : this);
    return path.c_str();
}

const char* QuelmNode_SQLite::GetDate() {
    thread_local std::string date;
    if (!IsObject() || !m_parent) return nullptr;
    std::string folder;
    GetFolderPath(&folder);
    return m_store.GetDate(m_name, folder, date) ? date.c_str() : nullptr;
}

bool QuelmNode_SQLite::GetOwnerInfo(DbUserInfo& info) {
    if (!IsObject() || !m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    return m_store.GetOwnerInfo(m_name, folder, info);
}

bool QuelmNode_SQLite::CopyTo(CDbSystem* database) {
    if (!database || !database->store || !m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    return m_store.CopyRecordTo(m_name, folder, *database->store);
}

bool QuelmNode_SQLite::Load() {
    if (m_data) return true;
    if (!IsObject() || IsNew() || !m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    std::string data;
    bool read = m_store.ReadData(m_name, folder, data);
    if (!read) {
        const std::string name = Decoded(m_name);
        const std::string decodedFolder = Decoded(folder);
        if (name != m_name || decodedFolder != folder) read = m_store.ReadData(name, decodedFolder, data);
    }
    if (read) m_data = std::move(data);
    return read;
}

bool QuelmNode_SQLite::SetData(const char* text) {
    if (!text || (!m_data && !IsNew())) return false;
    m_data = text;
    return true;
}

bool QuelmNode_SQLite::Close(int flags) {
    bool saved = false;
    if (IsObject() && !IsNew() && m_data && m_parent) {
        std::string folder;
        GetFolderPath(&folder);
        saved = m_store.SaveData(m_name, folder, *m_data);
    }
    if (flags & 0x1) m_data.reset();
    return saved;
}

bool QuelmNode_SQLite::SetFields(const char* owner, const char* group, const char* permissions,
                                 const char* date) {
    if (!m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    return m_store.SetUserFields(folder, m_name, owner, group, permissions, date);
}

std::string QuelmNode_SQLite::EventPath() {
    const std::string path = Decoded(GetFullPath());
    const size_t start = path.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : path.substr(start);
}

void QuelmNode_SQLite::Fire(int event, const std::string& path) {
    if (m_database) DbSysFireCallback(m_database, event, path.c_str());
}

QuelmNode* QuelmNode_SQLite::AddChild(const char* nameText, int flags, int addFlags) {
    if (!nameText) return nullptr;
    const std::string name = nameText;
    if (QuelmNode* existing = FindChild(name.c_str())) return existing;
    if (m_children.size() == 1 && StrEqualNoCase(m_children[0]->GetName(), "DIR")) m_children[0]->Delete(1);
    const int childFlags = flags | ((addFlags & NODE_ADD_NEW) ? NODE_NEW : 0);
    // A type folder is its own type; deeper nodes take their parent's.
    auto* child = new QuelmNode_SQLite(name, this, m_store, childFlags, m_parent ? m_type : name);
    auto at = m_children.end();
    if (!(childFlags & NODE_OBJECT))
        at = std::find_if(m_children.begin(), m_children.end(),
                          [&](QuelmNode* other) { return std::strcmp(other->GetName(), name.c_str()) > 0; });
    m_children.insert(at, child);
    if ((addFlags & NODE_ADD_NOTIFY) && !(IsObject() && name == "DIR"))
        Fire(IsObject() ? kEventAddedUnderObject : kEventAddedUnderFolder, child->EventPath());
    return child;
}

bool QuelmNode_SQLite::AdoptChild(QuelmNode* node) {
    if (!node || std::strcmp(node->GetType(), GetType()) != 0 || !IsFolder() || node == m_parent)
        return false;
    // The parent changes only when the node is taken, so that a refusal leaves it where it was.
    for (QuelmNode* present : m_children) {
        if (present == node) break;
        if (StrEqualNoCase(present->GetName(), node->GetName())) return false;
    }
    AsSqlite(node)->m_parent = this;
    if (std::find(m_children.begin(), m_children.end(), node) == m_children.end()) m_children.push_back(node);
    return true;
}

bool QuelmNode_SQLite::RemoveChild(QuelmNode* node) {
    auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it != m_children.end()) m_children.erase(it);
    return true;
}

bool QuelmNode_SQLite::Detach(bool save) {
    if (!m_parent) return false;
    const bool result = save && IsObject() ? Close(0) : true;
    m_parent->RemoveChild(this);
    delete this;
    return result;
}

bool QuelmNode_SQLite::Delete(int flags) {
    if (flags == 0) return false;
    if ((flags & 0x2) && !IsNew() && m_parent) {
        const std::string path = Decoded(GetFullPath());
        std::string folder;
        GetFolderPath(&folder);
        if (IsObject()) {
            if (!m_store.Delete(m_name, folder)) return false;
            Fire(kEventObjectDeleted, path);
        } else {
            if (!m_store.Delete("", folder)) return false;
            Fire(kEventFolderDeleted, path);
        }
    }
    return (flags & 0x1) ? Detach(false) : true;
}

// ---- The store's node tree ----------------------------------------------------------------

QuelmNode_SQLite& QuelmDataStore_SQLite::Root() {
    if (!m_root) m_root.reset(static_cast<QuelmNode_SQLite*>(MakeNode("QUELM", nullptr, 0)));
    return *m_root;
}

QuelmNode* QuelmDataStore_SQLite::MakeNode(const std::string& path, QuelmNode* parent, int nodeFlags) {
    const std::string full = WithoutLead(path);
    const size_t cut = full.rfind('\\');
    // The root alone is named after its one name.
    std::string name = cut == std::string::npos ? (parent ? "" : full) : full.substr(cut + 1);
    return new QuelmNode_SQLite(std::move(name), AsSqlite(parent), *this, nodeFlags, TableOf(full));
}

QuelmNode* QuelmDataStore_SQLite::GetNode(const std::string& path) {
    return m_open ? Root().FindNodeEx(path.c_str(), 0) : nullptr;
}

QuelmNode* QuelmDataStore_SQLite::GetNodeCreate(const std::string& pathText, int nodeFlags, int options) {
    if (pathText.empty()) return nullptr;
    std::string path = pathText;
    if (!XMLTextIsEncoded(path.c_str(), kNameMode)) {
        path = Encoded(path);
        SetObsoleteEncodings(true);
    }
    if (options & NODE_ADD_NEW) nodeFlags |= NODE_NEW;
    const std::string rest = WithoutLead(path);
    QuelmNode* node = &Root();
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t cut = rest.find('\\', start);
        const bool last = cut == std::string::npos;
        const std::string name = rest.substr(start, last ? std::string::npos : cut - start);
        if (name.empty()) return nullptr;
        const bool object = last && (nodeFlags & NODE_OBJECT);
        QuelmNode* child = node->FindChild(name.c_str());
        if (child && child->IsObject() != object) return nullptr;
        if (!child) {
            const int flags = (nodeFlags & ~NODE_OBJECT) | (object ? NODE_OBJECT : 0);
            child = node->AddChild(name.c_str(), flags, options & NODE_ADD_NOTIFY);
        }
        node = child;
        if (last) break;
        start = cut + 1;
    }
    return node;
}

bool QuelmDataStore_SQLite::ListFolders() {
    bool ok = true;
    for (int i = 0; i < TypeCount(); ++i) {
        const std::string table = TypeName(i);
        SqlText sql("SELECT DISTINCT path FROM \"%w\" ORDER BY path", table.c_str());
        Statement paths(m_db, sql.c_str());
        std::vector<std::string> found;
        int rc;
        while ((rc = paths.Step()) == SQLITE_ROW) found.push_back(paths.Text(0));
        if (rc != SQLITE_DONE) {
            DbMessage("Error reading table.", nullptr, nullptr, MB_ICONSTOP);
            ok = false;
            continue;
        }
        if (found.empty()) GetNodeCreate(table, 0, 0);
        for (const std::string& path : found) GetNodeCreate(path, 0, 0);
    }
    return ok;
}
