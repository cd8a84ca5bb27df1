// The Permission* entries on a started core: flags, mask and setting on the default
// permissions of a new root, renames and deletes saved to the file, the flag texts, and every
// entry's failure after the exit.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"
#include "tests/support/test_env.h"

namespace {

// Takes the permission entries through the life of one started core, from setting flags through
// renames and delete notices to the exit. The entries have no core argument and work on the core
// that OrvixInit started; after OrvixExit, reading and setting flags give -1. Results are checked
// through the getters and also in the saved permission file and the session's command log. Flags
// are a sum of R = 1, W = 2, C = 4 and D = 8, so 5 is written as "R-C-".
TEST(ApiPermissions, EntriesOverTheCoreTable) {
    const std::string root = testenv::MakeDir("api-permissions");
    COrvixCore* core = OrvixInit(("erovan2 /DirRoot=" + root).c_str());
    ASSERT_NE(core, nullptr) << OrvixGetLastError(nullptr);
    const std::string file = root + "/Users/quelm.prm";

    // A leading backslash makes no difference: both spellings name the same folder.
    EXPECT_EQ(PermissionsGetFlags("\\soils\\mine", 0x2D), 15u);
    EXPECT_EQ(PermissionsGetMask("soils\\mine"), 15);
    EXPECT_EQ(PermissionsSetFlags("soils\\mine", 5), 5);
    EXPECT_EQ(PermissionsGetFlags("soils\\mine", 0x2D), 5u) << "the folder's own record wins";
    EXPECT_EQ(PermissionsSetFlags("soils\\mine\\deeper", 15), 15) << "C on the folder allows a raise";
    // Going from 5 to 1 is a lowering and gives up C. The 3 tried next would add W, which needs
    // the C just lost.
    EXPECT_EQ(PermissionsSetFlags("soils\\mine", 1), 1);
    EXPECT_EQ(PermissionsSetFlags("soils\\mine", 3), -1) << "no C: no raise";
    EXPECT_EQ(PermissionsSetFlags(nullptr, 1), -1);
    EXPECT_NE(testenv::ReadFile(file).find("\\soils\\mine\tE2\tR---\r\n"), std::string::npos);

    PermissionsOnRename("\\soils\\mine", "\\soils\\yours");
    EXPECT_EQ(PermissionsGetFlags("soils\\yours", 0x2D), 1u);
    // The record moved with the rename, so the old name has none of its own and answers with 15
    // again.
    EXPECT_EQ(PermissionsGetFlags("soils\\mine", 0x2D), 15u);
    EXPECT_EQ(PermissionsGetFlags("soils\\mine\\deeper", 0x2D), 15u) << "its sub-folder's record stays";
    const std::string renamed = testenv::ReadFile(file);
    EXPECT_NE(renamed.find("\\soils\\yours\tE2\tR---\r\n"), std::string::npos);
    // The rewritten file passes its signature check, so a save has to renew the signature along
    // with the records.
    EXPECT_TRUE(DiskFileCheckHmac(file.c_str()));

    PermissionsOnDelete("\\soils\\yours", "someone", "E2", "RWCD", "2024-01-02 03:04:05");
    PermissionsOnDelete("\\soils", nullptr, nullptr, nullptr, nullptr);
    // The delete notices for the folder and its parent leave the flags at 1.
    EXPECT_EQ(PermissionsGetFlags("soils\\yours", 0x2D), 1u);
    PermissionsOnCreate();
    PermissionsOnClone();

    EXPECT_STREQ(PermissionChars(5), "R-C-");
    EXPECT_STREQ(PermissionChars(16), "****");
    EXPECT_EQ(PermissionFlags("DR"), 9u);
    EXPECT_EQ(PermissionFlags(nullptr), 0u);

    // The folder must be read now, since the core cannot be asked after the exit, when the log is
    // examined.
    const std::string session = core->Session().Folder("SESSION");
    // This copy is compared after the exit to show that a late rename writes nothing.
    const std::string saved = testenv::ReadFile(file);
    ASSERT_EQ(OrvixExit(core), 1);
    const std::string commands = testenv::ReadFile(session + "/commands.xml");
    EXPECT_NE(commands.find("<app name='CPermissions::OnDelete' file='soils\\yours'>"), std::string::npos);
    EXPECT_NE(commands.find("<new s='soils\\yours'/><old s='soils\\mine'/>"), std::string::npos);
    EXPECT_EQ(PermissionsGetFlags("soils", 0x2D), static_cast<unsigned>(-1));
    EXPECT_EQ(PermissionsGetMask("soils"), -1);
    EXPECT_EQ(PermissionsSetFlags("soils", 1), -1);
    PermissionsOnRename("soils\\yours", "soils\\mine");
    EXPECT_EQ(testenv::ReadFile(file), saved);
    EXPECT_STREQ(PermissionChars(15), "RWCD");
}

}  // namespace
