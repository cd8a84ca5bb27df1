// The core's side of the folder permissions: the access profiles, catalog and folders that the
// permissions table asks about, and the permissions file a new data root starts with.
#pragma once
#include <string>

#include "framework/database/permissions.h"

class COrvixCore;

class CCorePermissionsHost : public CPermissionsHost {
public:
    explicit CCorePermissionsHost(COrvixCore& core) : m_core(core) {}

    std::string FilePath() override;
    bool GroupNameValid(const std::string& group) override;
    bool ProfileFamily(const std::string& group, int mode) override;
    bool AdminOwns(const std::string& group) override;
    std::string ActiveName() override;
    std::string AdminName() override;
    bool SuperUser() override;
    bool FolderType(const std::string& folder, std::string& tableFolder, int& level) override;
    std::string UserName() override;
    std::string ProgramVersion() override;
    int ScienceVersion() override;
    void ChangeLastError(const char* text) override;

private:
    COrvixCore& m_core;
};

/// Writes the built-in permissions, signed, as the root's "Users/quelm.prm". False when it
/// cannot be written.
bool PermissionsWriteDefaultFile(COrvixCore& core);
