// The SQLite store's nodes and its node tree: finding cached nodes and the node chains of
// stored objects, adding children in their order, paths and names, loading and saving an
// object's data, its owner information, and the tree the store grows from its folders.
#include "framework/database/sqlite_node.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/db_sys.h"
#include "framework/database/db_system.h"
#include "framework/database/object_access.h"
#include "framework/database/permissions.h"
#include "framework/database/sqlite_sql.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"
#include "platform/message_box/message_box.h"

using namespace sqlite_sql;

namespace {

constexpr int kNameMode = XML_CODEC_OBJECT;
// Set by FindNodeEx for its decoded attempt. Without it that call would encode the path again and
// the two forms would call each other without end.
constexpr int kFindNoRecode = 0x1;
constexpr int kEventAddedUnderObject = 5;
constexpr int kEventAddedUnderFolder = 6;
constexpr int kEventObjectDeleted = 9;
constexpr int kEventFolderDeleted = 10;
constexpr int kEventObjectRenamed = 13;
constexpr int kEventFolderRenamed = 14;
// Drops the loaded data after the save.
constexpr int kCloseUnload = 0x1;
// Skips the read-only and access tests of Save. A new node still passes the create test, because
// Save hands it to Create.
constexpr int kCloseUnchecked = 0x2;
// The two delete flags are bits and combine: 1 takes only the node out of the tree, 2 deletes only
// the stored record, 3 does both.
constexpr int kDeleteNode = 0x1;
constexpr int kDeleteRecord = 0x2;
/// The test flags of saving, creating and deleting through a node.
constexpr int kSaveTest = DBACCESS_GROUPS | DBACCESS_NO_DESCENT;

std::string Encoded(const std::string& text) {
    return DbEncodeName(text.c_str());
}

std::string Decoded(const std::string& text) {
    return DbDecodeName(text);
}

// Removes at most the given number of leading backslashes; null reads as an empty path.
std::string SkipLeading(const char* path, int most) {
    std::string rest = path ? path : "";
    for (int i = 0; i < most && rest.compare(0, 1, "\\") == 0; ++i) rest.erase(0, 1);
    return rest;
}

// The cast is unchecked, so it may only be given nodes made by this store class. Null stays null.
QuelmNode_SQLite* AsSqlite(QuelmNode* node) {
    return static_cast<QuelmNode_SQLite*>(node);
}

/// A name or path in the store's form: encoded when it is not yet.
std::string StoreForm(const std::string& text) {
    return XMLTextIsEncoded(text.c_str(), kNameMode) ? text : Encoded(text);
}

/// A path without its leading backslash taken apart at its last one: the folder path and
/// the name (empty when there is no backslash).
void SplitAtLast(const std::string& path, std::string& folder, std::string& name) {
    const std::string full = WithoutLead(path);
    const size_t cut = full.rfind('\\');
    folder = cut == std::string::npos ? full : full.substr(0, cut);
    name = cut == std::string::npos ? std::string() : full.substr(cut + 1);
}

void PermissionsRenamed(const std::string& oldPath, const std::string& newPath) {
    if (CPermissions* table = PermissionsLive()) table->OnRename(oldPath.c_str(), newPath.c_str());
}

void PermissionsDeleted(const std::string& path) {
    if (CPermissions* table = PermissionsLive()) table->OnDelete(path.c_str());
}

// Without a live access table the group is empty.
std::string AdminGroup() {
    CAccesses* accesses = AccessesLive();
    return accesses ? accesses->AdminName() : std::string();
}

}  // namespace

// Setting the parent does not enter the node among the parent's children; AddChild does that
// through PlaceChild. MakeNode relies on this to hand out nodes that stand outside the tree.
QuelmNode_SQLite::QuelmNode_SQLite(std::string name, QuelmNode_SQLite* parent, QuelmDataStore_SQLite& store,
                                   int flags, std::string type)
    : m_name(std::move(name)),
      m_store(store),
      m_database(store.GetDbSystem()),
      m_flags(flags),
      m_parent(parent),
      m_type(std::move(type)) {}

// A node owns its children, so a whole subtree goes with it. It does not take itself out of its
// parent's list, which is why Detach calls RemoveChild before deleting.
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

// Walks the cached children only, one name per call, ignoring case. For A\B the child A is found
// here and asked for B. The first child that matches decides; no later sibling is tried.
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

