// The shared part of the read-only stores: the path check for disk paths built from store
// paths, the known types, the in-memory properties and node creation.
#include "framework/database/readonly_store.h"

#include <algorithm>

#include "framework/database/db_sys.h"

// One leading backslash is dropped first, so "\" becomes the empty rest and passes as the root.
bool StorePathIsSafe(const std::string& path) {
    const std::string rest = path.compare(0, 1, "\\") == 0 ? path.substr(1) : path;
    if (rest.empty()) return true;
    // The NUL search has to precede DbSysNameValid, which takes a C string and would see only the
    // part before an embedded NUL.
    return rest.find('\0') == std::string::npos && DbSysNameValid(rest.c_str());
}

// "A\B\c" gives folder "A\B" and name "c"; "\c" and "c" both give an empty folder.
void StorePathSplit(const std::string& path, std::string& folder, std::string& name) {
    const size_t cut = path.rfind('\\');
    folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    name = cut == std::string::npos ? path : path.substr(cut + 1);
}

QuelmDataStore_ReadOnly::QuelmDataStore_ReadOnly(std::string location, CDbSystem* owner)
    : QuelmDataStore_Base(std::move(location), owner) {
    m_open = true;
    m_readOnly = true;
}

bool QuelmDataStore_ReadOnly::IsTypeKnown(const std::string& type) {
    return std::find(m_knownTypes.begin(), m_knownTypes.end(), type) != m_knownTypes.end();
}

bool QuelmDataStore_ReadOnly::AddType(const std::string& type) {
    if (IsTypeKnown(type)) return true;
    m_knownTypes.push_back(type);
    // Reached only for a type not yet in the list, so repeated calls do not enter a name twice.
    AddTypeName(type);
    return true;
}

std::optional<std::string> QuelmDataStore_ReadOnly::GetInfo(const char* property) {
    if (!property) return std::nullopt;
    auto it = m_properties.find(property);
    return it == m_properties.end() ? std::nullopt : std::optional<std::string>(it->second);
}

std::optional<std::string> QuelmDataStore_ReadOnly::SetInfo(const std::string& property, const std::string& value) {
    // Read before the assignment below, which overwrites it.
    std::optional<std::string> previous = GetInfo(property.c_str());
    m_properties[property] = value;
    return previous;
}

QuelmNode* QuelmDataStore_ReadOnly::GetNodeCreate(const std::string& path, int nodeFlags, int options) {
    if (path.empty()) return nullptr;
    // Translates the add flag into the node flag: nodeFlags 1 with options 4 gives 3, a new
    // object.
    return MakeNode(path, nullptr, nodeFlags | ((options & NODE_ADD_NEW) ? NODE_NEW : 0));
}
