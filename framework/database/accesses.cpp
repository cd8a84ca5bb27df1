// The access manager: profile list, start-up, switching and saving the active profile, the
// cached read and write checks, ownership, and the per-thread switches.
#include "framework/database/accesses.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "framework/util/disk_file.h"
#include "framework/util/login_name.h"
#include "framework/util/message.h"
#include "framework/util/orvix_thread.h"
#include "framework/util/session_log.h"
#include "framework/util/text_helpers.h"
#include "framework/util/xml_codec.h"

namespace {

// Keeps the list of profile files, the one active profile and cached answers about it, and
// publishes the manager through a single live pointer. Start-up lists the files, sets failing ones
// aside, opens the remembered group or the first that loads, and lists again. Switching, saving
// and deleting rebuild the list and clear the caches, because a cached answer holds only as long
// as the active levels do. Names and paths are parallel vectors, so an index must fit both. The
// free functions work through the live pointer or on fields of the calling thread's object, so the
// switches set there hold for that thread alone.
std::atomic<CAccesses*> g_live{nullptr};

constexpr int kFileVersion = 9;
constexpr size_t kPrefixCacheLength = 64;
constexpr int kMoveAsideTries = 1000;

/// An owner code (1, 2) passed where a name goes.
int OwnerCodeOf(const char* text) {
    // The pointer's value is compared but not read through, which lets the codes travel in a text
    // parameter. Real text and null both give 0.
    const auto value = reinterpret_cast<uintptr_t>(text);
    return value == ACCESS_OWNER_ACTIVE || value == ACCESS_OWNER_ADMIN ? static_cast<int>(value) : 0;
}

// Only the part after the last dot counts, so "x.acc.bak" is refused and files renamed by
// MoveAside stay out of the list.
bool HasAccExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && StrEqualNoCase(std::string_view(name).substr(dot + 1), "acc");
}

}  // namespace

// The result is a code in the shape of a pointer: it may be passed to CanOwn but must not be read
// as text.
const char* AccessOwnerCode(AccessOwner who) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(who)); }

CAccesses* AccessesLive() { return g_live.load(); }

CAccesses::~CAccesses() { Reset(); }

void CAccesses::Reset() {
    CAccesses* self = this;
    // Clears the live pointer only if it still names this manager, so destroying one does not
    // unhook another. The local copy is needed because a failed exchange writes the found value
    // into it.
    g_live.compare_exchange_strong(self, nullptr);
    // The host is only forgotten, not deleted; it belongs to the caller of Init.
    m_host = nullptr;
    m_active.reset();
    m_names.clear();
    m_paths.clear();
    ClearCaches();
}

// The read and write caches are keyed by record and profile name, not by levels, so they must be
// emptied whenever the levels under the same name may have changed.
void CAccesses::ClearCaches() {
    m_readCache.clear();
    m_writeCache.clear();
    m_prefixCache = PrefixCache{};
}

CAccess* CAccesses::EnsureActive() {
    // The active profile gets this manager, which is what lets it look for a parent group and
    // offer to sign a file again.
    if (!m_active) m_active = std::make_unique<CAccess>(m_host, this);
    return m_active.get();
}

