// Per-user values: sub-paths, long values, the exported copy into a caller's buffer, the file.
#include "framework/util/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "framework/api/orvix.h"
#include "tests/support/test_env.h"

// The whole path is the key. Neither its last part nor a shortened path finds the value, and a
// name that was never written reads as empty text.
TEST(Registry, SubPathNamesAreTheirOwnValues) {
    ASSERT_TRUE(RegistryWriteStr("a\\b\\c", "deep"));
    EXPECT_EQ(RegistryReadStr("a\\b\\c"), "deep");
    EXPECT_EQ(RegistryReadStr("A\\B\\C"), "deep");  // names ignore ASCII case
    EXPECT_EQ(RegistryReadStr("c"), "");
    EXPECT_EQ(RegistryReadStr("a\\c"), "");
}

// The values hold bytes that could upset a line-based file: line breaks, percent, equals and hash
// signs, and a lone \xE9 that is not valid UTF-8. The names carry "=%#" as well, so both sides of
// an entry have to survive the file.
TEST(Registry, ValuesOfAnyBytesAndLengthReadBackWhole) {
    const std::string values[] = {
        "", std::string(127, 'x'), std::string(200, 'y'), std::string(5000, 'z'),
        "line1\nline2\r\nend", "100% = sure # not a comment", "caf\xC3\xA9 \xE9",
        "/home/user/a very long path/" + std::string(300, 'p') + "/soils",
    };
    int n = 0;
    for (const std::string& value : values) {
        std::string name = "LastDir\\case" + std::to_string(n++) + "=%#";
        ASSERT_TRUE(RegistryWriteStr(name.c_str(), value.c_str()));
        EXPECT_EQ(RegistryReadStr(name.c_str()), value) << name;
    }
}

TEST(Registry, OverwriteDeleteAndEmptyNames) {
    ASSERT_TRUE(RegistryWriteStr("template", "first"));
    // Differs from the first name only in case, so it replaces that value instead of adding a
    // second one.
    ASSERT_TRUE(RegistryWriteStr("Template", "second"));
    EXPECT_EQ(RegistryReadStr("template"), "second");
    EXPECT_TRUE(RegistryDeleteStr("TEMPLATE"));
    EXPECT_EQ(RegistryReadStr("template"), "");
    EXPECT_FALSE(RegistryWriteStr("", "x"));
    EXPECT_FALSE(RegistryWriteStr(nullptr, "x"));
    EXPECT_EQ(RegistryReadStr(""), "");
    // Reading gives empty text for a null name, a deleted one and an empty value alike; only the
    // results of write and delete report a refusal.
    EXPECT_EQ(RegistryReadStr(nullptr), "");
}

TEST(Registry, FileIsPrivateAndRewrittenWhole) {
    ASSERT_TRUE(RegistryWriteStr("user", "quelm"));
    struct stat st;
    ASSERT_EQ(stat(RegistryFilePath().c_str(), &st), 0);
    // The mask 077 covers the permission bits of group and others; all of them must be off.
    EXPECT_EQ(st.st_mode & 077, 0u);
    std::string bytes = testenv::ReadFile(RegistryFilePath());
    // Searches for the line instead of comparing the whole file, which can also hold values from
    // other tests.
    EXPECT_NE(bytes.find("user=quelm\n"), std::string::npos);
}

TEST(Registry, UnwritableFileFailsAndKeepsNothingHalfWritten) {
    std::string folder = testenv::MakeDir("registry-readonly");
    std::string path = folder + "/registry";
    setenv("EROVAN2_REGISTRY", path.c_str(), 1);
    ASSERT_TRUE(RegistryWriteStr("kept", "yes"));
    // Mode 0500 takes away the right to create files in the folder, while the existing registry
    // file stays readable.
    chmod(folder.c_str(), 0500);
    bool written = RegistryWriteStr("other", "no");
    chmod(folder.c_str(), 0700);
    // Root is not bound by folder permissions, so the write may succeed there and its result is
    // not checked.
    if (geteuid() != 0) {
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(RegistryReadStr("kept"), "yes");
    // Points the variable back at the common file, or later tests would go on using this folder.
    setenv("EROVAN2_REGISTRY", (testenv::Root() + "/registry").c_str(), 1);
}

TEST(Registry, LoadStrCopiesIntoTheCallersBuffer) {
    ASSERT_EQ(RegistrySaveStr("language", "english"), 1);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // With no room at all the call returns 0 and must leave the buffer untouched.
    int size = 0;
    EXPECT_EQ(RegistryLoadStr("language", buffer, &size), 0);
    EXPECT_EQ(buffer[0], '#');

    // The size goes in as the room in the buffer and comes out as the room the whole value needs:
    // 4 bytes take "eng" and the terminator, and 7 letters plus the terminator report 8. The byte
    // after the given room keeps its '#'.
    size = 4;
    EXPECT_EQ(RegistryLoadStr("language", buffer, &size), 1);
    EXPECT_STREQ(buffer, "eng");
    EXPECT_EQ(size, 8);
    EXPECT_EQ(buffer[4], '#');

    // The last call overwrote size, so the room has to be set again before each use.
    size = sizeof buffer;
    EXPECT_EQ(RegistryLoadStr("language", buffer, &size), 1);
    EXPECT_STREQ(buffer, "english");
    EXPECT_EQ(size, 8);

    EXPECT_EQ(RegistryLoadStr("", buffer, &size), 0);
    EXPECT_EQ(RegistryLoadStr("language", nullptr, &size), 0);
    EXPECT_EQ(RegistryLoadStr("language", buffer, nullptr), 0);
    EXPECT_EQ(RegistrySaveStr(nullptr, "x"), 0);
}
