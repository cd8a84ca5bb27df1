// The function API's argument checks: file handles dated by any science version from 1994
// on, and variant arguments.
#include <gtest/gtest.h>

#include "framework/api/api_frame.h"
#include "framework/api/orvix.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

// Checks which file handles OrvixFileIsValid accepts and how VariantArgValid judges a variant
// argument. The file tests open a stored record, then alter the file's version or state word, or
// the core's state, and ask the same entry again. The variant test needs no core.
struct ApiFiles : filesystest::FileSysCore {};

TEST_F(ApiFiles, FileHandlesOfAnyVersionFrom1994OnAreValid) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_NE(file, nullptr);
    // 20299999 is no calendar date and still passes, so the version is judged as a number. Zero
    // passes although it lies below the lower bound.
    struct Case {
        int version;
        int valid;
    } cases[] = {{0, 1}, {19931231, 0}, {19940101, 1}, {20299999, 1}, {20300101, 1}, {99991231, 1}, {-5, 0}};
    for (const Case& c : cases) {
        file->SetDataScienceVersion(c.version);
        EXPECT_EQ(OrvixFileIsValid(file), c.valid) << c.version;
    }
}

TEST_F(ApiFiles, AFileHandleClosedOrOfAClosingCoreIsInvalid) {
    Store("profiles\\hill");
    CFileObj* file = files.FileOpen("profiles\\hill", 1, nullptr);
    ASSERT_EQ(OrvixFileIsValid(file), 1);
    file->SetState(-1);
    EXPECT_EQ(OrvixFileIsValid(file), 0) << "a destroyed state word";
    // The state word is put back so that the next refusal can come from the closing core alone.
    file->SetState(1);
    core.SetState(DLLSTATE_CLOSING);
    EXPECT_EQ(OrvixFileIsValid(file), 0);
    core.ClearState(DLLSTATE_CLOSING);
    files.DeleteFile(file, 2);
    EXPECT_EQ(OrvixFileIsValid(file), 0) << "a closed file is looked up, never followed";
}

TEST(VariantArgValid, OwnVariantsGiveTheFallbackAndOnlyTheTwoVariantsAreValid) {
    struct Case {
        int variant, fallback, result;
    } cases[] = {{0, 5, 5}, {-1, 5, 5}, {-2, 5, 5}, {70, 5, 1}, {71, 0, 1}, {72, 5, 0}, {69, 5, 0}, {1, 5, 0}};
    for (const Case& c : cases) EXPECT_EQ(VariantArgValid(c.variant, c.fallback), c.result) << c.variant;
}

}  // namespace