bool CAccesses::Init(CAccessHost* host, bool defaultAccess) {
    Reset();
    if (!host) return false;
    m_host = host;
    // Published before any file is read, so code called back during loading already finds this
    // manager.
    g_live = this;
    EnsureActive();
    LoadAll();
    try {
        RemoveFailingFiles();
    } catch (...) {
        m_host->ChangeLastError("CAccesses::Init(): Exception loading access file.");
        return false;
    }
    if (m_names.empty()) {
        AppMessageBox("No access files to load in directory '%s'.", m_host->UsersFolder().c_str(), nullptr,
                      MSG_LAST_ERROR, 17);
        return false;
    }
    if (!defaultAccess) {
        // The remembered group is only a preference: if its file is missing or fails to load, the
        // first profile that loads is taken.
        const std::string remembered = m_host->RegistryRead("access level");
        if (remembered.empty() || !OpenGroup(remembered.c_str(), 0)) OpenFirst();
    } else {
        OpenFirst();
    }
    // EnsureActive has already made a profile object, so an empty name, not a null pointer, shows
    // that nothing was loaded.
    if (ActiveName().empty()) {
        m_host->ChangeLastError("CAccesses::Init(): Failed to load access file.");
        return false;
    }
    // Only a message; start-up still succeeds with a profile that opens no object type.
    if (!m_host->AnyTypeAccess()) AppMessageBox("NO_VALID_OBJECTS");
    LoadAll();
    ClearCaches();
    LogScope(AppLogs(), LOG_HIST, "app", "AccessSetActive", "new='%s' />\n", LogAttrText(ActiveName()).c_str());
    return true;
}

// A file that fails its read (a hand edit, a bad signature) or is older is set aside under a
// ".bak" name, never deleted: an administrator can still sign or mend it.
void CAccesses::RemoveFailingFiles() {
    // Runs backwards so that erasing an entry does not shift those still to be visited. The test
    // comes before the decrement, so the unsigned index does not enter the body after 0.
    for (size_t i = m_paths.size(); i-- > 0;) {
        const std::string path = m_paths[i];
        // Given the manager, so that a file with a bad signature can still be offered for signing
        // before it is set aside.
        CAccess check(m_host, this);
        // The read refuses versions above 9 and this test those below, so only version 9 stays.
        if (check.ReadAccessFile(path.c_str(), 0) && check.GetVersion() >= kFileVersion) continue;
        const std::string moved = MoveAside(path);
        if (moved.empty()) {
            AppMessageBox("ERR_ACCESS_MOVE_FAILURE", path.c_str());
        } else {
            AppMessageBox("MB_REMOVING_OLD_ACCESS_FILES", path.c_str(), moved.c_str());
            LogScope(AppLogs(), LOG_HIST, "app", "CAccesses::Init", "delete='%s' backup='%s'/>\n",
                     LogAttrText(path).c_str(), LogAttrText(moved).c_str());
        }
        // The same index leaves both lists to keep them parallel, whether or not the move worked.
        m_names.erase(m_names.begin() + static_cast<long>(i));
        m_paths.erase(m_paths.begin() + static_cast<long>(i));
    }
}

