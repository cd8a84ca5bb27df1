// The object-database entries of the function API: databases, nodes, finds and memory
// blocks. Each entry checks its handles against the live handles of their kind, encodes the
// paths it hands to a store (mode 2) and decodes the names it returns; a failure is only its
// result, with no last-error text. The dialogs are asked for through the file system's
// dialog hook, and count as cancelled without one.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "framework/api/orvix.h"
#include "framework/core/file_sys.h"
#include "framework/core/orvix_core.h"
#include "framework/database/accesses.h"
#include "framework/database/db_message.h"
#include "framework/database/db_sys.h"
#include "framework/database/db_system.h"
#include "framework/database/object_access.h"
#include "framework/database/sqlite_find.h"
#include "framework/database/sqlite_store.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/text_helpers.h"
#include "platform/message_box/message_box.h"

namespace {

/// The longest encoded path the entries hand to a store.
constexpr size_t kMaxEncodedPath = 511;
/// The names "unnamed0" to "unnamed99" that Save As proposes.
constexpr int kUnnamedNames = 100;
/// The two access groups that may run the administrator's SQL dialog.
constexpr const char* kPrivilegedGroups[] = {"E2", "E2_VOSK"};
/// DbSysDialogAdmin's answer when the privilege test refuses.
constexpr int kAdminRefused = 2;

/// Runs an entry's work; anything thrown gives the failure result and nothing else.
template <class R, class Work>
R DbEntry(R failure, Work&& work) noexcept {
    // The function is noexcept, so an exception that got past this catch would end the process.
    // The lambdas of the entries may therefore allocate strings and call stores without handlers
    // of their own.
    try {
        return work();
    } catch (...) {
        return failure;
    }
}

bool LiveDb(const CDbSystem* db) {
    // This has to come before any access to a field of db, since the object behind a stale handle
    // may be gone.
    return db && DbSysIsOpenDatabase(db);
}

bool LiveNode(const QuelmNode* node) {
    return QuelmNodeIsLive(node);
}

bool LiveFind(const QuelmFind* find) {
    return QuelmFindIsLive(find);
}

/// The store of a live, open database; null otherwise.
QuelmDataStore* OpenStore(CDbSystem* db) {
    // The order matters: the handle is proved live before its fields are read, and the store is
    // known to exist before it is asked whether it is open.
    return LiveDb(db) && db->open && db->store && db->store->IsOpen() ? db->store : nullptr;
}

/// The path in the store's encoded form; none when it is longer than the limit.
std::optional<std::string> EncodedPath(const char* path) {
    // The limit applies to the encoded text and not to the given one: 511 bytes pass, 512 give
    // none.
    std::string encoded = DbEncodeName(path);
    if (encoded.size() > kMaxEncodedPath) return std::nullopt;
    return encoded;
}

/// A text into an entry's buffer.
const char* Keep(const char* entry, std::string text) {
    // The slot is chosen by the entry's name, so the returned pointer holds until the same entry
    // keeps its next text there, and texts of different entries do not replace each other.
    std::string& slot = ThreadGetString(entry);
    slot = std::move(text);
    return slot.c_str();
}

/// The file system of the live core that opened the database; null without one.
CFileSys* DialogHost(CDbSystem* db) {
    COrvixCore* core = OrvixCore();
    // A database that belongs to another core gets no host, and its dialogs then count as
    // cancelled.
    return core && db->core == core && !core->IsClosed() ? &core->FileSys() : nullptr;
}

/// Asks the dialog hook; empty (cancelled) without one.
std::string AskDialog(CDbSystem* db, DbDialogRequest& request) {
    CFileSys* host = DialogHost(db);
    return host ? host->AskDialog(request) : std::string();
}

/// The chosen path of the Open and Save As dialog decoded, one leading backslash removed;
/// null when cancelled.
const char* ChosenPath(const char* entry, const std::string& chosen) {
    if (chosen.empty()) return nullptr;
    return Keep(entry, DbDecodeName(chosen.compare(0, 1, "\\") == 0 ? chosen.substr(1) : chosen));
}

/// Splits an encoded path at its last backslash into folder and name.
void SplitAtLastBackslash(const std::string& path, std::string& folder, std::string& name) {
    // The leading backslash goes first, so '\A\B\C' gives the folder 'A\B' and the name 'C'.
    const std::string full = path.compare(0, 1, "\\") == 0 ? path.substr(1) : path;
    const size_t cut = full.rfind('\\');
    // Without an inner backslash the whole text is the folder: 'A' gives the folder 'A' and an
    // empty name. A trailing backslash leaves the name empty too.
    folder = cut == std::string::npos ? full : full.substr(0, cut);
    name = cut == std::string::npos ? std::string() : full.substr(cut + 1);
}

void CopyField(char* buffer, const std::string& value) {
    if (!buffer) return;
    // The caller's buffer must hold DB_USERINFO_SIZE bytes. A longer value is cut so that the
    // terminator still fits, and a null buffer means that the field is not wanted.
    const size_t n = std::min(value.size(), static_cast<size_t>(DB_USERINFO_SIZE - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
}

bool ShowNameRefusal(const char* key, int flags) {
    // Flag 0x10 asks for the message. The result is false either way, which lets NameValid refuse
    // and report in one return.
    if (flags & 0x10) DbMessage(key, nullptr, nullptr, 0, nullptr);
    return false;
}

bool IsBlank(char c) {
    // A fixed set is used here; std::isspace depends on the locale and is undefined for negative
    // char values.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// The name check of DbSysNameValid.
bool NameValid(const std::string& name, int flags) {
    // The low three bits hold a kind and the higher ones are single flags: 0x31 is kind 1 with the
    // character test (0x20) and a message on refusal (0x10).
    const int kind = flags % 8;
    // Flag 0x8 is the lenient form: it accepts an empty name and later skips the tests for blanks,
    // length and a trailing backslash. The separator and character tests still apply.
    if (name.empty()) return (flags & 0x8) ? true : ShowNameRefusal("ERR_DORVEL_FILENAME_INVALID_LENGTH", flags);
    // Kinds 1 and 4 refuse a path such as 'A\B'. DbNodeGetName uses the same two numbers for a
    // node's name and its type.
    if ((kind == 1 || kind == 4) && name.find('\\') != std::string::npos)
        return ShowNameRefusal("ERR_DORVEL_FILENAME_INVALID_SEPARATOR", flags);
    if ((flags & 0x20) && name.find_first_of("_%'<>") != std::string::npos)
        return ShowNameRefusal("ERR_DORVEL_FILENAME_INVALID_CHAR", flags);
    if (flags & 0x8) return true;
    // back() is defined here and below because an empty name has already returned.
    if ((flags & 0x40) && IsBlank(name.back())) return ShowNameRefusal("ERR_DORVEL_FILENAME_TRAILING_BLANKS", flags);
    if (name.size() <= kMaxEncodedPath && name.back() != '\\') return true;
    // A name that is both too long and ends in a backslash is reported for its length.
    return ShowNameRefusal(name.size() > kMaxEncodedPath ? "ERR_DORVEL_FILENAME_INVALID_LENGTH"
                                                         : "ERR_DORVEL_FILENAME_TRAILING_BACKSLASH",
                           flags);
}

bool IsPrivilegedGroup() {
    CAccesses* accesses = AccessesLive();
    // Without a live accesses object there is no active group to compare, so the answer is no.
    if (!accesses) return false;
    const std::string active = accesses->ActiveName();
    for (const char* group : kPrivilegedGroups)
        if (active == group) return true;
    return false;
}

/// The properties that decide who may change the database: its lock, its group and its filter.
bool IsAccessProperty(const char* key) {
    // Case is ignored, so 'Locked' is guarded in the same way as 'locked'.
    for (const char* property : {"locked", "group", "filter"})
        if (StrEqualNoCase(key, property)) return true;
    return false;
}

/// A property may be set only in a database that takes writes under its group; the lock, the
/// group and the filter only by a privileged profile (the one the administrator dialog admits)
/// that may control the database's group.
bool MayAdminister(CDbSystem* db, const char* key) {
    if (DbIsReadOnly(db, DBACCESS_GROUPS)) return false;
    // The privilege tests run for the three guarded keys only: 'title' passes as soon as the
    // database is writable, while 'group' also needs the privileged profile and control of the
    // database's group.
    return !IsAccessProperty(key) || (IsPrivilegedGroup() && DbCanControlGroup(db, DBACCESS_GROUPS));
}

/// Whether the user may change the owner information of a record: a writable database, and
/// the record's group (and a new group) owned by the administrator's profile, as the object
/// properties dialog requires. Shows the reason of a refusal.
bool MayChangeUserInfo(CDbSystem* db, const std::string& path, const DbUserInfo& stored, const char* group) {
    // The path arrives encoded from DbSysSetUserInfo and is decoded for the messages alone.
    const std::string shown = DbDecodeName(path);
    if (DbIsReadOnly(db, DBACCESS_GROUPS)) {
        DbMessage("Can't change the owner of %s.\nThis database is read-only.", shown.c_str(), nullptr, MB_ICONSTOP);
        return false;
    }
    const char* admin = AccessOwnerCode(ACCESS_OWNER_ADMIN);
    // Both ends of a change are tested, the group the record has and the one it would get. A null
    // group means no change of group and needs the first test only.
    if (!AccessesCanOwn(stored.group.c_str(), admin) || (group && !AccessesCanOwn(group, admin))) {
        DbMessage("Can't change the owner of %s.\nYour access group does not own the object's group.", shown.c_str(),
                  nullptr, MB_ICONSTOP);
        return false;
    }
    return true;
}

/// The blocks of DBAlloc and DBStrDup that are not freed yet.
class MemoryBlocks {
public:
    void* Alloc(size_t size) {
        // malloc(0) may return null, which would look like a failure, so a size of zero takes one
        // byte.
        void* block = std::malloc(size == 0 ? 1 : size);
        if (!block) return nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.insert(block);
        return block;
    }
    void Free(void* block) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The erase doubles as the ownership test: 0 means that the block did not come from
            // Alloc or was freed before, and it is then ignored instead of reaching free().
            if (!block || m_live.erase(block) == 0) return;
        }
        // The block has left the set, so free() can run outside the lock.
        std::free(block);
    }

private:
    std::mutex m_mutex;
    // Holds an address from Alloc until Free removes it; m_mutex guards it.
    std::unordered_set<void*> m_live;
};

MemoryBlocks& Blocks() {
    // Created on first use and not deleted, so DBFree still finds the set when it is called from
    // destructors at program exit.
    static auto* blocks = new MemoryBlocks;
    return *blocks;
}

/// The probe of an export target: an existing file must be writable (tested without opening
/// it); a new name must be creatable, and only what the probe created is removed.
bool ExportTargetWritable(const std::string& target) {
    struct stat info {};
    // A directory or device of that name is refused. access() only asks for the permission, so the
    // content of an existing file is left alone.
    if (stat(target.c_str(), &info) == 0) return S_ISREG(info.st_mode) && access(target.c_str(), W_OK) == 0;
    // O_EXCL makes the call fail when the name has appeared since the stat, so the unlink below is
    // reached only after this probe has created the file.
    const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(target.c_str());
    return true;
}

}  // namespace

extern "C" {

// ---- Databases ------------------------------------------------------------------------------

CDbSystem* DbSysOpen(COrvixCore* core, const char* location, int flags) {
    return DbEntry<CDbSystem*>(nullptr, [&]() -> CDbSystem* {
        if (!core || core != OrvixCore()) return nullptr;
        return DbSysOpenDatabase(core, location, flags);
    });
}

void DbSysClose(CDbSystem* db) {
    DbEntry<int>(0, [&] {
        if (LiveDb(db)) db->Delete();
        return 0;
    });
}

int DbSysIsOpen(CDbSystem* db) {
    return DbEntry<int>(0, [&] { return LiveDb(db) && db->open ? 1 : 0; });
}

int DbSysIsReadOnly(CDbSystem* db) {
    return DbEntry<int>(1, [&] {
        // The failure value is 1, so a state that cannot be established counts as read-only. The
        // open flags, the store and the group rules can each make the database read-only; writing
        // needs the consent of all three.
        if (!LiveDb(db) || !(db->openFlags & DB_OPEN_WRITE) || !db->store || db->store->IsReadOnly()) return 1;
        return DbIsReadOnly(db, DBACCESS_GROUPS) ? 1 : 0;
    });
}

const char* DbSysGetName(CDbSystem* db) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        // The location is copied, so the text can still be read after the database has been
        // closed.
        return LiveDb(db) ? Keep("DbSysGetName", db->location) : nullptr;
    });
}

