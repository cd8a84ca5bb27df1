// The core's permissions step: a new data root starts with the signed default permissions; a
// root whose permissions file does not load does not start; /DefaultPermissions starts on the
// built-in records and offers to save them; a second core starts clean.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    return text ? text : "<null>";
}

/// The messages the core's hook took, and the answer it gives to every question.
std::vector<std::string> g_asked;
// Set before the core starts, since the questions come up during Init. The hook gives this one
// answer to every message, whatever it asks.
int g_answer = 0;
int RecordingHook(const char* text, const char* arg1, const char*, int, unsigned, const char*) {
    g_asked.push_back(std::string(text ? text : "") + "(" + (arg1 ? arg1 : "") + ")");
    return g_answer;
}

/// A data root seeded by a first start, so that it holds a profile and a permissions file.
std::string SeededRoot(const std::string& name) {
    const std::string root = testenv::MakeDir(name);
    COrvixCore first;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns one.
    // The first core is gone when the function returns, so the caller's core starts alone.
    EXPECT_EQ(testenv::StartCore(first, root), &first) << LastError();
    return root;
}

COrvixCore* StartWithDefaults(COrvixCore& core, const std::string& root) {
    // Kept in a variable because argv holds a pointer to its characters, which must stay valid
    // until Init returns.
    const std::string dirRoot = "/DirRoot=" + root;
    const char* argv[] = {"prog", dirRoot.c_str(), "/DefaultPermissions"};
    return core.Init(3, argv);
}

TEST(PermissionsStartupTest, NewRootGetsTheSignedDefaultPermissions) {
    COrvixCore core;
    const std::string root = testenv::MakeDir("perm-new-root");
    ASSERT_EQ(testenv::StartCore(core, root), &core) << LastError();
    const std::string file = root + "/Users/quelm.prm";
    EXPECT_TRUE(DiskFileCheckHmac(file.c_str()));
    const std::string bytes = testenv::ReadFile(file);
    EXPECT_EQ(bytes.find("* Erovan2 Permissions File\r\n* Ver=3\r\n"), 0u);
    // The signature follows the last record directly, so exactly these two rows end the list. They
    // match the two records counted below.
    EXPECT_NE(bytes.find("\r\n\\\tE2\tRWCD\r\n\\\tE2_VOSK\tRWCD\r\nHMAC="), std::string::npos) << bytes;
    EXPECT_EQ(PermissionsLive(), &core.Permissions());
    EXPECT_TRUE(core.Permissions().IsLoaded());
    EXPECT_EQ(core.Permissions().Records().size(), 2u);
}

TEST(PermissionsStartupTest, ARootWhosePermissionsDoNotLoadDoesNotStart) {
    const std::string root = SeededRoot("perm-bad-root");
    const std::string file = root + "/Users/quelm.prm";
    // The bytes are kept with their signature, so the file can be put back later without signing
    // it again.
    const std::string good = testenv::ReadFile(file);
    const struct {
        const char* name;
        std::string bytes;  ///< empty: no file
        bool sign;
    } cases[] = {
        {"no file", "", false},
        {"a bad row", "* Erovan2 Permissions File\r\n\\\tE2_\tRWCD\r\n", true},
        {"no signature", "* Erovan2 Permissions File\r\n\\\tE2\tRWCD\r\n", false},
    };
    for (const auto& c : cases) {
        std::remove(file.c_str());
        // WriteFile takes a path relative to the test root, so the root and the slash after it are
        // cut off the full path.
        if (!c.bytes.empty()) testenv::WriteFile(file.substr(testenv::Root().size() + 1), c.bytes);
        // The bad row is signed, so only its content can be refused; the row in the third case is
        // well formed, so only the missing signature can be.
        if (c.sign) {
            ASSERT_TRUE(DiskFileAppendHmac(file.c_str()));
        }
        COrvixCore core;
        EXPECT_EQ(testenv::StartCore(core, root), nullptr) << c.name;
        const std::string error = LastError();
        EXPECT_NE(error.find("PermissionsLoad(): Failed to load permissions file."), std::string::npos)
            << error;
        EXPECT_NE(error.find("Failed InitPermissions()"), std::string::npos) << error;
    }
    // With the good file back the same root starts again, which shows that the failures came from
    // the permissions file and left nothing behind.
    testenv::WriteFile(file.substr(testenv::Root().size() + 1), good);
    COrvixCore core;
    EXPECT_EQ(testenv::StartCore(core, root), &core) << LastError();
}

// The file on disk is unsigned, which would stop a normal start. Here the core starts on its
// built-in records and asks whether to save them: 7 must leave the file byte for byte as it was, 6
// must replace it with a signed one.
TEST(PermissionsStartupTest, DefaultPermissionsStartAndAreOfferedForSaving) {
    const std::string root = SeededRoot("perm-default-root");
    const std::string file = root + "/Users/quelm.prm";
    const std::string unsignedText = "* Erovan2 Permissions File\r\n\\\tE2\t----\r\n";
    for (int answer : {7, 6}) {
        // Written anew in each round, so both answers meet the same unsigned file.
        testenv::WriteFile(file.substr(testenv::Root().size() + 1), unsignedText);
        g_asked.clear();
        g_answer = answer;
        COrvixCore core;
        core.SetMessageHook(RecordingHook);
        ASSERT_EQ(StartWithDefaults(core, root), &core) << LastError();
        // The file holds one record, so two can only be the built-in ones.
        EXPECT_EQ(core.Permissions().Records().size(), 2u);
        EXPECT_NE(std::find(g_asked.begin(), g_asked.end(), "QST_PERM_SAVE_DEFAULT(" + file + ")"),
                  g_asked.end());
        if (answer == 7) {
            EXPECT_EQ(testenv::ReadFile(file), unsignedText);
        } else {
            EXPECT_TRUE(DiskFileCheckHmac(file.c_str()));
            EXPECT_NE(testenv::ReadFile(file).find("\\\tE2_VOSK\tRWCD\r\n"), std::string::npos);
        }
    }
}

TEST(PermissionsStartupTest, SecondCoreStartsClean) {
    {
        COrvixCore first;
        ASSERT_EQ(testenv::StartCore(first, testenv::MakeDir("perm-first")), &first) << LastError();
        ASSERT_EQ(PermissionsSetFlags("soils\\mine", 1), 1);
    }
    // The live permissions end with their core: without one the pointer is null and a mask query
    // gives -1.
    EXPECT_EQ(PermissionsLive(), nullptr);
    EXPECT_EQ(PermissionsGetMask("soils\\mine"), -1);
    COrvixCore second;
    ASSERT_EQ(testenv::StartCore(second, testenv::MakeDir("perm-second")), &second) << LastError();
    // The flags set to 1 under the first core must not show here; the second core, on a root of
    // its own, answers 15 for the same name.
    EXPECT_EQ(PermissionsGetFlags("soils\\mine", 0x2D), 15u);
}

}  // namespace
