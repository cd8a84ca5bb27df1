// Whether an object of a name is saved in the open database, which fixes the values read from
// it: a saved record yes; a file that is only open, a folder, an empty name or no database no.
#include <gtest/gtest.h>

#include "framework/core/file_sys.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

struct FileSysReadOnly : filesystest::FileSysCore {};

}  // namespace

TEST_F(FileSysReadOnly, OnlyASavedObjectIsReadOnly) {
    Store("profiles\\saved");
    Store("profiles\\group\\inside");
    ASSERT_NE(files.FileOpen("profiles\\saved", 1, nullptr), nullptr);
    // Made internal: open with a placeholder node that no save has written.
    CFileObj* fresh = files.FileOpen("profiles\\fresh", 0x4001, nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(store->HasObject("profiles\\fresh"));
    struct Case {
        const char* name;
        bool readOnly;
    };
    const Case cases[] = {
        {"profiles\\saved", true},      {"profiles\\group\\inside", true}, {"profiles\\fresh", false},
        {"profiles\\group", false},     {"profiles\\missing", false},      {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(files.IsReadOnly(c.name), c.readOnly) << c.name;
    EXPECT_FALSE(files.IsReadOnly(nullptr));

    // The open file saved: now it fixes its values.
    ASSERT_TRUE(files.SaveFile(fresh, "profiles\\fresh", SF_STORED | SF_CLEAR_MODIFIED));
    EXPECT_TRUE(files.IsReadOnly("profiles\\fresh"));
    // Not the database's write protection: a saved object of a store open for writing.
    EXPECT_FALSE(files.IsDBReadOnly());
}

TEST_F(FileSysReadOnly, NothingIsReadOnlyWithoutADatabase) {
    Store("profiles\\saved");
    files.AttachStore(nullptr, "");
    EXPECT_FALSE(files.IsReadOnly("profiles\\saved"));
    EXPECT_FALSE(files.IsReadOnly(""));
}