const char* DbSysGetInfo(CDbSystem* db, const char* key) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        if (!key) return nullptr;
        // Answered before the handle test, so this key works with a null database too. The
        // library's text is static and needs no copy.
        if (std::strcmp(key, "#VERSION_SQLITE") == 0) return sqlite3_libversion();
        if (!LiveDb(db) || !db->store) return nullptr;
        // The optional keeps a missing key apart from an empty value: the first gives null, the
        // second an empty text.
        const std::optional<std::string> value = db->store->GetInfo(DbEncodeName(key).c_str());
        return value ? Keep("DbSysGetInfo", *value) : nullptr;
    });
}

int DbSysSetInfo(CDbSystem* db, const char* key, const char* value) {
    return DbEntry<int>(0, [&] {
        if (!key || !LiveDb(db) || !db->store) return 0;
        // DbSysGetInfo answers this key from the library and not from the store, so a stored value
        // would not be seen.
        if (std::strcmp(key, "#VERSION_SQLITE") == 0) return 0;
        if (!MayAdminister(db, key)) return 0;
        const std::string encoded = DbEncodeName(key);
        const std::string text = value ? value : "";
        db->store->SetInfo(encoded, text);
        // Success is judged by reading the value back: 1 means that the store now returns exactly
        // this text. A null value was turned into an empty one above.
        const std::optional<std::string> stored = db->store->GetInfo(encoded.c_str());
        return stored && *stored == text ? 1 : 0;
    });
}