// Tries the encoded form of the path first and then the path as given, each against the cached
// tree and then the store, and at last the decoded form. An empty path is the root.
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
    // The store is asked only about objects. A folder is found only if it already has a node, so
    // the tree must have been grown by ListFolders or GetNodeCreate.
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
    // The loop stops at the node without a parent, so the root's own name never becomes part of a
    // path, and the root itself gives an empty text.
    for (; node && node->GetParent(); node = node->GetParent()) names.push_back(node->GetName());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path.append(path.empty() ? "" : "\\").append(*it);
    return path;
}

}  // namespace

const char* QuelmNode_SQLite::GetFullPath() {
    // One buffer serves every node on the thread, and the next call overwrites it. Copy the result
    // before anything that may ask for another full path, as Delete and Rename do. The root gives
    // a single backslash.
    thread_local std::string path;
    path.assign(1, '\\').append(NamesDownTo(this));
    return path.c_str();
}

// An object answers with its parent's path and a folder with its own, both without a leading
// backslash, the form in which this class passes folders to the store. Without a buffer the result
// lasts until the next such call on the thread.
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

// Copies the stored record; data changed by SetData but not yet saved is not handed over.
bool QuelmNode_SQLite::CopyTo(CDbSystem* database) {
    if (!database || !database->store || !m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    return m_store.CopyRecordTo(m_name, folder, *database->store);
}

// Data already in memory is kept and not read again, so unsaved changes survive a second Load. A
// new node has no record yet, so it fails unless SetData has given it data.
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
        // A record may be stored under its unencoded name, so the decoded form is tried as well,
        // but only where it differs from the one just read.
        if (name != m_name || decodedFolder != folder) read = m_store.ReadData(name, decodedFolder, data);
    }
    if (read) m_data = std::move(data);
    return read;
}

bool QuelmNode_SQLite::SetData(const char* text) {
    // An existing object must be loaded before its data is replaced; only a new node may start
    // from nothing. The text stays in memory until Save.
    if (!text || (!m_data && !IsNew())) return false;
    m_data = text;
    return true;
}

bool QuelmNode_SQLite::Close(int flags) {
    const bool saved = Save(flags);
    // The data is dropped even when the save failed, so a caller who wants to try again must leave
    // this flag out.
    if (flags & kCloseUnload) m_data.reset();
    return saved;
}

// Updates the record of an existing object, or has Create insert one for a new node. Folders and
// nodes without loaded data give false.
bool QuelmNode_SQLite::Save(int flags) {
    if (!(flags & kCloseUnchecked)) {
        if (DbIsReadOnly(m_database, DBACCESS_GROUPS)) {
            DbMessage("Can not save object %s.\nThis database is read-only.", Decoded(m_name).c_str(), nullptr,
                      MB_ICONSTOP);
            return false;
        }
        if (!DbGetObjectAccess(m_database, GetFullPath(), kSaveTest, PERM_WRITE)) {
            DbMessage("This object is read-only. Try saving under a new name or in a new location.", nullptr,
                      nullptr, MB_ICONSTOP);
            return false;
        }
    }
    if (!IsObject() || !m_parent || !m_data) return false;
    if (!IsNew()) {
        std::string folder;
        GetFolderPath(&folder);
        return m_store.SaveData(m_name, folder, *m_data);
    }
    const std::string path = GetFullPath();
    // The flags lack NODE_NEW, which makes Create write the record. Length 0 stands for the whole
    // text, and the null fields take Create's defaults.
    if (!Create(path.c_str(), NODE_OBJECT, m_data->c_str(), 0, nullptr, nullptr, nullptr, nullptr)) return false;
    // GetNodeCreate may have marked the folders on the way as new too, so the mark is cleared
    // upwards until the first node that does not carry it.
    for (QuelmNode_SQLite* node = this; node && node->IsNew(); node = node->m_parent) node->m_flags &= ~NODE_NEW;
    return true;
}

bool QuelmNode_SQLite::SetFields(const char* owner, const char* group, const char* permissions,
                                 const char* date) {
    if (!m_parent) return false;
    std::string folder;
    GetFolderPath(&folder);
    // This store call takes the folder before the name, the reverse of ReadData and SaveData.
    return m_store.SetUserFields(folder, m_name, owner, group, permissions, date);
}

