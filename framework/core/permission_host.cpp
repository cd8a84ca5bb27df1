// The core's answers to the folder permissions, from its access manager, catalog and folders;
// and the writing of the default permissions file.
#include "framework/core/permission_host.h"

#include "framework/catalog/obj_type.h"
#include "framework/core/last_error.h"
#include "framework/core/orvix_core.h"
#include "framework/database/access_profile.h"

// A null path from the core becomes an empty string, because building a std::string from a null
// pointer is undefined.
std::string CCorePermissionsHost::FilePath() {
    const char* path = m_core.GetPath("Users\\quelm.prm");
    return path ? std::string(path) : std::string();
}

bool CCorePermissionsHost::GroupNameValid(const std::string& group) {
    return AccessNameValid(group.c_str(), 0);
}

bool CCorePermissionsHost::ProfileFamily(const std::string& group, int mode) {
    return m_core.Accesses().FindCached(group.c_str(), mode);
}

bool CCorePermissionsHost::AdminOwns(const std::string& group) {
    return m_core.Accesses().CanOwn(group.c_str(), AccessOwnerCode(ACCESS_OWNER_ADMIN));
}

std::string CCorePermissionsHost::ActiveName() {
    return m_core.Accesses().ActiveName();
}
std::string CCorePermissionsHost::AdminName() {
    return m_core.Accesses().AdminName();
}
bool CCorePermissionsHost::SuperUser() {
    return AccessesGetSuper() != 0;
}

// Works in two steps: the path gives the object type, and the type gives both its table folder and
// the access level in object mode. When the path names no type the result is false and both
// outputs keep what the caller put in them.
bool CCorePermissionsHost::FolderType(const std::string& folder, std::string& tableFolder, int& level) {
    const std::string type = ObjTypeFromPath(folder);
    if (type.empty()) return false;
    tableFolder = ObjTypeGetFolder(type);
    level = AccessesGetLevel(type.c_str(), ACCESS_MODE_OBJECT);
    return true;
}

std::string CCorePermissionsHost::UserName() {
    return UserAdminName();
}
std::string CCorePermissionsHost::ProgramVersion() {
    return m_core.ProgramVersion();
}
int CCorePermissionsHost::ScienceVersion() {
    return m_core.ScienceVersion();
}
void CCorePermissionsHost::ChangeLastError(const char* text) {
    LastErrorChange(text);
}

// Works on a table of its own, so the permissions held by the core are not replaced by the
// defaults.
bool PermissionsWriteDefaultFile(COrvixCore& core) {
    // Declared before the table, which is given its address, so that it is destroyed after it.
    CCorePermissionsHost host(core);
    CPermissions table(&host);
    table.LoadDefaults();
    return table.Save();
}