int DbSysGetUserInfo(CDbSystem* db, const char* path, char* owner, char* group, char* permissions, char* date) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !path || !db->store) return 0;
        const std::optional<std::string> encoded = EncodedPath(path);
        if (!encoded) return 0;
        std::string folder, name;
        SplitAtLastBackslash(*encoded, folder, name);
        DbUserInfo info;
        // The copying starts only after the record was found, so a failure leaves the caller's
        // buffers untouched.
        if (!db->store->GetOwnerInfo(name, folder, info)) return 0;
        CopyField(owner, info.owner);
        CopyField(group, info.group);
        CopyField(permissions, info.perms);
        CopyField(date, info.date);
        return 1;
    });
}

int DbSysSetUserInfo(CDbSystem* db, const char* path, const char* owner, const char* group, const char* permissions,
                     const char* date) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !path || !db->store) return 0;
        const std::optional<std::string> encoded = EncodedPath(path);
        if (!encoded) return 0;
        std::string folder, name;
        SplitAtLastBackslash(*encoded, folder, name);
        DbUserInfo stored;
        // The stored record is needed first: its group decides about the permission, and it
        // supplies the fields that stay unchanged further down.
        if (!db->store->GetOwnerInfo(name, folder, stored)) return 0;
        if (!MayChangeUserInfo(db, *encoded, stored, group)) return 0;
        // The SQLite store gets the caller's pointers as they are, nulls included. Mind the
        // argument order: GetOwnerInfo takes the name before the folder, SetUserFields the folder
        // before the name.
        if (auto* sqlite = dynamic_cast<QuelmDataStore_SQLite*>(db->store))
            return sqlite->SetUserFields(folder, name, owner, group, permissions, date) ? 1 : 0;
        // Other stores take a whole record, so the change starts from the stored one and a null
        // argument keeps its old value.
        DbUserInfo changed = stored;
        if (owner) changed.owner = owner;
        if (group) changed.group = group;
        if (permissions) changed.perms = permissions;
        if (date) changed.date = date;
        return db->store->SetUserInfo(*encoded, changed) ? 1 : 0;
    });
}