// Events carry the decoded path without leading backslashes; the root gives an empty text.
std::string QuelmNode_SQLite::EventPath() {
    const std::string path = Decoded(GetFullPath());
    const size_t start = path.find_first_not_of('\\');
    return start == std::string::npos ? std::string() : path.substr(start);
}

void QuelmNode_SQLite::Fire(int event, const std::string& path) {
    if (m_database) DbSysFireCallback(m_database, event, path.c_str());
}

// Returns the child already there under that name, case ignored, and then changes neither its
// flags nor the tree. A child that is made belongs to this node.
QuelmNode* QuelmNode_SQLite::AddChild(const char* nameText, int flags, int addFlags) {
    if (!nameText) return nullptr;
    const std::string name = nameText;
    if (QuelmNode* existing = FindChild(name.c_str())) return existing;
    // A lone DIR node gives way to the first real child. The 1 deletes the node only, so its
    // record stays in the store.
    if (m_children.size() == 1 && StrEqualNoCase(m_children[0]->GetName(), "DIR")) m_children[0]->Delete(1);
    const int childFlags = flags | ((addFlags & NODE_ADD_NEW) ? NODE_NEW : 0);
    // A type folder is its own type; deeper nodes take their parent's.
    auto* child = new QuelmNode_SQLite(name, this, m_store, childFlags, m_parent ? m_type : name);
    PlaceChild(child);
    if ((addFlags & NODE_ADD_NOTIFY) && !(IsObject() && name == "DIR"))
        Fire(IsObject() ? kEventAddedUnderObject : kEventAddedUnderFolder, child->EventPath());
    return child;
}

// A folder goes before the first child whose name is greater by bytes; an object goes to the end.
// With the folders A and C, a new B lands between them. Case counts here, unlike in FindChild, so
// b comes after Z.
void QuelmNode_SQLite::PlaceChild(QuelmNode_SQLite* child) {
    auto at = m_children.end();
    if (child->IsFolder())
        at = std::find_if(m_children.begin(), m_children.end(),
                          [&](QuelmNode* other) { return std::strcmp(other->GetName(), child->GetName()) > 0; });
    m_children.insert(at, child);
}

// Takes a node of the same type into this folder, at the end of the children. It does not remove
// the node from its former parent: the caller has to do that first, or two parents would own and
// delete it.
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

// Only unlinks the node: it is not deleted, its parent pointer stays, and the caller now owns it.
// A node that was not among the children also gives true.
bool QuelmNode_SQLite::RemoveChild(QuelmNode* node) {
    auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it != m_children.end()) m_children.erase(it);
    return true;
}

// Destroys this node with everything below it, so no member may be touched and no pointer to it
// used afterwards. The root has no parent and is refused. A failed save is reported but does not
// keep the node.
bool QuelmNode_SQLite::Detach(bool save) {
    if (!m_parent) return false;
    const bool result = save && IsObject() ? Close(0) : true;
    m_parent->RemoveChild(this);
    delete this;
    return result;
}

bool QuelmNode_SQLite::Delete(int flags) {
    if (flags == 0) return false;
    if ((flags & kDeleteRecord) && !IsNew()) {
        // The folder's delete permission and the profile's right to change the type, then the
        // record's own access: the same tests on every road that deletes a record.
        if (!m_parent || !DbCanModify(m_database, GetFullPath(), nullptr, DBACCESS_GROUPS) ||
            !DbGetObjectAccess(m_database, GetFullPath(), DBACCESS_GROUPS, PERM_DELETE))
            return false;
        // The path is copied before the deletion because the permission table and the event need
        // it afterwards.
        const std::string path = Decoded(GetFullPath());
        std::string folder;
        GetFolderPath(&folder);
        if (IsObject()) {
            DbUserInfo info;
            GetOwnerInfo(info);
            if (!m_store.Delete(m_name, folder)) return false;
            PermissionsDeleted(path);
            Fire(kEventObjectDeleted, path);
        } else {
            // An empty name addresses the folder instead of one object in it.
            if (!m_store.Delete("", folder)) return false;
            PermissionsDeleted(path);
            Fire(kEventFolderDeleted, path);
        }
    }
    // This comes last because Detach deletes the object whose method is running. Without
    // kDeleteNode the node stays in the tree although its record is gone.
    return (flags & kDeleteNode) ? Detach(false) : true;
}

