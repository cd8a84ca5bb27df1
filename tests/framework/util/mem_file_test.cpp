// Memory file: doubling growth, contents independent of the position, text-backed files.
#include "framework/util/mem_file.h"

#include <gtest/gtest.h>

TEST(MemFile, GrowsByDoublingFrom1024) {
    struct Case { size_t written; size_t buffer; } cases[] = {
        {1, 1024}, {1024, 1024}, {1025, 2048}, {5000, 8192}, {70000, 131072},
    };
    for (const auto& c : cases) {
        RMemFile file(1024);
        for (size_t i = 0; i < c.written; ++i) file.Write("x", 1);  // byte by byte
        EXPECT_EQ(file.GetBufferSize(), c.buffer) << c.written;
        EXPECT_EQ(file.GetLength(), c.written);
        EXPECT_EQ(file.GetString(), std::string(c.written, 'x'));
    }
}

TEST(MemFile, GrowStepIsTheLeastBufferSize) {
    RMemFile file(3000);
    file.Write("a", 1);
    EXPECT_EQ(file.GetBufferSize(), 4096u);
}

TEST(MemFile, GetStringIgnoresThePosition) {
    RMemFile file;
    file.WriteString("<Obj>").WriteString(nullptr).WriteString("</Obj>");
    file.SeekToBegin();
    EXPECT_EQ(file.GetString(), "<Obj></Obj>");
    char head[4] = {};
    EXPECT_EQ(file.Read(head, 3), 3u);
    EXPECT_EQ(std::string(head), "<Ob");
    file.WriteString("X");  // overwrites in place
    EXPECT_EQ(file.GetString(), "<ObX></Obj>");
    EXPECT_EQ(RMemFile().GetString(), "");
}

TEST(MemFile, SeekPastEndLeavesZeroGap) {
    RMemFile file;
    file.WriteString("ab");
    EXPECT_EQ(file.Seek(2, CFile::current), 4u);
    file.WriteString("c");
    EXPECT_EQ(file.GetString(), std::string("ab\0\0c", 5));
    EXPECT_EQ(file.Seek(-1, CFile::end), 4u);
    EXPECT_THROW(file.Seek(-6, CFile::end), CFileException);
    EXPECT_THROW(file.Seek(INT64_MIN, CFile::begin), CFileException);
    EXPECT_EQ(file.GetPosition(), 4u);
}

TEST(MemFile, SetLengthCutsAndExtends) {
    RMemFile file;
    file.WriteString("abcdef");
    file.SetLength(3);
    EXPECT_EQ(file.GetString(), "abc");
    EXPECT_EQ(file.GetPosition(), 3u);
    file.SetLength(5);
    EXPECT_EQ(file.GetString(), std::string("abc\0\0", 5));
    file.Close();
    EXPECT_EQ(file.GetLength(), 0u);
    file.WriteString("again");
    EXPECT_EQ(file.GetString(), "again");
}

TEST(MemFile, TextBackedFileIsReadOnly) {
    const char text[] = "abc";
    RMemFile file(text);
    char out[8] = {};
    EXPECT_EQ(file.Read(out, sizeof out), 3u);
    EXPECT_EQ(std::string(out), "abc");
    EXPECT_EQ(file.Read(out, 1), 0u);
    file.SeekToEnd();
    EXPECT_THROW(file.WriteString("d"), CMemoryException);
    file.SeekToBegin();
    EXPECT_THROW(file.WriteString("x"), CMemoryException);
    EXPECT_THROW(file.SetLength(1), CMemoryException);
    EXPECT_EQ(file.GetString(), "abc");
    EXPECT_STREQ(text, "abc");
}
