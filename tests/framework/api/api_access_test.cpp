// The Access* entries on a started core: the profile list, switching, ownership with the
// owner codes, deleting, the administrator names, and every entry's failure after the exit.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/util/signed_file.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

std::string SignedProfile(const std::string& relative, const std::string& group, const std::string& objects) {
    const std::string path = testenv::WriteFile(relative, ";Erovan2 Access File\r\nVer=9\r\nName=" + group +
                                                              "\r\n\r\n[#Objects]\r\n" + objects);
    EXPECT_TRUE(DiskFileAppendHmac(path.c_str()));
    return path;
}

TEST(ApiAccess, EntriesOverTheActiveProfile) {
    const std::string root = testenv::MakeDir("api-access");
    SignedProfile("api-access/Users/e2.acc", "E2", "SOIL=2\r\n");
    const std::string vosk = SignedProfile("api-access/Users/vosk.acc", "E2_VOSK", "SOIL=1\r\n");
    testenv::WriteDefaultPermissions(root);
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + root).c_str());
    ASSERT_NE(core, nullptr) << OrvixGetLastError(nullptr);

    EXPECT_EQ(AccessGetCount(), 2);
    EXPECT_STREQ(AccessGetString(1), "E2_VOSK");
    EXPECT_EQ(AccessGetString(2), nullptr);
    EXPECT_EQ(AccessGetString(-1), nullptr);
    EXPECT_STREQ(AccessGetActive(), "E2");
    EXPECT_EQ(AccessGetLevel("SOIL", 8), 2);
    EXPECT_EQ(AccessCanWriteObj("soils\\a"), 1);

    EXPECT_EQ(AccessSetActive("E2_VOSK"), 1);
    EXPECT_STREQ(AccessGetActive(), "E2_VOSK");
    EXPECT_EQ(AccessCanWriteObj("soils\\a"), 0);
    EXPECT_EQ(AccessCanReadObj("soils\\a"), 1);
    EXPECT_EQ(AccessIsEdited(), 0);
    EXPECT_STREQ(AccessGetAdmin(), "E2_VOSK");
    EXPECT_EQ(AccessCanOwn("E2_VOSK_AB", reinterpret_cast<const char*>(1)), 1);
    EXPECT_EQ(AccessCanOwn("E2_VOSKX", reinterpret_cast<const char*>(2)), 0);
    EXPECT_EQ(AccessCanOwn("", nullptr), 1);
    EXPECT_EQ(AccessCanEdit("E2_VOSK"), 0);
    EXPECT_EQ(AccessCanEdit("E2_VOSK_AB"), 1);
    EXPECT_EQ(AccessFind("E2_VOSK_AB", 1), 1);
    EXPECT_EQ(AccessGetSuper(), 0);
    EXPECT_STREQ(UserGetAdminName(), UserGetActiveName());
    EXPECT_STREQ(UserGetUserName(), UserGetActiveName());

    EXPECT_EQ(AccessDelete("E2_NONE"), 0);
    EXPECT_EQ(AccessDelete(nullptr), 1);
    EXPECT_FALSE(DiskFileCheckHmac(vosk.c_str()));  // the file is gone
    EXPECT_STREQ(AccessGetActive(), "E2");
    EXPECT_EQ(AccessGetCount(), 1);

    ASSERT_EQ(OrvixExit(core), 1);
    EXPECT_STREQ(AccessGetActive(), "");
    EXPECT_EQ(AccessGetCount(), 0);
    EXPECT_EQ(AccessGetLevel("SOIL", 8), 0);
    EXPECT_EQ(AccessSetActive("E2"), 0);
}

}  // namespace
