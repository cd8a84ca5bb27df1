// The core's answers to the access profiles, from the loaded catalogs and the core's folders,
// titles and notification callback; and the writing of the default profile.
#include "framework/core/access_host.h"

#include <algorithm>

#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/catalog/param_access.h"
#include "framework/core/last_error.h"
#include "framework/core/orvix_core.h"
#include "framework/util/disk_file.h"

namespace {

// A null from StripRemoteNamePrefix is taken to mean there is nothing to strip, and the name comes
// back unchanged, so ResolveParam can pass names with or without the prefix.
std::string WithoutRemotePrefix(const std::string& name) {
    const char* stripped = StripRemoteNamePrefix(name.c_str());
    return stripped ? std::string(stripped) : name;
}

}  // namespace

// For an unknown name the result is false and facts keeps whatever the caller had in it.
bool CCoreAccessHost::FindType(const std::string& name, AccessTypeFacts& facts) {
    const CObjType* type = ObjTypeFindByName(name);
    if (!type) return false;
    facts.isFile = (type->GetFlags() & OBJT_ISFILE) != 0;
    facts.isUnique = (type->GetFlags() & OBJT_UNIQUE) != 0;
    // A type that can hold its own kind (an element fed by elements) climbs through its first
    // other holder.
    facts.firstRelated.clear();
    // For a type A with parent types A and B, the loop skips A and stops at B. A type whose only
    // holder is itself keeps the empty string set above.
    for (int i = 0; i < type->parentTypes.GetSize(); ++i)
        if (type->parentTypes[i] != type->GetName()) {
            facts.firstRelated = type->parentTypes[i];
            break;
        }
    return true;
}

// An empty string is the answer for a folder that belongs to no type.
std::string CCoreAccessHost::TypeOfFolder(const std::string& path) {
    const CObjType* type = ObjTypeFindByFolder(path);
    return type ? type->GetName() : std::string();
}

std::vector<std::string> CCoreAccessHost::TypeNames() {
    std::vector<std::string> names;
    for (const CObjType* type : ObjTypes()) names.push_back(type->GetName());
    return names;
}

// Follows a remote listing one step to the name it stands for, again without prefix; that second
// name is not looked up in turn. A name the catalog does not hold comes back with just its prefix
// removed.
std::string CCoreAccessHost::ResolveParam(const std::string& name) {
    std::string own = WithoutRemotePrefix(name);
    const CListing* listing = AttrCatalog().Find(own);
    // The IsRemote test must stay in front of the cast, since remoteName exists in CRemoteListing
    // and not in every listing.
    if (listing && listing->IsRemote()) own = WithoutRemotePrefix(static_cast<const CRemoteListing*>(listing)->remoteName);
    return own;
}

// False means the name is not in the catalog. A listing without object types still gives true,
// with an empty type, so callers have to tell the two cases apart.
bool CCoreAccessHost::ParamFirstType(const std::string& name, std::string& type) {
    const CListing* listing = AttrCatalog().Find(name);
    if (!listing) return false;
    type = listing->objTypes.GetSize() > 0 ? listing->objTypes[0] : std::string();
    return true;
}

const std::vector<std::string>& CCoreAccessHost::ParamNames() {
    // Comparing sizes first keeps a walk through ParamAt cheap: the names are collected and sorted
    // once and not for each position.
    if (m_paramNames.size() != static_cast<size_t>(AttrCatalog().GetCount())) {
        m_paramNames.clear();
        AttrCatalog().ForEach([&](const std::string& name, CListing*) { m_paramNames.push_back(name); });
        // Sorting makes a position independent of the order in which ForEach visits the catalog.
        std::sort(m_paramNames.begin(), m_paramNames.end());
    }
    return m_paramNames;
}

size_t CCoreAccessHost::ParamCount() { return ParamNames().size(); }

// Positions run from 0 to ParamCount() - 1 in the sorted order: with three names, 2 is the last
// and 3 gives false. A name without a listing also gives false.
bool CCoreAccessHost::ParamAt(size_t position, AccessParamFacts& facts) {
    const std::vector<std::string>& names = ParamNames();
    if (position >= names.size()) return false;
    const CListing* listing = AttrCatalog().Find(names[position]);
    if (!listing) return false;
    facts.name = listing->name;
    facts.objTypes.assign(listing->objTypes.begin(), listing->objTypes.end());
    facts.pointer = listing->kind == KIND_OBR || listing->IsPointer() != 0;
    return true;
}

bool CCoreAccessHost::AnyTypeAccess() { return ObjTypeAnyAccess(); }
std::string CCoreAccessHost::ProgramVersion() { return m_core.ProgramVersion(); }
int CCoreAccessHost::ScienceVersion() { return m_core.ScienceVersion(); }

// A missing path becomes an empty string, which AccessWriteDefaultProfile tests before it creates
// the folder.
std::string CCoreAccessHost::UsersFolder() {
    const char* path = m_core.GetPath("Users");
    return path ? std::string(path) : std::string();
}

void CCoreAccessHost::ReloadTitles(const std::string& group) {
    // Without a path for the language folder nothing is loaded.
    if (const char* language = m_core.GetPath("Text\\en")) m_core.Titles().Load(language, group);
}

int CCoreAccessHost::Notify(int code, void* data) { return m_core.Notify(code, data); }
void CCoreAccessHost::ChangeLastError(const char* text) { LastErrorChange(text); }
std::string CCoreAccessHost::RegistryRead(const char* name) { return m_core.RegistryRead(name); }

bool AccessWriteDefaultProfile(COrvixCore& core) {
    CCoreAccessHost host(core);
    const std::string folder = host.UsersFolder();
    if (folder.empty() || !DiskFileCreateFolderPath(folder.c_str())) return false;
    // The profile gets a pointer to host, so host is declared first and is destroyed after it.
    CAccess profile(&host, nullptr);
    profile.SetName(kDefaultAccessGroup);
    for (const std::string& type : host.TypeNames()) {
        // The ceiling is set before the level, here and for the parameters below, so a level is
        // not asked for above its ceiling.
        profile.SetCeilingObjectLevel(type, ACCESS_WRITE);
        profile.SetObjectLevel(type.c_str(), ACCESS_WRITE);
    }
    AttrCatalog().ForEach([&](const std::string& name, CListing*) {
        profile.SetCeilingParamLevel(name, ACCESS_WRITE);
        profile.SetParamLevel(name.c_str(), ACCESS_WRITE);
    });
    return profile.SaveAccess((folder + "/" + kDefaultAccessGroup + ".acc").c_str(), 0);
}