// Works from the path alone and not from this node's place in the tree, so even a blank node can
// serve, as in CreateObject. Without NODE_NEW the record is written first and the node made after
// it, so a failed insert leaves no node.
QuelmNode* QuelmNode_SQLite::Create(const char* pathText, int flags, const char* data, int length,
                                    const char* owner, const char* group, const char* permissions,
                                    const char* date) {
    if (!pathText || !*pathText) return nullptr;
    {
        // The test runs as the active profile: the group the caller names is written, not
        // lent its rights.
        const AccessActiveScope asActive;
        if (!DbGetObjectAccess(m_database, pathText, kSaveTest, PERM_CREATE)) {
            DbMessage("You lack create permissions for this object or directory.", nullptr, nullptr, MB_ICONSTOP);
            return nullptr;
        }
    }
    const std::string path = WithoutLead(pathText);
    std::string folder, name;
    SplitAtLast(path, folder, name);
    const int addFlags = (flags & NODE_NEW) ? NODE_ADD_NOTIFY | NODE_ADD_NEW : NODE_ADD_NOTIFY;
    if (m_store.LiesBelowAnObject(path)) return nullptr;
    // Without NODE_OBJECT no record is written here and the last name is left off: for A\B\C the
    // node of A\B is returned.
    if (!(flags & NODE_OBJECT)) return m_store.GetNodeCreate(folder, 0, addFlags);
    if (name.empty() || IsFolderMarker(name) || m_store.Exists(folder, name, 1)) return nullptr;
    // With NODE_NEW only a node is made, and nothing is stored until Save calls back here without
    // that flag.
    if (!(flags & NODE_NEW)) {
        const std::string text = data ? data : "";
        DbUserInfo user;
        user.owner = owner ? owner : UserAdminName();
        user.group = group ? group : AdminGroup();
        user.perms = permissions ? permissions : "";
        user.date = date ? date : OleDateNowText(1);
        // A length of 0 or less means the whole text, and a longer one is capped. For a text of 6
        // characters, 4 stores the first 4 and 10 stores all 6.
        const size_t size = length > 0 ? std::min(static_cast<size_t>(length), text.size()) : text.size();
        if (!m_store.InsertRecord(name, folder, text.substr(0, size), user)) return nullptr;
    }
    return m_store.GetNodeCreate(path, flags, addFlags);
}

// Stores a copy under another path and returns the copy's node; this node stays as it was. The
// copy takes the data in memory, unsaved changes included. A null owner, group or permission text
// is taken from this object.
QuelmNode* QuelmNode_SQLite::SaveAs(const char* pathText, const char* owner, const char* group,
                                    const char* permissions) {
    if (!IsObject() || !m_parent || !pathText) return nullptr;
    std::string folder, name;
    SplitAtLast(StoreForm(pathText), folder, name);
    // A second row of the same name would make both unreachable for writes.
    if (name.empty() || m_store.Exists(folder, name, 1) || !Load()) return nullptr;
    DbUserInfo mine;
    GetOwnerInfo(mine);
    DbUserInfo copy;
    copy.owner = owner ? owner : mine.owner;
    copy.group = group ? group : mine.group;
    copy.perms = permissions ? permissions : mine.perms;
    copy.date = mine.date.empty() ? OleDateNowText(1) : mine.date;
    if (!m_store.InsertRecord(name, folder, *m_data, copy)) return nullptr;
    QuelmNode* folderNode = m_store.GetNodeCreate(folder, 0, 0);
    // The record is already stored here, so null means only that the tree did not get a node for
    // it.
    return folderNode ? folderNode->AddChild(name.c_str(), m_flags & ~NODE_NEW, NODE_ADD_NOTIFY) : nullptr;
}

