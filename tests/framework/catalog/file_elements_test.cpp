// Elements on files, XML texts and file lists.
#include "framework/catalog/file_elements.h"

#include <gtest/gtest.h>

#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "tests/support/test_env.h"

namespace {

// Writes three elements to one memory file, then reads them back by alternating two calls:
// ReadFileTag takes the start tag, ReadFileElement the text and its end tag. Skipping either one
// would leave the next call in the wrong place.
TEST(FileElements, WriteThenRead) {
    RMemFile file;
    // The start tag keeps the attributes, but the end tag takes only the name before the first
    // space, giving </Calc>.
    WriteFileElement(file, "Calc size='3' value='1'", "");
    WriteFileElement(file, "Name", "SLOPE_STEEP");
    // An empty tag writes nothing at all, and its text is dropped with it.
    WriteFileElement(file, "", "ignored");
    EXPECT_EQ(file.GetString(), "<Calc size='3' value='1'></Calc><Name>SLOPE_STEEP</Name>");
    file.SeekToBegin();
    EXPECT_EQ(ReadFileTag(file), "Calc size='3' value='1'");
    EXPECT_EQ(ReadFileElement(file), "");
    EXPECT_EQ(ReadFileTag(file), "Name");
    EXPECT_EQ(ReadFileElement(file), "SLOPE_STEEP");
    EXPECT_EQ(ReadFileTag(file), "");  // end of file
}

TEST(FileElements, MissingEndTagThrows) {
    RMemFile file("<Data>  1 2 3  ");
    EXPECT_EQ(ReadFileTag(file), "Data");
    try {
        ReadFileElement(file);
        // Reached only if the read returns instead of throwing, which would otherwise let the test
        // pass without checking the code.
        ADD_FAILURE();
    } catch (const CE2Exception& e) {
        EXPECT_EQ(e.Code(), 3);
    }
    // A tag cut off before its closing bracket throws, whereas a file that ends before another tag
    // begins gives an empty string.
    RMemFile open("<Data");
    EXPECT_THROW(ReadFileTag(open), CE2Exception);
}

TEST(XmlTagExtract, Cases) {
    EXPECT_EQ(XmlTagExtract("<a><Text>hi</Text></a>", "Text"), "hi");
    // Without an end tag the rest of the text is the result; the file reader above throws in the
    // same case.
    EXPECT_EQ(XmlTagExtract("<Text>to the end", "Text"), "to the end");
    EXPECT_EQ(XmlTagExtract("<Other>x</Other>", "Text"), "");
    EXPECT_EQ(XmlTagExtract("", "Text"), "");
    EXPECT_EQ(XmlTagExtract("<Text>x</Text>", ""), "");
}

TEST(XmlStringGetAttribute, Results) {
    const char* xml = "<Obj Type=\"SOIL\" Name=\"a &amp; b\"/>";
    // The value is returned with its entities decoded, so "a &amp; b" reads as "a & b".
    EXPECT_EQ(XmlStringGetAttribute(xml, "Name"), "a & b");
    EXPECT_EQ(XmlStringGetAttribute(xml, "Type"), "SOIL");
    EXPECT_EQ(XmlStringGetAttribute("<a Type=\"open", "Type"), "open");  // to the end
    EXPECT_EQ(XmlStringGetAttribute(xml, "Nope"), "");
}

TEST(DiskFileList, NamesPathsAndExtensions) {
    std::string folder = testenv::MakeDir("file_list");
    testenv::WriteFile("file_list/a.txt", "a");
    testenv::WriteFile("file_list/b.txt", "b");
    testenv::WriteFile("file_list/c.dat", "c");
    CStringArray files;
    // An entry already in the list shows that flags of 0 append to it rather than replace it.
    files.Add("kept");
    DiskFileList(0, files, (folder + "/*.txt").c_str());
    ASSERT_EQ(files.GetSize(), 3);
    EXPECT_EQ(files[0], "kept");
    EXPECT_EQ(files[1], "a.txt");
    EXPECT_EQ(files[2], "b.txt");
    DiskFileList(DFL_EMPTY_FIRST | DFL_NO_EXTENSION, files, (folder + "/*.txt").c_str());
    ASSERT_EQ(files.GetSize(), 2);
    EXPECT_EQ(files[0], "a");
    DiskFileList(DFL_EMPTY_FIRST | DFL_FULL_PATH, files, (folder + "/*.dat").c_str());
    ASSERT_EQ(files.GetSize(), 1);
    EXPECT_EQ(files[0], folder + "/c.dat");
    // A pattern that matches nothing still empties the list first, so c.dat from the call before
    // must be gone.
    DiskFileList(DFL_EMPTY_FIRST, files, (folder + "/*.none").c_str());
    EXPECT_TRUE(files.IsEmpty());
}

}  // namespace