QuelmNode* DbSysNewNode(CDbSystem* db, const char* prefix, const char* path, int flags, const char* data) {
    return DbEntry<QuelmNode*>(nullptr, [&]() -> QuelmNode* {
        // The data may be missing only with flag 0x8, which creates the node as NODE_NEW.
        if (!LiveDb(db) || !prefix || !path || (!data && !(flags & 0x8))) return nullptr;
        const std::optional<std::string> encoded = EncodedPath(path);
        QuelmDataStore* store = OpenStore(db);
        if (!encoded || !store) return nullptr;
        // The new node is created from the root, whose path is the empty text. The smart pointer
        // gives up the root at the end, while the created node goes to the caller.
        QuelmNodePtr root(store->GetNode(""));
        if (!root || db->CheckPath(encoded->c_str(), prefix) == 0) return nullptr;
        // Flag 0x400 (super-user for the call) is not honoured from outside.
        int createFlags = (flags & 0x1) ? 0 : NODE_OBJECT;
        // Flags 0x8 give NODE_OBJECT with NODE_NEW, 0x9 gives NODE_NEW alone and 0 gives
        // NODE_OBJECT alone.
        if (flags & 0x8) createFlags |= NODE_NEW;
        const char* text = data ? data : "";
        return root->Create(encoded->c_str(), createFlags, text, static_cast<int>(std::strlen(text)), nullptr,
                            nullptr, nullptr, nullptr);
    });
}

QuelmNode* DbSysGetNode(CDbSystem* db, const char*, const char* path) {
    return DbEntry<QuelmNode*>(nullptr, [&]() -> QuelmNode* {
        if (!LiveDb(db) || !path) return nullptr;
        const std::optional<std::string> encoded = EncodedPath(path);
        QuelmDataStore* store = OpenStore(db);
        // The node goes to the caller as GetNode returned it; the entry that also loads an
        // object's data is DbSysOpenFile.
        return encoded && store ? store->GetNode(*encoded) : nullptr;
    });
}

