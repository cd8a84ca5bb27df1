// What the two read-only stores (the folder store and the HTTP store) share: they open at once
// and refuse every change, keep their own list of known type names and their database
// properties in memory only, have no listings, and make a fresh node for every request.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/database/obj_store.h"

/// True when a store path (one leading '\' ignored; '/' counts as a separator too) can become
/// a disk path below a root without leaving it: no NUL or other control character, and no
/// component that is empty, "." or "..". The empty path names the root itself.
bool StorePathIsSafe(const std::string& path);

/// A path split at its last '\': the folder before it (empty when there is none) and the name
/// after it (the whole path when there is none).
void StorePathSplit(const std::string& path, std::string& folder, std::string& name);

class QuelmDataStore_ReadOnly : public QuelmDataStore_Base {
public:
    /// Open and read-only from the start.
    QuelmDataStore_ReadOnly(std::string location, CDbSystem* owner);

    /// The type is in the store's own list (compared exactly).
    bool IsTypeKnown(const std::string& type) override;
    /// Appends an unknown type to the list and to the type-name table; always true.
    bool AddType(const std::string& type) override;
    bool SetSynchronous(bool) override { return true; }
    void EndCopy() override {}
    bool HasDbInfo() override { return true; }
    /// The value kept by SetInfo; none for a null property or one never set.
    std::optional<std::string> GetInfo(const char* property) override;
    /// Keeps the value in memory only; the previous value, none when there was none.
    std::optional<std::string> SetInfo(const std::string& property, const std::string& value) override;
    bool Compact() override { return true; }
    bool BeginListing() override { return true; }
    bool EndListing() override { return true; }
    /// None for an empty path; else a fresh node (options bit value 4 marks it new).
    QuelmNode* GetNodeCreate(const std::string& path, int nodeFlags, int options) override;
    /// Nothing is stored, and nothing is refused.
    bool CreateObject(const std::string&, const std::string&, bool, const char*, const char*, const char*,
                      const char*) override {
        return true;
    }

private:
    std::vector<std::string> m_knownTypes;
    std::map<std::string, std::string> m_properties;
};
