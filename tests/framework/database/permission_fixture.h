// Test support for the folder permissions: a host with three object type folders (soils at
// level 2, managements at level 1, hidden at 0), loaded profiles E2 and E2_VOSK, a "Users"
// folder to write permissions files into, and the message host that records what was shown.
#pragma once
#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "framework/database/permissions.h"
#include "framework/util/signed_file.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace permtest {

/// A permissions file's text (without signature) with the rows given, each ending CR LF.
inline std::string FileText(const std::string& rows) {
    return "* Erovan2 Permissions File\r\n* Ver=3\r\n* Time=2024-01-02 03:04:05\r\n* User=tester\r\n" + rows;
}

class TestPermissionsHost : public CPermissionsHost {
public:
    std::string FilePath() override { return users + "/quelm.prm"; }
    bool GroupNameValid(const std::string& group) override;
    bool ProfileFamily(const std::string& group, int mode) override;
    bool AdminOwns(const std::string& group) override { return Within(group, AdminName()); }
    std::string ActiveName() override { return active; }
    std::string AdminName() override { return admin.empty() ? active : admin; }
    bool SuperUser() override { return super; }
    bool FolderType(const std::string& folder, std::string& tableFolder, int& level) override;
    std::string UserName() override { return "tester"; }
    std::string ProgramVersion() override { return "1.2.3.4"; }
    int ScienceVersion() override { return 20240101; }
    void ChangeLastError(const char* text) override { lastError = text ? text : ""; }

    static bool Within(const std::string& group, const std::string& owner) {
        return group == owner || (group.size() > owner.size() && group.compare(0, owner.size(), owner) == 0 &&
                                  group[owner.size()] == '_');
    }

    std::string users;
    std::string active = "E2";
    std::string admin;
    bool super = false;
    std::string profiles[2] = {"E2", "E2_VOSK"};
    std::map<std::string, int> typeLevels = {{"soils", 2}, {"managements", 1}, {"hidden", 0}};
    std::string lastError;
};

/// A host, its Users folder and the message host; each test gets fresh ones.
class PermissionsTest : public ::testing::Test {
protected:
    PermissionsTest() : text("perm-" + std::to_string(reinterpret_cast<uintptr_t>(this))) {
        host.users = testenv::MakeDir(text.folder.substr(testenv::Root().size() + 1) + "/Users");
        text.InitLogs();
    }
    /// Writes a file into Users; signed unless told otherwise. Returns its path.
    std::string Write(const std::string& fileName, const std::string& bytes, bool sign = true) {
        const std::string path = host.users + "/" + fileName;
        testenv::WriteFile(path.substr(testenv::Root().size() + 1), bytes);
        if (sign) {
            EXPECT_TRUE(DiskFileAppendHmac(path.c_str())) << path;
        }
        return path;
    }
    bool WasShown(const std::string& part) const {
        for (const std::string& message : testenv::TextHost::shown)
            if (message.find(part) != std::string::npos) return true;
        return false;
    }
    /// The records as "folder|group|RWCD" lines, in table order.
    static std::string Rows(const CPermissions& table) {
        std::string rows;
        for (const CPermRecord& record : table.Records())
            rows += record.folder + "|" + record.group + "|" + PermissionsText(record.flags) + "\n";
        return rows;
    }

    testenv::TextHost text;
    TestPermissionsHost host;
};

inline bool TestPermissionsHost::GroupNameValid(const std::string& group) {
    if (group.empty() || group.front() == '_' || group.back() == '_' || group.find("__") != std::string::npos)
        return false;
    for (char c : group)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

inline bool TestPermissionsHost::ProfileFamily(const std::string& group, int mode) {
    if (!(mode & PERM_MODE_PROFILES)) return false;
    for (const std::string& profile : profiles)
        if (Within(group, profile)) return true;
    return false;
}

inline bool TestPermissionsHost::FolderType(const std::string& folder, std::string& tableFolder, int& level) {
    const std::string top = folder.substr(0, folder.find('\\'));
    for (const auto& [table, typeLevel] : typeLevels)
        if (strcasecmp(table.c_str(), top.c_str()) == 0) {
            tableFolder = table;
            level = typeLevel;
            return true;
        }
    return false;
}

}  // namespace permtest
