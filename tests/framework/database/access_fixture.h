// Test support for the access profiles: a small catalog of object types and parameters
// behind CAccessHost, a "Users" folder to write profile files into, and the message host
// that records what was shown and answers questions from a script.
#pragma once
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/database/accesses.h"
#include "framework/util/signed_file.h"
#include "tests/support/message_host.h"
#include "tests/support/test_env.h"

namespace accesstest {

/// A profile file's text (without signature) for a group with the lines after "[#Objects]".
inline std::string ProfileText(const std::string& group, const std::string& body, int version = 9) {
    return ";Erovan2 Access File\r\nVer=" + std::to_string(version) + "\r\nName=" + group +
           "\r\n\r\n[#Objects]\r\n" + body;
}

/// Types: PROFILE and SOIL are files, LAYER lies in SOIL, SUBLAYER in LAYER, SETTINGS is
/// unique, ORPHAN has no holder, LOOP_A and LOOP_B hold each other. Parameters list their
/// types; SOIL_LINK is a remote listing of SOIL_NAME.
class TestAccessHost : public CAccessHost {
public:
    TestAccessHost();

    bool FindType(const std::string& name, AccessTypeFacts& facts) override;
    std::string TypeOfFolder(const std::string& path) override;
    std::vector<std::string> TypeNames() override;
    std::string ResolveParam(const std::string& name) override;
    bool ParamFirstType(const std::string& name, std::string& type) override;
    size_t ParamCount() override { return params.size(); }
    bool ParamAt(size_t position, AccessParamFacts& facts) override;
    bool AnyTypeAccess() override;
    std::string ProgramVersion() override { return "1.2.3.4"; }
    int ScienceVersion() override { return 20240101; }
    std::string UsersFolder() override { return users; }
    void ReloadTitles(const std::string& group) override { reloads.push_back(group); }
    int Notify(int code, void* data) override;
    void ChangeLastError(const char* text) override { lastError = text ? text : ""; }
    std::string RegistryRead(const char* name) override { return registry[name]; }

    std::map<std::string, AccessTypeFacts> types;
    std::map<std::string, std::string> folders;  ///< table folder -> type
    std::vector<AccessParamFacts> params;
    std::map<std::string, std::string> remotes;  ///< remote listing -> target
    std::map<std::string, std::string> registry;
    std::string users;
    std::vector<std::string> reloads;
    std::vector<std::pair<int, std::string>> notes;  ///< 256, 257 with their names
    std::string lastError;
    CAccesses* accesses = nullptr;  ///< for AnyTypeAccess
};


/// A host, its Users folder and the message host; each test gets fresh ones.
class AccessTest : public ::testing::Test {
protected:
    AccessTest();
    /// Writes a file into Users; signed unless told otherwise. Returns its path.
    std::string Write(const std::string& fileName, const std::string& text, bool sign = true);
    /// The messages shown since the start (or the last Clear), each "text=..." description.
    const std::vector<std::string>& Shown() const { return testenv::TextHost::shown; }
    bool WasShown(const std::string& part) const;

    testenv::TextHost text;
    TestAccessHost host;
};

inline TestAccessHost::TestAccessHost() {
    auto type = [&](const char* name, bool file, bool unique, const char* holder, const char* folder) {
        types[name] = AccessTypeFacts{file, unique, holder};
        if (*folder) folders[folder] = name;
    };
    type("PROFILE", true, false, "", "profiles");
    type("SOIL", true, false, "", "soils");
    type("LAYER", false, false, "SOIL", "");
    type("SUBLAYER", false, false, "LAYER", "");
    type("SETTINGS", false, true, "", "");
    type("ORPHAN", false, false, "", "");
    type("LOOP_A", false, false, "LOOP_B", "");
    type("LOOP_B", false, false, "LOOP_A", "");
    type("CONSTANTS", true, false, "", "constants");
    params = {{"LAYER_DEPTH", {"LAYER"}, false},
              {"SLOPE_STEEP", {"PROFILE"}, false},
              {"SOIL_LINK", {"PROFILE"}, false},
              {"SOIL_NAME", {"SOIL", "PROFILE"}, false},
              {"SOIL_PTR", {"PROFILE"}, true}};
    remotes["SOIL_LINK"] = "SOIL_NAME";
}

inline bool TestAccessHost::FindType(const std::string& name, AccessTypeFacts& facts) {
    auto found = types.find(name);
    if (found == types.end()) return false;
    facts = found->second;
    return true;
}

inline std::string TestAccessHost::TypeOfFolder(const std::string& path) {
    const std::string folder = path.substr(0, path.find('\\'));
    for (const auto& [table, type] : folders)
        if (strcasecmp(table.c_str(), folder.c_str()) == 0) return type;
    return {};
}

inline std::vector<std::string> TestAccessHost::TypeNames() {
    std::vector<std::string> names;
    for (const auto& entry : types) names.push_back(entry.first);
    return names;
}

inline std::string TestAccessHost::ResolveParam(const std::string& name) {
    std::string own = name.rfind("#RD:", 0) == 0 ? name.substr(name.find_last_of(':') + 1) : name;
    auto remote = remotes.find(own);
    return remote == remotes.end() ? own : remote->second;
}

inline bool TestAccessHost::ParamFirstType(const std::string& name, std::string& type) {
    for (const AccessParamFacts& param : params)
        if (param.name == name) {
            type = param.objTypes.empty() ? std::string() : param.objTypes[0];
            return true;
        }
    return false;
}

inline bool TestAccessHost::ParamAt(size_t position, AccessParamFacts& facts) {
    if (position >= params.size()) return false;
    facts = params[position];
    return true;
}

inline bool TestAccessHost::AnyTypeAccess() {
    CAccess* active = accesses ? accesses->Active() : nullptr;
    if (!active) return false;
    for (const auto& entry : types)
        if (active->ObjectLevel(entry.first) > 0) return true;
    return false;
}

inline int TestAccessHost::Notify(int code, void* data) {
    if (code == NOTIFY_ACCESS_CHANGED || code == NOTIFY_ACCESS_SAVED)
        notes.emplace_back(code, data ? static_cast<const char*>(data) : "");
    return 0;
}

/// A folder name no other fixture of the process has had (an address can come round again).
inline std::string NextAccessFolderName() {
    static int count = 0;
    return "access-" + std::to_string(++count);
}

inline AccessTest::AccessTest() : text(NextAccessFolderName()) {
    host.users = testenv::MakeDir(text.folder.substr(testenv::Root().size() + 1) + "/Users");
    text.InitLogs();
}

inline std::string AccessTest::Write(const std::string& fileName, const std::string& bytes, bool sign) {
    const std::string path = host.users + "/" + fileName;
    testenv::WriteFile(path.substr(testenv::Root().size() + 1), bytes);
    if (sign) {
        EXPECT_TRUE(DiskFileAppendHmac(path.c_str())) << path;
    }
    return path;
}

inline bool AccessTest::WasShown(const std::string& part) const {
    for (const std::string& message : Shown())
        if (message.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace accesstest
