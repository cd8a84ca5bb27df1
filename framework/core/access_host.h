// The core's side of the access profiles: the catalogs, folders, titles and notifications
// that a profile asks about, and the default profile a new data root starts with.
#pragma once
#include <string>
#include <vector>

#include "framework/database/access_profile.h"

class COrvixCore;

class CCoreAccessHost : public CAccessHost {
public:
    explicit CCoreAccessHost(COrvixCore& core) : m_core(core) {}

    bool FindType(const std::string& name, AccessTypeFacts& facts) override;
    std::string TypeOfFolder(const std::string& path) override;
    std::vector<std::string> TypeNames() override;
    std::string ResolveParam(const std::string& name) override;
    bool ParamFirstType(const std::string& name, std::string& type) override;
    size_t ParamCount() override;
    bool ParamAt(size_t position, AccessParamFacts& facts) override;
    bool AnyTypeAccess() override;
    std::string ProgramVersion() override;
    int ScienceVersion() override;
    std::string UsersFolder() override;
    void ReloadTitles(const std::string& group) override;
    int Notify(int code, void* data) override;
    void ChangeLastError(const char* text) override;
    std::string RegistryRead(const char* name) override;

private:
    /// The parameter names in byte order, taken again when the catalog's size changes.
    const std::vector<std::string>& ParamNames();

    COrvixCore& m_core;
    std::vector<std::string> m_paramNames;
};

/// Group of the default profile.
inline constexpr const char* kDefaultAccessGroup = "E2";

/// Writes the default profile into the root's "Users" folder, signed: group "E2", every object
/// type and parameter of the loaded catalogs at level 2. False when it cannot be written.
bool AccessWriteDefaultProfile(COrvixCore& core);
