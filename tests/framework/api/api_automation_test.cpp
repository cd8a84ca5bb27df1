// The entry the automation package uses to close an open file by name: any case, also with no
// handle held, refused while the API holds the file, and its argument checks.
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "tests/framework/catalog/ptr_core.h"
#include "tests/support/message_capture.h"

namespace {

struct ApiAutomation : ::testing::Test {
    testenv::PtrCore catalog{R"(<Obj Name="SLOPE"><Str Name="AUTOMATION_NOTE"/></Obj>)"};
    testenv::MessageCapture messages;
    CFileSys* files = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        files = OrvixGetFiles(&catalog.core);
        ASSERT_NE(files, nullptr);
        ASSERT_NE(DbSysNewNode(&catalog.Store(), "profiles", "profiles\\hill", 0, "<Obj>\n</Obj>\n"), nullptr);
        OrvixSetLastError(nullptr, nullptr);
    }
    static std::string LastError() {
        const char* text = OrvixGetLastError(nullptr);
        return text ? text : "";
    }
};

TEST_F(ApiAutomation, CloseNameClosesAFileNoHandleHoldsInAnyCase) {
    CFileObj* file = files->FileOpen("profiles\\hill", FO_REUSE, nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->ApiRefCount(), 0);
    EXPECT_EQ(OrvixFilesCloseName(files, "PROFILES\\Hill"), 1);
    EXPECT_EQ(files->FindOpenFile("profiles\\hill"), nullptr);
    EXPECT_EQ(LastError(), "");
}

TEST_F(ApiAutomation, CloseNameLeavesAFileTheApiHoldsOpen) {
    CFileObj* held = OrvixFilesOpen(files, "profiles\\hill", 0);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(OrvixFilesCloseName(files, "profiles\\hill"), 0);
    EXPECT_EQ(OrvixFileIsValid(held), 1);
    EXPECT_EQ(OrvixFileGetAttrValue(held, "AUTOMATION_NOTE", 0), std::string(""));
    EXPECT_EQ(OrvixFileClose(held), 1);
}

TEST_F(ApiAutomation, CloseNameRefusals) {
    int foreign = 0;
    struct Case {
        CFileSys* handle;
        const char* name;
        int result;
        const char* error;
    } const cases[] = {
        {files, "profiles\\hill", 0, "OrvixFilesCloseName: file not open."},
        {nullptr, "profiles\\hill", -1, "OrvixFilesCloseName: NULL file system pointer."},
        {files, nullptr, -1, "OrvixFilesCloseName: NULL filename pointer."},
        {reinterpret_cast<CFileSys*>(&foreign), "profiles\\hill", -1,
         "OrvixFilesCloseName: invalid file system pointer."},
    };
    for (const Case& c : cases) {
        OrvixSetLastError(nullptr, nullptr);
        EXPECT_EQ(OrvixFilesCloseName(c.handle, c.name), c.result) << c.error;
        EXPECT_EQ(LastError(), c.error);
    }
}

}  // namespace
