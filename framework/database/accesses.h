// The access manager: the list of profile files in "Users", the active profile, the read
// and write answers cached per record path, and the per-thread switches (super-user,
// administrator profile and user name) with scoped guards for internal callers. The core
// owns one manager; the functions below ask the live one. The administrator name is kept
// by value in each thread's state, so it outlives any manager.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/database/access_profile.h"

/// The owner codes CanOwn takes in place of a name: the active profile, the administrator.
enum AccessOwner : int { ACCESS_OWNER_ACTIVE = 1, ACCESS_OWNER_ADMIN = 2 };
/// An owner code as the owner argument of CanOwn.
const char* AccessOwnerCode(AccessOwner who);

class CAccesses {
public:
    CAccesses() = default;
    ~CAccesses();
    CAccesses(const CAccesses&) = delete;
    CAccesses& operator=(const CAccesses&) = delete;

    /// Start-up: the host, the profile list, the removal of files that fail to read, then the
    /// remembered group or the first loadable profile made active. The manager becomes the
    /// live one. False (with the last error) when no profile can be made active.
    bool Init(CAccessHost* host, bool defaultAccess);
    /// Forgets the profiles and caches; the manager is no longer live.
    void Reset();

    void LoadAll();
    bool OpenGroup(const char* group, int flags);
    /// The name of the first loadable profile made active; empty when none loads.
    std::string OpenFirst();
    void Refresh();
    bool SaveActive(const char* path, int saveFlags);
    /// The name of a profile file read without the signature check; empty when it does not read.
    std::string NameOfFile(const std::string& path);
    /// The file of the nearest enclosing group's loaded profile; empty when none.
    std::string FindParentFile(const std::string& path);

    bool CanReadObj(const char* path);
    bool CanWriteObj(const char* path);
    /// owner may be AccessOwnerCode(...) in place of a name.
    bool CanOwn(const char* group, const char* owner);
    /// True when the group lies strictly under the calling thread's administrator profile.
    bool CanEdit(const char* group);
    bool FindCached(const char* group, int flags);

    CAccess* Active() const { return m_active.get(); }
    /// The active profile's name; empty when none.
    std::string ActiveName() const;
    /// AccessSetActive: 1 when the group is (or became) active, 0 when none of its files loads.
    int SetActive(const char* group);
    /// AccessDelete: removes the named profile's file and opens the first loadable profile.
    int Delete(const char* group);
    int Count() const { return static_cast<int>(m_names.size()); }
    /// Name of the profile at an index; null out of range.
    const char* NameAt(int index) const;
    /// The calling thread's administrator profile, else the active profile's name.
    std::string AdminName() const;

private:
    /// Start-up step 2: files that fail to read, or are older, are moved aside.
    void RemoveFailingFiles();
    /// Moves a file to a free ".bak" name; the new name, or empty when it stays.
    std::string MoveAside(const std::string& path);
    void ClearCaches();
    bool CheckObj(const char* path, std::unordered_map<std::string, bool>& cache, int minimum);
    /// The profile files of the root's "Users" folder, in the file system's order.
    std::vector<std::string> ListFiles() const;
    CAccess* EnsureActive();

    CAccessHost* m_host = nullptr;
    std::unique_ptr<CAccess> m_active;
    std::vector<std::string> m_names;
    std::vector<std::string> m_paths;
    std::unordered_map<std::string, bool> m_readCache;
    std::unordered_map<std::string, bool> m_writeCache;
    struct PrefixCache {
        bool valid = false;
        std::string name;
        int flags = 0;
        bool answer = false;
    } m_prefixCache;
};

/// The live manager (the core's, once its start-up has reached the profiles); null when none.
CAccesses* AccessesLive();

/// The questions of the rest of the framework, answered by the live manager (0 or false
/// without one).
int AccessesGetLevel(const char* name, unsigned mode);
bool AccessesCanReadObj(const char* path);
bool AccessesCanWriteObj(const char* path);
bool AccessesCanOwn(const char* group, const char* owner);
/// AccessesGetLevel of a name held as a string.
inline int AccessLevelOf(const std::string& name, int mode) {
    return AccessesGetLevel(name.c_str(), static_cast<unsigned>(mode));
}
/// True when the active profile's name holds fewer than two '_', or no profile is active.
bool AccessIsPersonal();

/// The calling thread's switches; after the core has closed they read 0 and empty.
int AccessesGetSuper();
/// Returns the previous value.
int AccessesSetSuper(int on);
/// The administrator profile as set on this thread (empty when none).
std::string AccessesThreadAdmin();
/// Sets the thread's administrator profile (null counts as empty); the previous one.
std::string AccessesSetAdmin(const char* group);
/// The administrator user name when set, else the logged-on user's (at most 20 characters).
std::string UserAdminName();
/// Sets the thread's administrator user name (null or empty: none); the previous one.
std::string UserSetAdminName(const char* name);

/// The super-user switch on for a scope, the previous value back at its end.
class AccessSuperScope {
public:
    AccessSuperScope() : m_previous(AccessesSetSuper(1)) {}
    ~AccessSuperScope() { AccessesSetSuper(m_previous); }
    AccessSuperScope(const AccessSuperScope&) = delete;
    AccessSuperScope& operator=(const AccessSuperScope&) = delete;

private:
    int m_previous;
};

/// Another group's and user's rights tested for a scope (administrator profile and user
/// name set), both put back at its end.
class AccessAdminScope {
public:
    AccessAdminScope(const char* group, const char* user)
        : m_group(AccessesSetAdmin(group)), m_user(UserSetAdminName(user)) {}
    ~AccessAdminScope() {
        AccessesSetAdmin(m_group.c_str());
        UserSetAdminName(m_user.c_str());
    }
    AccessAdminScope(const AccessAdminScope&) = delete;
    AccessAdminScope& operator=(const AccessAdminScope&) = delete;

private:
    std::string m_group;
    std::string m_user;
};

/// Rights tested as the active profile for a scope: the thread's administrator profile
/// cleared, and put back at its end.
class AccessActiveScope {
public:
    AccessActiveScope() : m_group(AccessesSetAdmin(nullptr)) {}
    ~AccessActiveScope() { AccessesSetAdmin(m_group.c_str()); }
    AccessActiveScope(const AccessActiveScope&) = delete;
    AccessActiveScope& operator=(const AccessActiveScope&) = delete;

private:
    std::string m_group;
};