QuelmNode* DbSysOpenFile(CDbSystem* db, const char* table, const char* path) {
    return DbEntry<QuelmNode*>(nullptr, [&]() -> QuelmNode* {
        if (!LiveDb(db) || !table || !path) return nullptr;
        const std::optional<std::string> encoded = EncodedPath(path);
        QuelmDataStore* store = OpenStore(db);
        // CheckPath gets the table here, without a prefix, whereas DbSysNewNode passes the path
        // with its prefix. In both, 0 is a refusal.
        if (!encoded || !store || db->CheckPath(table, nullptr) == 0) return nullptr;
        // The smart pointer gives the node up on the early returns below; release() at the end
        // hands it to the caller.
        QuelmNodePtr node(store->GetNode(*encoded));
        if (!node) return nullptr;
        // An object of a type the active profile hides is not read, as on the core's own road.
        if (node->IsObject()) {
            CFileSys* files = DialogHost(db);
            // The file system decides when the live core opened this database; otherwise the
            // access rules are asked directly. Both take the path as the client gave it, not the
            // encoded one.
            if (!(files ? files->MayRead(path) : AccessesCanReadObj(path))) return nullptr;
        }
        // A new object, or one whose data is already there, is not loaded. A failed load gives
        // null instead of a node without data.
        if (node->IsObject() && !node->IsNew() && !node->GetData() && !node->Load()) return nullptr;
        return node.release();
    });
}

int DbSysDeleteNode(CDbSystem* db, const char* unused, const char* path) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !unused || !path) return 0;
        const std::optional<std::string> encoded = EncodedPath(path);
        QuelmDataStore* store = OpenStore(db);
        if (!encoded || !store) return 0;
        QuelmNodePtr node(store->GetNode(*encoded));
        // A path that leads to something other than an object is not deleted and gives 0.
        if (!node || !node->IsObject()) return 0;
        // Delete with the node flag detaches and deletes the node itself; a node that a
        // refused delete leaves is given up.
        QuelmNode* object = node.release();
        const bool deleted = object->Delete(object->IsNew() ? 1 : 3);
        // The object may be gone after Delete, so it is asked for by address before Release
        // touches it.
        if (!deleted && QuelmNodeIsLive(object)) object->Release();
        return deleted ? 1 : 0;
    });
}

int DbSysAddType(CDbSystem* db, const char* table, const char* type) {
    return DbEntry<int>(0, [&] { return LiveDb(db) ? DbSysEnterType(db, table, type) : 0; });
}

int DbSysNameValid(CDbSystem* db, const char* name, int flags) {
    return DbEntry<int>(0, [&] { return LiveDb(db) && name && NameValid(name, flags) ? 1 : 0; });
}

int DbSysCallback(CDbSystem* db, DbSysCallbackFn callback, int mask, void* userData) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !callback) return 0;
        return db->SetCallback(callback, mask, userData) ? 1 : 0;
    });
}

int DbSysPragma(CDbSystem* db, int code) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !db->store) return 0;
        QuelmDataStore& store = *db->store;
        // Codes 0 and 1 switch synchronous writing on and off, in that order. Codes 2 and 3 begin
        // and end a transaction, which the caller has to pair. Code 4 answers 1 once EndCopy has
        // returned.
        switch (code) {
            case 0: return store.SetSynchronous(true) ? 1 : 0;
            case 1: return store.SetSynchronous(false) ? 1 : 0;
            case 2: return store.ExecSql("BEGIN TRANSACTION;") ? 1 : 0;
            case 3: return store.ExecSql("END TRANSACTION;") ? 1 : 0;
            case 4: store.EndCopy(); return 1;
            default: return 0;
        }
    });
}

int DbSysCompact(CDbSystem* db) {
    return DbEntry<int>(0, [&] { return LiveDb(db) && db->store && db->store->Compact() ? 1 : 0; });
}

int DbSysRepair(CDbSystem* db) {
    return DbEntry<int>(0, [&] { return LiveDb(db) ? 1 : 0; });
}

int DbSysVerify(CDbSystem* db) {
    return DbEntry<int>(0, [&] { return LiveDb(db) ? DbSysVerifyDatabase(db) : 0; });
}

int DbSysConvert(COrvixCore* core, const char* source, const char* target, int) {
    return DbEntry<int>(0, [&] {
        if (!core || core != OrvixCore() || !source || !*source || !target || !*target) return 0;
        // The call has three arguments and this entry four parameters, which is what selects the
        // other overload and keeps the entry from calling itself.
        return ::DbSysConvert(core, source, target) ? 1 : 0;
    });
}

// The tree fills need a tree window, and liborvix has none: they answer as for a missing one.
int DbSysDisplayTree(CDbSystem*, const char*, void*, void*, const char*, int) {
    return 0;
}

int DbSysDisplayDir(CDbSystem*, const char*, void*, const char*, int) {
    return 0;
}

void* DbTreeCtrlAddName(void*, void*, const char*, int) {
    return nullptr;
}

