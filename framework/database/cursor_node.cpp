// The cursor nodes of the folder and HTTP stores: navigation that moves one node along its
// paths, names and folder paths, the type of a path, loading through the store, and the
// folder node's refusals of every change.
#include "framework/database/cursor_node.h"

#include "framework/database/db_message.h"
#include "framework/database/db_system.h"
#include "framework/database/folder_store.h"
#include "framework/database/http_store.h"
#include "framework/database/readonly_store.h"
#include "framework/util/disk_file.h"
#include "platform/message_box/message_box.h"

namespace {

// Null becomes an empty path, and one leading backslash at most is dropped: "\Users\Ann" gives
// "Users\Ann", while a second leading backslash stays.
std::string WithoutLeadingBackslash(const char* text) {
    std::string path = text ? text : "";
    if (path.compare(0, 1, "\\") == 0) path.erase(0, 1);
    return path;
}

}  // namespace

QuelmNode_Cursor::QuelmNode_Cursor(QuelmDataStore& store, std::string path, int flags)
    : m_store(store), m_database(store.GetDbSystem()), m_path(std::move(path)), m_flags(flags) {}

std::string QuelmNode_Cursor::Name() const {
    std::string folder, name;
    StorePathSplit(m_path, folder, name);
    return name;
}

std::string QuelmNode_Cursor::Folder() const {
    std::string folder, name;
    StorePathSplit(WithoutLeadingBackslash(m_path.c_str()), folder, name);
    return folder;
}

// The loaded data belongs to the old path, so it goes before the path changes; otherwise GetData
// would answer with another record's text. The flags are replaced whole, so a NODE_NEW mark does
// not survive a move.
void QuelmNode_Cursor::MoveTo(std::string path, int flags) {
    m_data.reset();
    m_path = std::move(path);
    m_flags = flags;
}

// The result points into m_path, so it holds only until the node moves or is deleted. For
// "Users\Ann" the cut is 5 and the name starts at 6, "Ann"; without a backslash the whole path is
// the name.
const char* QuelmNode_Cursor::GetName() {
    const size_t cut = m_path.rfind('\\');
    return m_path.c_str() + (cut == std::string::npos ? 0 : cut + 1);
}

const char* QuelmNode_Cursor::GetFolderPath(std::string* buffer) {
    thread_local std::string shared;
    if (m_path.empty()) return nullptr;
    // Without a buffer the text lives in one string per thread, shared by all cursor nodes, so the
    // next such call on the thread overwrites it.
    std::string& folder = buffer ? *buffer : shared;
    folder = Folder();
    return folder.c_str();
}

bool QuelmNode_Cursor::Detach(bool save) {
    // Close must run before the delete, and its result is kept in a local because no member may be
    // touched afterwards.
    const bool result = save && IsObject() ? Close(0) : true;
    delete this;
    return result;
}

QuelmNode* QuelmNode_Cursor::FindChild(const char* pathText) {
    const std::string below = WithoutLeadingBackslash(pathText);
    // Enter comes last because it moves the node when it succeeds. From the root the path below is
    // taken alone; from "Users", "Ann" becomes "Users\Ann". On failure the node is gone, so
    // callers may use only the returned pointer.
    if (below.empty() || IsObject() || !Enter(m_path.empty() ? below : m_path + "\\" + below)) {
        delete this;
        return nullptr;
    }
    return this;
}

QuelmNode* QuelmNode_Cursor::FindNodeEx(const char* pathText, int) {
    std::string folder, name;
    StorePathSplit(WithoutLeadingBackslash(pathText), folder, name);
    if (!m_store.Exists(folder, name, 1)) return nullptr;
    // The path is kept as given, with any leading backslash the lookup skipped; Folder and GetType
    // therefore strip it again. Unlike FindChild, a miss returned earlier without deleting the
    // node.
    MoveTo(pathText ? pathText : "", NODE_OBJECT);
    return this;
}

QuelmNode* QuelmNode_Cursor::GetParent() {
    if (m_path.empty()) {
        delete this;
        return nullptr;
    }
    const size_t cut = m_path.rfind('\\');
    // Flags 0 turn the node into a folder. "Users\Ann" moves to "Users", and "Users", having no
    // backslash, moves to the root's empty path.
    MoveTo(cut == std::string::npos ? std::string() : m_path.substr(0, cut), 0);
    return this;
}

QuelmNode* QuelmNode_Cursor::GetRoot() {
    MoveTo("", 0);
    return this;
}