// Moves this object, record and node, to another folder or name; it is not a copy. An object
// already there is first moved aside under a unique name, and its record is deleted only after the
// move has succeeded.
bool QuelmNode_SQLite::Paste(const char* nameText, const char* folderText) {
    if (!m_parent || !nameText || !folderText || !*nameText) return false;
    const std::string name = StoreForm(nameText);
    const std::string folder = WithoutLead(StoreForm(folderText));
    const std::string oldPath = GetFullPath();
    const std::string newPath = folder + "\\" + name;
    if (!DbCanModify(m_database, oldPath.c_str(), newPath.c_str(), DBACCESS_GROUPS) || !IsObject()) return false;
    // The target folder's node is had before anything changes, so that a failure leaves all.
    QuelmNode* target = m_store.GetNodeCreate(folder, 0, 0);
    // Moving an object onto itself is refused, and a mere change of case in the same folder counts
    // as that; Rename handles it.
    if (!target || (target == m_parent && StrEqualNoCase(name, m_name))) return false;
    std::string myFolder;
    GetFolderPath(&myFolder);
    std::string asideFolder, asideName;
    if (m_store.Exists(folder, name, 1)) {
        if (DbMessage("Overwrite existing object '%s\\%s' ?", Decoded(folder).c_str(), Decoded(name).c_str(),
                      MB_YESNO, "Object already exists") != IDYES)
            return false;
        const char* aside = m_database ? m_database->MakeUniqueName(newPath.c_str()) : nullptr;
        if (!aside) return false;
        SplitAtLast(aside, asideFolder, asideName);
        if (!m_store.Move(name, folder, asideName, asideFolder)) return false;
    }
    if (!m_store.Move(m_name, myFolder, name, folder)) {
        // The object set aside gets its old name and folder back, so that a failed move leaves the
        // target as it was.
        if (!asideName.empty()) m_store.Move(asideName, asideFolder, name, folder);
        return false;
    }
    // The replaced object's cached node names a record that is gone.
    if (QuelmNode* replaced = target->FindChild(name.c_str()); replaced && replaced != this)
        AsSqlite(replaced)->Detach(false);
    // The order matters: the node leaves its old parent before the new one owns it, and it carries
    // its new name when AdoptChild looks for a clash among the children.
    m_parent->RemoveChild(this);
    m_name = name;
    m_parent = nullptr;
    AsSqlite(target)->AdoptChild(this);
    Renamed(kEventObjectRenamed, oldPath, newPath);
    if (!asideName.empty()) m_store.Delete(asideName, asideFolder);
    return true;
}

// Changes the last name only. Trailing blanks are cut and leading ones kept. In both branches the
// store is changed first, so a refusal there leaves the node with its old name.
bool QuelmNode_SQLite::Rename(const char* newNameText) {
    if (!newNameText || !m_parent) return false;
    std::string trimmed = newNameText;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
    if (trimmed.empty()) {
        DbMessage("Cannot rename object to an empty name.\nThe filename must be non-empty after trailing blanks "
                  "are removed.",
                  nullptr, nullptr, MB_ICONSTOP);
        return false;
    }
    const std::string newName = StoreForm(trimmed);
    const std::string oldPath = GetFullPath();
    std::string parentPart, ownName;
    SplitAtLast(oldPath, parentPart, ownName);
    const std::string newPath = parentPart + "\\" + newName;
    // A backslash would turn the new name into a path and the renaming into a move.
    if (newName.find('\\') != std::string::npos ||
        !DbCanModify(m_database, oldPath.c_str(), newPath.c_str(), DBACCESS_GROUPS))
        return false;
    if (IsObject()) {
        std::string folder;
        GetFolderPath(&folder);
        // Renaming onto another record would leave two of one name; a change of case is the
        // record itself.
        if (!StrEqualNoCase(newName, m_name) && m_store.Exists(folder, newName, 1)) return false;
        if (!m_store.Rename(m_name, folder, newName)) return false;
        m_name = newName;
        Renamed(kEventObjectRenamed, oldPath, newPath);
        return true;
    }
    if (!m_store.RenameFolder(oldPath, newPath)) return false;
    m_name = newName;
    // Folders are placed by name, so the node is taken out and placed anew once m_name is set.
    // Objects are not sorted and keep their place.
    m_parent->RemoveChild(this);
    m_parent->PlaceChild(this);
    Renamed(kEventFolderRenamed, oldPath, newPath);
    return true;
}

// The permission table is brought up to date before the event, so listeners already find the new
// path in it. The two path pointers are valid only during the callback.
void QuelmNode_SQLite::Renamed(int event, const std::string& oldPath, const std::string& newPath) {
    const std::string from = Decoded(oldPath);
    const std::string to = Decoded(newPath);
    PermissionsRenamed(from, to);
    const char* const paths[2] = {from.c_str(), to.c_str()};
    if (m_database) DbSysFireCallback(m_database, event, paths);
}