int repairDatabase(const char* path) {
    return DbEntry<int>(0, [&] { return path ? DbSysRepairDatabase(path) : 0; });
}

// ---- Dialogs -------------------------------------------------------------------------------

const char* DbSysDialogOpen(CDbSystem* db, const char* root, const char* typeFolder, const char* start,
                            const char* defaultName) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        if (!LiveDb(db) || !root || !*root || !typeFolder || !*typeFolder || !start || !*start) return nullptr;
        // Of the texts only defaultName may be null here, and it then becomes an empty one; the
        // other three were required above.
        DbDialogRequest request(DbDialogRequest::OPEN, DbEncodeName(typeFolder), DbEncodeName(start),
                                DbEncodeName(defaultName ? defaultName : ""));
        request.root = DbEncodeName(root);
        return ChosenPath("DbSysDialogOpen", AskDialog(db, request));
    });
}

const char* DbSysDialogSave(CDbSystem* db, const char* root, const char* typeFolder, const char* start,
                            const char* defaultName) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        if (!LiveDb(db) || !root || !*root || !typeFolder || !*typeFolder || !start || !*start) return nullptr;
        // Tested before the dialog is asked for, so the user does not choose a name that cannot be
        // saved.
        if (DbIsReadOnly(db, DBACCESS_GROUPS)) {
            DbMessage("This database is read-only. You cannot save any files or folders to it.", nullptr, nullptr,
                      MB_ICONSTOP);
            return nullptr;
        }
        // A given default name is used even when it is empty; only a null one starts the search
        // for a free name.
        std::string name = defaultName ? DbEncodeName(defaultName) : std::string();
        if (!defaultName) {
            const std::string folder = DbEncodeName(start);
            QuelmDataStore* store = OpenStore(db);
            // The loop ends at the first free name: with 'unnamed0' and 'unnamed1' present it
            // proposes 'unnamed2'. When all the names are taken, the entry returns null without a
            // dialog.
            for (int i = 0; i < kUnnamedNames && name.empty(); ++i) {
                const std::string candidate = folder + "\\unnamed" + std::to_string(i);
                // Without an open store the first candidate is taken untested. The temporary
                // pointer gives the probed node up at once, since only its existence matters.
                if (!store || !QuelmNodePtr(store->GetNode(candidate))) name = candidate;
            }
            if (name.empty()) return nullptr;
        }
        DbDialogRequest request(DbDialogRequest::SAVE, DbEncodeName(typeFolder), DbEncodeName(start), name);
        request.root = DbEncodeName(root);
        return ChosenPath("DbSysDialogSave", AskDialog(db, request));
    });
}

int DbSysDialogImport(CDbSystem* destination, CDbSystem* source, int flags) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(destination)) return 0;
        // Shows the reason and yields 0, so that a refusal below is a single return.
        auto refuse = [](const char* text) {
            DbMessage(text, nullptr, nullptr, MB_ICONSTOP);
            return 0;
        };
        if (!destination->open) return refuse("Unable to import.\nThere is no database currently open.");
        if (!LiveDb(source) || !source->open)
            return refuse("Unable to import.\nThere is no source database currently open.");
        if (DbIsReadOnly(destination, DBACCESS_GROUPS))
            return refuse("Unable to import.\nThe current database is read-only.");
        // A database marked open may still have a store that is not, so both stores are asked for
        // their root node before the dialog.
        QuelmDataStore* to = OpenStore(destination);
        if (!to || !QuelmNodePtr(to->GetNode(""))) return refuse("Could not connect to quelm database.");
        QuelmDataStore* from = OpenStore(source);
        if (!from || !QuelmNodePtr(from->GetNode(""))) return refuse("Could not connect to import database");
        DbDialogRequest request{DbDialogRequest::IMPORT};
        request.location = source->location;
        // Only the lowest bit reaches the dialog: flags 3 give options 1.
        request.options = flags & 1;
        // The answer is not looked at, so 1 means that the checks passed and the dialog was asked
        // for; a cancelled import gives 1 as well.
        AskDialog(destination, request);
        return 1;
    });
}

int DbSysDialogExport(CDbSystem* db, const char* target) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !target || !*target) return 0;
        std::string path = target;
        // One trailing slash is dropped so that the search below finds the slash before the last
        // part. The size test keeps a lone '/' as it is.
        if (path.size() > 1 && path.back() == '/') path.pop_back();
        const size_t cut = path.rfind('/');
        // 'x.db' gives the folder '.', '/x.db' gives '/' and '/data/x.db' gives '/data'.
        const std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : path.substr(0, cut));
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            DbMessage("Directory %s was not found.\nCan't create database file.\nRetry export using a different "
                      "directory.",
                      folder.c_str(), nullptr, MB_ICONEXCLAMATION, "Dorvel Warning");
            return 0;
        }
        // The folder was tested first, so a missing directory gets its own message and not the one
        // about write protection.
        if (!ExportTargetWritable(path)) {
            DbMessage("Can't create database file %s\nDrive, directory or file is write protected.\nRetry export "
                      "using a different filename.",
                      path.c_str(), nullptr, MB_ICONSTOP, kDbErrorCaption);
            return 0;
        }
        DbDialogRequest request{DbDialogRequest::EXPORT};
        request.location = path;
        return AskDialog(db, request).empty() ? 0 : 1;
    });
}