const char* QuelmNode_Cursor::GetType() {
    const std::string path = WithoutLeadingBackslash(m_path.c_str());
    // Without a backslash, find gives npos and substr takes the whole path, so "Users" and
    // "Users\Ann" share the type "Users".
    const std::string type = path.substr(0, path.find('\\'));
    int index = m_store.FindType(type);
    if (index < 0) index = m_store.AddTypeName(type);
    return m_store.TypeName(index);
}

// Data already held is not read again, so text put in by SetData survives a later Load. Folders
// and new nodes have nothing to read. m_data is set only after a successful read, so a failed one
// can be tried again.
bool QuelmNode_Cursor::Load() {
    if (m_data) return true;
    if (!IsObject() || IsNew()) return false;
    std::string data;
    if (!m_store.ReadData(Name(), Folder(), data)) return false;
    m_data = std::move(data);
    return true;
}

int QuelmNode_Cursor::Release() {
    delete this;
    return 1;
}

bool QuelmNode_Cursor::GetOwnerInfo(DbUserInfo& info) {
    return IsObject() && m_store.GetOwnerInfo(Name(), Folder(), info);
}

// ---- The folder store's node -------------------------------------------------------------

QuelmNode_File::QuelmNode_File(QuelmDataStore_File& store, std::string path, int flags)
    : QuelmNode_Cursor(store, std::move(path), flags), m_fileStore(store) {}

bool QuelmNode_File::Enter(const std::string& path) {
    std::string folder, name;
    StorePathSplit(path, folder, name);
    if (!m_store.Exists(folder, name, 1)) return false;
    // The object test resolves the path against the store's root, as its files lie.
    const std::string file = m_fileStore.DiskPath(path, true);
    // Whatever exists in the store but is not a file on disk, an empty disk path included, becomes
    // a folder node.
    MoveTo(path, !file.empty() && DiskFileExists(file.c_str()) ? NODE_OBJECT : 0);
    return true;
}

int QuelmNode_File::ChildCount() {
    if (IsObject()) return 0;
    const std::string pattern = m_fileStore.DiskPath(StoreFolderFilePathJoin(m_path, "*"), false);
    return pattern.empty() ? 0 : DiskFileCount(pattern.c_str());
}

QuelmNode* QuelmNode_File::Create(const char*, int, const char*, int, const char*, const char*, const char*,
                                  const char*) {
    // The create test keeps no more than R on a read-only database, and this store always is
    // one: every creation is refused.
    DbMessage("You lack create permissions for this object or directory.", nullptr, nullptr, MB_ICONSTOP);
    return nullptr;
}

bool QuelmNode_File::Delete(int flags) {
    // Zero flags ask for nothing and fail. Bit 2 on a stored node is refused before bit 1 is
    // looked at, so flags 3 leave that node alive.
    if (flags == 0) return false;
    // The delete test refuses D on a read-only database, as the store itself would.
    if ((flags & 0x2) && !IsNew()) return false;
    // Detach(false) skips Close, so unsaved data is dropped, and the caller's pointer is dead
    // afterwards. Flag 2 alone on a new node returns true and keeps the node.
    return (flags & 0x1) ? Detach(false) : true;
}

bool QuelmNode_File::SetData(const char* text) {
    // A stored node must be loaded before its text can be replaced; a new one takes text at once.
    // The change stays in memory here.
    if (!text || (!m_data && !IsNew())) return false;
    m_data = text;
    return true;
}

bool QuelmNode_File::SetFields(const char* owner, const char* group, const char* permissions, const char* date) {
    DbUserInfo info{owner ? owner : "", group ? group : "", permissions ? permissions : "", date ? date : ""};
    return m_store.SetUserInfo(m_path, info);
}

// ---- The HTTP store's node ---------------------------------------------------------------

QuelmNode_Curl::QuelmNode_Curl(QuelmDataStore_Curl& store, std::string path, int flags)
    : QuelmNode_Cursor(store, std::move(path), flags) {}

bool QuelmNode_Curl::Enter(const std::string& path) {
    std::string folder, name;
    StorePathSplit(path, folder, name);
    // The object test comes first, so a path that is both a record and a folder becomes an object
    // node. When neither test succeeds the node has not moved, and FindChild deletes it.
    if (m_store.Exists(folder, name, 1))
        MoveTo(path, NODE_OBJECT);
    else if (m_store.Exists(folder, name, 0))
        MoveTo(path, 0);
    else
        return false;
    return true;
}

bool QuelmNode_Curl::CopyTo(CDbSystem* database) {
    // The copy is asked for by name and folder, so data held in this node is not what is handed
    // over.
    return database && database->store && m_store.CopyRecordTo(Name(), Folder(), *database->store);
}