std::string CAccesses::MoveAside(const std::string& path) {
    const std::string native = NativePath(path);
    for (int n = 0; n < kMoveAsideTries; ++n) {
        // The first try for "x.acc" is "x.acc.bak", then "x.acc.1.bak", up to "x.acc.999.bak".
        const std::string target = native + (n == 0 ? std::string() : "." + std::to_string(n)) + ".bak";
        // The kernel checks and renames in one step, so an earlier backup is not overwritten even
        // if it appears at that very moment.
        if (renameat2(AT_FDCWD, native.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
        // Only a taken name is worth another number; any other error would come back on the next
        // try, so it ends with empty text.
        if (errno != EEXIST) return {};
    }
    return {};
}

std::vector<std::string> CAccesses::ListFiles() const {
    std::vector<std::string> names;
    const std::string folder = m_host ? m_host->UsersFolder() : std::string();
    if (folder.empty()) return names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (HasAccExtension(entry->d_name)) names.push_back(entry->d_name);
        closedir(dir);
    }
    // The sorted order decides which profile OpenFirst tries first and which of two files with the
    // same group name is kept.
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    for (const std::string& name : names) {
        struct stat st;
        const std::string path = folder + "/" + name;
        // Drops folders and other entries that merely carry the extension.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) paths.push_back(path);
    }
    return paths;
}

// Skips the signature so that a file can be listed, and later set aside or signed, even when its
// signature is bad. Empty text stands for a file that could not be read or has no name.
std::string CAccesses::NameOfFile(const std::string& path) {
    CAccess profile(m_host, nullptr);
    return profile.ReadAccessFile(path.c_str(), ACCESS_READ_NO_HMAC) ? profile.GetName() : std::string();
}

void CAccesses::LoadAll() {
    const std::vector<std::string> files = ListFiles();
    m_names.clear();
    m_paths.clear();
    for (const std::string& path : files) {
        const std::string name = NameOfFile(path);
        if (name.empty()) continue;
        // Of two files naming the same group the first in sorted order stays listed, and the other
        // is reported and left out.
        auto listed = std::find(m_names.begin(), m_names.end(), name);
        if (listed != m_names.end()) {
            const std::string first = "\"" + name + "\" from file \"" + m_paths[listed - m_names.begin()] + "\"";
            AppMessageBox("MB_CONFLICTING_ACCESS_FILES", first.c_str(), path.c_str());
            continue;
        }
        m_names.push_back(name);
        m_paths.push_back(path);
    }
}

bool CAccesses::OpenGroup(const char* group, int flags) {
    if (!group || !m_host) return false;
    // Searches the disk, not the list, so a file added since the last LoadAll is found. A file
    // that names the group but fails to load does not end the search.
    for (const std::string& path : ListFiles())
        if (NameOfFile(path) == group && EnsureActive()->Load(path.c_str(), flags | ACCESS_READ_NOTIFY)) return true;
    if (CSessionLogs* logs = AppLogs())
        logs->Printf(LOG_ERROR, "Failed to open access with group '%s', cause: UNKNOWN.\n", group);
    return false;
}

// If no file loads, the active profile keeps its former contents, because a failed read changes
// nothing, and the empty result tells the caller.
std::string CAccesses::OpenFirst() {
    if (!m_host) return {};
    LoadAll();
    for (const std::string& path : m_paths)
        if (EnsureActive()->Load(path.c_str(), ACCESS_READ_NOTIFY)) return m_active->GetName();
    AppMessageBox("ERR_ACCESS_MISSING");
    return {};
}

void CAccesses::Refresh() {
    if (!m_host) return;
    // A copy is needed, as reloading assigns the active profile's name.
    const std::string name = ActiveName();
    if (name.empty() || !OpenGroup(name.c_str(), 0)) OpenFirst();
    LoadAll();
    const std::string active = ActiveName();
    m_host->Notify(NOTIFY_ACCESS_CHANGED, const_cast<char*>(active.c_str()));
    // Comes last, so that answers cached while listeners were handling the notification are
    // dropped too.
    ClearCaches();
}

bool CAccesses::SaveActive(const char* path, int saveFlags) {
    CAccess* active = Active();
    if (!active) return false;
    // Copied, because saving and loading both assign the path that GetFilePath refers to.
    const std::string target = path && *path ? std::string(path) : active->GetFilePath();
    if (!active->SaveAccess(target.c_str(), saveFlags)) return false;
    // Loads the file just written into the active profile, which reloads the titles and announces
    // the change. A false result from here means the file was saved but could not be read back.
    const bool reread = active->Load(target.c_str(), ACCESS_READ_NOTIFY);
    LoadAll();
    ClearCaches();
    return reread;
}

std::string CAccesses::FindParentFile(const std::string& path) {
    std::string name = NameOfFile(path);
    while (!name.empty()) {
        // Climbs one component at a time: "AB_CD_EF" tries "AB_CD", then "AB". The loop relies on
        // the name being empty once no underscore is left.
        StrSplitAtLast(name, '_');
        auto listed = std::find(m_names.begin(), m_names.end(), name);
        if (name.empty() || listed == m_names.end()) continue;
        const std::string& file = m_paths[listed - m_names.begin()];
        // Built without a manager, so a parent with a bad signature simply fails and the next
        // group up is tried; no search starts inside this one.
        CAccess parent(m_host, nullptr);
        if (DiskFileExists(file.c_str()) && parent.ReadAccessFile(file.c_str(), 0)) return file;
    }
    return {};
}

bool CAccesses::CheckObj(const char* path, std::unordered_map<std::string, bool>& cache, int minimum) {
    // A null path is the request to empty this cache, not a question about a record.
    if (!path) {
        cache.clear();
        return false;
    }
    // Tested before the cache, so the blanket yes of a thread with the switch on is not stored for
    // other threads.
    if (AccessesGetSuper()) return true;
    CAccess* active = Active();
    if (!active || !m_host) return false;
    std::string record = path;
    // One leading backslash is dropped, so both spellings of a path share a cache entry.
    if (!record.empty() && record[0] == '\\') record.erase(0, 1);
    const std::string key = record + ":" + active->GetName();
    if (auto cached = cache.find(key); cached != cache.end()) return cached->second;
    const std::string type = m_host->TypeOfFolder(record);
    // A record in a folder of no known type is refused, and that refusal is cached as well.
    const bool answer = !type.empty() && active->ObjectLevel(type) >= minimum;
    cache[key] = answer;
    return answer;
}

// Reading and writing need separate caches, because the key does not carry the minimum level.
bool CAccesses::CanReadObj(const char* path) { return CheckObj(path, m_readCache, ACCESS_READ); }
bool CAccesses::CanWriteObj(const char* path) { return CheckObj(path, m_writeCache, ACCESS_WRITE); }

// With "AB" active, the group "AB_CD" and the code for the active owner give true, and the group
// "AC" gives false.
bool CAccesses::CanOwn(const char* group, const char* owner) {
    auto resolve = [this](const char* text, std::string& out) -> const char* {
        switch (OwnerCodeOf(text)) {
            case ACCESS_OWNER_ACTIVE: out = ActiveName(); return out.c_str();
            case ACCESS_OWNER_ADMIN: out = AdminName(); return out.c_str();
            default: return text;
        }
    };
    // These hold the names put in place of the codes and must outlive the lambda, since group and
    // owner then point into them.
    std::string groupText, ownerText;
    group = resolve(group, groupText);
    owner = resolve(owner, ownerText);
    // A record without a group belongs to everyone, so this comes before the owner is looked at.
    if (!group || !*group) return true;
    if (!owner) return false;
    return AccessGroupWithin(group, owner);
}

bool CAccesses::CanEdit(const char* group) {
    const std::string admin = AdminName();
    if (!group || admin.empty()) return false;
    const std::string text = group;
    // The size test asks for at least one character after the underscore: administrator "AB" may
    // edit "AB_C", but neither "AB" itself nor "AB_".
    return text.size() > admin.size() + 1 && AccessGroupWithin(text, admin);
}

bool CAccesses::FindCached(const char* group, int flags) {
    if (!group) {
        m_prefixCache = PrefixCache{};
        return false;
    }
    const std::string key = std::string(group).substr(0, kPrefixCacheLength);
    // Only the last question is remembered, and the flags must match as well as the name.
    if (m_prefixCache.valid && m_prefixCache.name == key && m_prefixCache.flags == flags) return m_prefixCache.answer;
    bool answer = false;
    // Without flag 1 or 2 the list is not searched and the answer is false.
    if (flags & 3)
        for (const std::string& name : m_names)
            if (AccessGroupWithin(group, name)) answer = true;
    m_prefixCache = PrefixCache{true, key, flags, answer};
    return answer;
}

std::string CAccesses::ActiveName() const {
    CAccess* active = Active();
    return active ? active->GetName() : std::string();
}

// Returns 1 at once for the group already active, without reading its file. When the new group
// cannot be opened the former profile stays in force.
int CAccesses::SetActive(const char* group) {
    if (!group) return 0;
    if (ActiveName() == group) return 1;
    if (!OpenGroup(group, 0)) return 0;
    std::string encoded;
    // Encoded because the name goes into a quoted attribute of the log element.
    const char* text = XMLEncodeInto(group, &encoded, 2);
    LogScope(AppLogs(), LOG_HIST, "user", "AccessSetActive", "new='%s' />\n", text ? text : "");
    Refresh();
    return 1;
}

int CAccesses::Delete(const char* group) {
    const std::string name = group ? std::string(group) : ActiveName();
    auto listed = std::find(m_names.begin(), m_names.end(), name);
    if (name.empty() || listed == m_names.end()) return 0;
    const std::string path = m_paths[listed - m_names.begin()];
    // A file that is already gone counts as deleted; one that cannot be deleted leaves the list
    // and the active profile as they were.
    if (DiskFileExists(path.c_str()) && !DiskFileDelete(path.c_str())) return 0;
    // The first profile that loads becomes active, whichever group was deleted.
    OpenFirst();
    LoadAll();
    ClearCaches();
    return 1;
}

// The pointer goes into the list and holds only until the next LoadAll rebuilds it.
const char* CAccesses::NameAt(int index) const {
    return index >= 0 && index < Count() ? m_names[static_cast<size_t>(index)].c_str() : nullptr;
}

// A thread without an administrator of its own acts with the active group's name, so CanEdit then
// reaches the groups below the active one.
std::string CAccesses::AdminName() const {
    const std::string admin = AccessesThreadAdmin();
    return admin.empty() ? ActiveName() : admin;
}

// Without a manager or an active profile the answer is 0, the same as for a hidden item.
int AccessesGetLevel(const char* name, unsigned mode) {
    CAccesses* accesses = AccessesLive();
    CAccess* active = accesses ? accesses->Active() : nullptr;
    return active ? active->GetLevel(name, mode) : 0;
}

bool AccessesCanReadObj(const char* path) {
    CAccesses* accesses = AccessesLive();
    return accesses && accesses->CanReadObj(path);
}

bool AccessesCanWriteObj(const char* path) {
    CAccesses* accesses = AccessesLive();
    return accesses && accesses->CanWriteObj(path);
}

bool AccessesCanOwn(const char* group, const char* owner) {
    CAccesses* accesses = AccessesLive();
    return accesses && accesses->CanOwn(group, owner);
}

bool AccessIsPersonal() {
    CAccesses* accesses = AccessesLive();
    const std::string name = accesses ? accesses->ActiveName() : std::string();
    // Counts underscores: "AB_CD" has one and gives true, "AB_CD_EF" has two and gives false. With
    // no manager the name is empty and the answer is true.
    return std::count(name.begin(), name.end(), '_') < 2;
}

int AccessesGetSuper() {
    COrvixThread* thread = OrvixThreadCurrent();
    return thread ? thread->accessSuper : 0;
}

// Returns the previous value so that a caller can put it back when done, which lets such stretches
// nest.
int AccessesSetSuper(int on) {
    COrvixThread* thread = OrvixThreadCurrent();
    if (!thread) return 0;
    const int previous = thread->accessSuper;
    thread->accessSuper = on;
    return previous;
}

std::string AccessesThreadAdmin() {
    COrvixThread* thread = OrvixThreadCurrent();
    return thread ? thread->accessAdmin : std::string();
}

std::string AccessesSetAdmin(const char* group) {
    COrvixThread* thread = OrvixThreadCurrent();
    if (!thread) return {};
    std::string previous = thread->accessAdmin;
    // Null and empty text both remove the thread's administrator, after which AdminName falls back
    // to the active group.
    thread->accessAdmin = group ? group : "";
    return previous;
}

// This name goes into the "User=" line of a saved profile; the login name stands in when the
// thread has none set.
std::string UserAdminName() {
    COrvixThread* thread = OrvixThreadCurrent();
    return thread && !thread->adminUserName.empty() ? thread->adminUserName : LoginName();
}

std::string UserSetAdminName(const char* name) {
    COrvixThread* thread = OrvixThreadCurrent();
    if (!thread) return {};
    std::string previous = thread->adminUserName;
    thread->adminUserName = name ? name : "";
    return previous;
}