int DbSysDialogExplore(CDbSystem* db, const char* start, const char* const* types, int flags) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !types) return 0;
        DbDialogRequest request{DbDialogRequest::EXPLORE};
        // A null or empty start opens at the root.
        request.startFolder = start && *start ? DbEncodeName(start) : "\\";
        // The array must end with a null pointer, which stops this loop. The type names are passed
        // on as given, not encoded.
        for (const char* const* type = types; *type; ++type) request.folders.emplace_back(*type);
        request.options = flags & 4;
        return AskDialog(db, request).empty() ? 0 : 1;
    });
}

int DbSysDialogDiff(CDbSystem* db, const char* location, int) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !location || !db->core) return 0;
        CDbSystem* other = DbSysOpenDatabase(db->core, location, DB_OPEN_READ);
        if (!other) return 0;
        DbDialogRequest request{DbDialogRequest::COMPARE};
        request.location = other->location;
        // The answer is kept in a variable so that the second database can be deleted before the
        // entry returns.
        const bool shown = !AskDialog(db, request).empty();
        other->Delete();
        return shown ? 1 : 0;
    });
}

int DbSysDialogDbInfo(CDbSystem* db, int flags) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db) || !db->store || !db->store->HasDbInfo()) return 0;
        // With flags 1 the entry only tells whether the store has the information and shows
        // nothing.
        if (flags == 1) return 1;
        DbDialogRequest request{DbDialogRequest::DB_INFO};
        AskDialog(db, request);
        return 1;
    });
}

int DbSysDialogCheck(CDbSystem* db) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db)) return 0;
        DbDialogRequest request{DbDialogRequest::CHECK};
        request.options = 1;
        return AskDialog(db, request).empty() ? 0 : 1;
    });
}

int DbSysDialogAdmin(CDbSystem* db, int flags) {
    return DbEntry<int>(0, [&] {
        if (!LiveDb(db)) return 0;
        const bool privileged = IsPrivilegedGroup();
        // With flags 1 this is a question alone, answered by 0 or 1 without a dialog. For other
        // values a refusal gives kAdminRefused, which differs from both.
        if (flags == 1) return privileged ? 1 : 0;
        if (!privileged) return kAdminRefused;
        DbDialogRequest request{DbDialogRequest::ADMIN_SQL};
        // The dialog answers with a number as text; a cancelled one gives an empty text, which
        // atoi turns into 0.
        return std::atoi(AskDialog(db, request).c_str());
    });
}

// ---- Nodes ----------------------------------------------------------------------------------

int DbNodeRelease(QuelmNode* node) {
    return DbEntry<int>(1, [&] { return LiveNode(node) ? node->Release() : 1; });
}

int DbNodeGetType(QuelmNode* node) {
    // The value -1 has all bits set, so a caller must compare with it before testing a single flag
    // such as NODE_OBJECT.
    return DbEntry<int>(-1, [&] { return LiveNode(node) ? node->GetFlags() : -1; });
}

int DbNodeIsFile(QuelmNode* node) {
    return DbEntry<int>(0, [&] { return LiveNode(node) && (node->GetFlags() & NODE_OBJECT) ? 1 : 0; });
}

int DbNodeHasChildren(QuelmNode* node) {
    return DbEntry<int>(0, [&] { return LiveNode(node) && node->IsFolder() && node->ChildCount() > 0 ? 1 : 0; });
}

const char* DbNodeGetName(QuelmNode* node, int selector) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        if (!LiveNode(node)) return nullptr;
        // A kept string and not a local one: with bit 8 of the selector the pointer to the folder
        // path goes straight to the client and must outlast this call.
        std::string& folder = ThreadGetString("DbNodeGetName folder");
        const char* stored = nullptr;
        // The low three bits choose the part and bit 8 the stored form: 1 gives the decoded name,
        // 9 the name as it is stored.
        switch (selector % 8) {
            case 1: stored = node->GetName(); break;
            case 4: stored = node->GetType(); break;
            case 6: stored = node->GetFolderPath(&folder); break;
            case 7: {
                stored = node->GetFullPath();
                // The leading backslash is skipped, so '\A\B' is given as 'A\B'.
                if (stored && *stored == '\\') ++stored;
                break;
            }
            default: return nullptr;
        }
        if (!stored) return nullptr;
        // The stored form is not copied, so it should be read while the node is still open; the
        // decoded form below is a copy.
        if (selector & 8) return stored;
        return Keep("DbNodeGetName", DbDecodeName(stored));
    });
}

