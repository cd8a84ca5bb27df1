// The core's access step: a new data root starts with the signed default profile that grants
// every object type and parameter of both catalogs; a root whose "Users" folder holds no
// profile does not start; a second core starts clean on its own root.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/api/orvix.h"
#include "framework/catalog/attr_catalog.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/obj_type.h"
#include "framework/core/orvix_core.h"
#include "framework/util/signed_file.h"
#include "tests/support/started_core.h"
#include "tests/support/test_env.h"

namespace {

// Starts cores on separate root directories and inspects the access profile each one ends up with.
// StartCore returns the core's own address on success and null on failure, and LastError then
// supplies the reason. The AccessGet functions take no core, so the tests query whichever profile
// is active at that moment.
std::string LastError() {
    const char* text = OrvixGetLastError(nullptr);
    // Building a std::string from a null pointer is undefined, so null gets a visible text.
    return text ? text : "<null>";
}

TEST(AccessStartupTest, NewRootGetsTheSignedDefaultProfile) {
    COrvixCore core;
    const std::string root = testenv::MakeDir("access-new-root");
    ASSERT_EQ(testenv::StartCore(core, root), &core) << LastError();
    const std::string file = root + "/Users/E2.acc";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_TRUE(DiskFileCheckHmac(file.c_str()));
    EXPECT_STREQ(AccessGetActive(), "E2");
    EXPECT_EQ(AccessGetCount(), 1);

    int parameters = 0;
    AttrCatalog().ForEach([&](const std::string& name, CListing*) {
        ++parameters;
        EXPECT_EQ(AccessGetLevel(name.c_str(), 0), ACCESS_WRITE) << name;
    });
    // Without this count, an empty catalog would pass because the callback never ran.
    EXPECT_GT(parameters, 0);
    int files = 0;
    for (const CObjType* type : ObjTypes()) {
        const std::string& name = type->GetName();
        // CONSTANTS is left out because it is granted read access only, which is checked after the
        // loop.
        if (name == "CONSTANTS" || !(type->GetFlags() & OBJT_ISFILE)) continue;
        ++files;
        EXPECT_EQ(AccessGetLevel(name.c_str(), 8), ACCESS_WRITE) << name;
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(AccessGetLevel("CONSTANTS", 8), ACCESS_READ);
}

TEST(AccessStartupTest, RootWithoutAProfileDoesNotStart) {
    COrvixCore core;
    const std::string root = testenv::MakeDir("access-empty-root");
    // The folder exists but is empty, which must fail instead of producing a default profile.
    std::filesystem::create_directories(root + "/Users");
    EXPECT_EQ(testenv::StartCore(core, root), nullptr);
    const std::string error = LastError();
    EXPECT_NE(error.find("No access files to load in directory '" + root + "/Users'."), std::string::npos) << error;
    EXPECT_NE(error.find("Failed InitAccess()"), std::string::npos) << error;
}

TEST(AccessStartupTest, SecondCoreStartsClean) {
    {
        COrvixCore first;
        ASSERT_EQ(testenv::StartCore(first, testenv::MakeDir("access-first")), &first) << LastError();
        // Confirms that the first core had a profile active; otherwise the later checks could not
        // show that it was replaced. The closing brace destroys that core before the second
        // starts.
        ASSERT_STREQ(AccessGetActive(), "E2");
    }
    const std::string root = testenv::MakeDir("access-second");
    const std::string file = testenv::WriteFile("access-second/Users/second.acc",
                                                ";Erovan2 Access File\r\nVer=9\r\nName=E2_SECOND\r\n\r\n"
                                                "[#Objects]\r\nPROFILE=2\r\n");
    // The signature is computed over the content, so it is appended once the text is complete.
    ASSERT_TRUE(DiskFileAppendHmac(file.c_str()));
    testenv::WriteDefaultPermissions(root);
    COrvixCore second;
    ASSERT_EQ(testenv::StartCore(second, root), &second) << LastError();
    // The active name comes from the NAME entry, not from the file name second.acc.
    EXPECT_STREQ(AccessGetActive(), "E2_SECOND");
    EXPECT_EQ(AccessGetCount(), 1);
    // The second profile does not list this parameter, so its level is 0.
    EXPECT_EQ(AccessGetLevel("SLOPE_STEEP", 0), 0);
}

}  // namespace