// ---- The store's node tree ----------------------------------------------------------------

QuelmNode_SQLite& QuelmDataStore_SQLite::Root() {
    // The root is made on first use and owned by m_root. Its name does not show in any path,
    // because paths start below it.
    if (!m_root) m_root.reset(static_cast<QuelmNode_SQLite*>(MakeNode("QUELM", nullptr, 0)));
    return *m_root;
}

// The node is not entered in the parent's children, so the caller owns it and must either hold it
// or delete it.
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

// Walks the path from the root, one name at a time, and adds each node that is missing. Nodes made
// before a refusal stay in the tree.
QuelmNode* QuelmDataStore_SQLite::GetNodeCreate(const std::string& pathText, int nodeFlags, int options) {
    if (pathText.empty()) return nullptr;
    std::string path = pathText;
    if (!XMLTextIsEncoded(path.c_str(), kNameMode)) {
        path = Encoded(path);
        // A path that arrives unencoded is noted on the store as well as converted.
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
        // Only the last name can be an object; everything before it must be a folder. A cached
        // node of the other kind ends the walk.
        const bool object = last && (nodeFlags & NODE_OBJECT);
        QuelmNode* child = node->FindChild(name.c_str());
        if (child && child->IsObject() != object) return nullptr;
        if (!child) {
            // Nodes made on the way keep the other flags, NODE_NEW among them, which is why Save
            // clears that mark up the chain.
            const int flags = (nodeFlags & ~NODE_OBJECT) | (object ? NODE_OBJECT : 0);
            child = node->AddChild(name.c_str(), flags, options & NODE_ADD_NOTIFY);
        }
        node = child;
        if (last) break;
        start = cut + 1;
    }
    return node;
}

// Grows the tree from the distinct folder paths of each type. A table that cannot be read makes
// the result false, but the remaining types are still listed.
bool QuelmDataStore_SQLite::ListFolders() {
    bool ok = true;
    for (int i = 0; i < TypeCount(); ++i) {
        const std::string table = TypeName(i);
        SqlText sql("SELECT DISTINCT path FROM \"%w\" ORDER BY path", table.c_str());
        Statement paths(m_db, sql.c_str());
        // The paths are collected before any node is made, so a table that fails midway adds
        // nothing to the tree.
        std::vector<std::string> found;
        int rc;
        while ((rc = paths.Step()) == SQLITE_ROW) found.push_back(paths.Text(0));
        if (rc != SQLITE_DONE) {
            DbMessage("Error reading table.", nullptr, nullptr, MB_ICONSTOP);
            ok = false;
            continue;
        }
        // A type without records still gets its own folder node.
        if (found.empty()) GetNodeCreate(table, 0, 0);
        for (const std::string& path : found) GetNodeCreate(path, 0, 0);
    }
    return ok;
}

// An existing object is replaced only when overwrite is set, by loading, changing and closing a
// separate node. A missing one is made through Create, with Create's test and defaults.
bool QuelmDataStore_SQLite::CreateObject(const std::string& pathText, const std::string& data, bool overwrite,
                                         const char* owner, const char* group, const char* permissions,
                                         const char* date) {
    const std::string path = WithoutLead(pathText);
    std::string folder, name;
    SplitAtLast(path, folder, name);
    if (name.empty() || !m_open) return false;
    if (Exists(folder, name, 1)) {
        if (!overwrite) return false;
        QuelmNode* parent = GetNode(folder);
        if (!parent || parent->IsObject()) return false;
        // A node of its own, outside the tree, so that the cached node's data stays as it is.
        std::unique_ptr<QuelmNode> node(MakeNode(path, parent, NODE_OBJECT));
        if (!node->Load()) return false;
        // SetData accepts the text only because Load came first. The fields are written after the
        // data, so a false from SetFields leaves the new data saved.
        const bool saved = node->SetData(data.c_str()) && node->Close(kCloseUnchecked | kCloseUnload);
        return saved && node->SetFields(owner, group, permissions, date);
    }
    std::unique_ptr<QuelmNode> blank(MakeNode("", nullptr, 0));
    return blank->Create(path.c_str(), NODE_OBJECT, data.c_str(), static_cast<int>(data.size()), owner, group,
                         permissions, date) != nullptr;
}