int DbNodeClose(QuelmNode* node, int flags) {
    return DbEntry<int>(0, [&] {
        if (!LiveNode(node)) return 0;
        // Value 2 (a save without the checks) is not honoured from outside: both save checked.
        return DbSysCloseNode(node, (flags & 0x3) ? 1 : 0);
    });
}

int DbFileClose(QuelmNode* node, int flags) {
    return DbNodeClose(node, flags);
}

const char* DbFileGetData(QuelmNode* node) {
    // The text is not copied, so read it before the node is closed or gets new data.
    return DbEntry<const char*>(nullptr, [&]() -> const char* { return LiveNode(node) ? node->GetData() : nullptr; });
}

int DbFileSetData(QuelmNode* node, const char* text) {
    return DbEntry<int>(0, [&] { return LiveNode(node) && text && node->SetData(text) ? 1 : 0; });
}

// ---- Finds ----------------------------------------------------------------------------------

QuelmFind* DbFindOpen(CDbSystem* db, const char* pattern, int flags) {
    return DbEntry<QuelmFind*>(nullptr, [&]() -> QuelmFind* {
        QuelmDataStore* store = OpenStore(db);
        if (!store) return nullptr;
        // Bits outside FIND_PUBLIC_FLAGS are dropped, so a client cannot switch on the store's
        // other find flags.
        const int given = flags & FIND_PUBLIC_FLAGS;
        std::string argument = pattern ? pattern : "";
        // A custom SQL text is a statement and not a path, so it is neither encoded nor held to
        // the path limit. A pattern is encoded first and measured afterwards, as in EncodedPath.
        if (!(given & FIND_CUSTOM_SQL)) {
            argument = DbEncodeName(argument.c_str());
            if (argument.size() > kMaxEncodedPath) return nullptr;
        }
        return store->Find(argument, given);
    });
}

void DbFindClose(QuelmFind* find) {
    DbEntry<int>(0, [&] {
        if (LiveFind(find)) find->Close();
        return 0;
    });
}

int DbFindCount(QuelmFind* find) {
    return DbEntry<int>(0, [&] { return LiveFind(find) ? find->Count() : 0; });
}

int DbFindSeek(QuelmFind* find, int index) {
    // Failure is -1 and not 0, because 0 is the first position; the callers in api_database.cpp
    // test the sign.
    return DbEntry<int>(-1, [&] { return LiveFind(find) ? find->Seek(index) : -1; });
}

int DbFindOffset(QuelmFind* find, int offset) {
    return DbEntry<int>(-1, [&] { return LiveFind(find) ? find->SeekRelative(offset) : -1; });
}

const char* DbFindInfo(QuelmFind* find, int field) {
    return DbEntry<const char*>(nullptr, [&]() -> const char* {
        if (!LiveFind(find)) return nullptr;
        const char* text = find->GetInfo(field);
        // The copy outlives the find, which OrvixDatabaseFileInfo relies on when it closes its
        // find before returning the text. The next text kept by this entry replaces it.
        return text ? Keep("DbFindInfo", DbDecodeName(text)) : nullptr;
    });
}

QuelmFind* DbFindDup(QuelmFind* find) {
    return DbEntry<QuelmFind*>(nullptr, [&]() -> QuelmFind* { return LiveFind(find) ? find->Dup() : nullptr; });
}

// ---- Memory blocks --------------------------------------------------------------------------

void* DBAlloc(int size) {
    // A negative size is refused before the conversion to size_t, which would turn -1 into a huge
    // request.
    return DbEntry<void*>(nullptr, [&]() -> void* { return size < 0 ? nullptr : Blocks().Alloc(size); });
}

void DBFree(void* block) {
    DbEntry<int>(0, [&] {
        Blocks().Free(block);
        return 0;
    });
}

char* DBStrDup(const char* text) {
    return DbEntry<char*>(nullptr, [&]() -> char* {
        if (!text) return nullptr;
        // The extra byte is the terminator, which the copy includes: 'abc' takes 4 bytes. The
        // caller returns the block through DBFree, which also takes it out of the set of live
        // blocks.
        const size_t size = std::strlen(text) + 1;
        auto* copy = static_cast<char*>(Blocks().Alloc(size));
        if (copy) std::memcpy(copy, text, size);
        return copy;
    });
}

}  // extern "C"
