// The shared part of every store: its type-name table and its write test.
#include "framework/database/obj_store.h"

#include "framework/database/accesses.h"
#include "framework/util/text_helpers.h"

QuelmDataStore_Base::QuelmDataStore_Base(std::string location, CDbSystem* owner)
    : m_location(std::move(location)), m_owner(owner) {}

bool QuelmDataStore_Base::CanWrite(const std::string& type) {
    return IsOpen() && !IsReadOnly() && AccessesCanWriteObj(type.c_str());
}

int QuelmDataStore_Base::AddTypeName(const std::string& name) {
    if (name.empty() || TypeCount() >= kMaxStoreTypes) return -1;
    m_types.push_back(name);
    return TypeCount() - 1;
}

int QuelmDataStore_Base::FindType(const std::string& name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < TypeCount(); ++i)
        if (StrEqualNoCase(m_types[i], name)) return i;
    return -1;
}

const char* QuelmDataStore_Base::TypeName(int index) const {
    return index >= 0 && index < TypeCount() ? m_types[index].c_str() : nullptr;
}
