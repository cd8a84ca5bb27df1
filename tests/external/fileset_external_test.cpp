// Exported filesets against outside tools: xmllint accepts the document (its DOCTYPE names
// an external DTD that is not loaded), and python's xml.etree finds the file elements with
// their names, metadata and object XML.
#include "framework/core/fileset.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/str_attr.h"
#include "tests/framework/core/file_sys_core.h"

namespace {

// Prints the root's tag, version and source, then the number of files, then a line for each file
// with its name, the names of its metadata, and the object's file name and first string value.
// ElementTree decodes the XML entities, so the output shows the text as a reader of the document
// gets it.
const char kPythonFiles[] =
    "import sys, xml.etree.ElementTree as ET\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "print(root.tag, root.get('version'), root.find('files').get('source'))\n"
    "print(len(root.findall('files/file')))\n"
    "for f in root.findall('files/file'):\n"
    "    metas = [m.get('name') for m in f.findall('metadata/meta')]\n"
    "    obj = f.find('Obj')\n"
    "    print(f.get('name'), ','.join(metas), obj.findtext('Filename'), obj.findtext('Str/Data'))\n";

const char kNotes[] = R"(
  <Obj Name="SOIL"><Str Name="SOIL_DESC"/></Obj>
  <Obj Name="SLOPE"><Str Name="PROFILE_NOTE"/></Obj>
)";

struct FilesetExternal : filesystest::FileSysCore {
    FilesetExternal() : FileSysCore(kNotes) {}
};

TEST_F(FilesetExternal, XmllintAcceptsAndPythonCountsTheFileElements) {
    if (!testenv::HaveTool("xmllint") || !testenv::HaveTool("python3")) GTEST_SKIP() << "xmllint or python3 missing";
    const char* names[] = {"soils\\Tom's clay", "soils\\a_b 50%", "profiles\\x & y"};
    for (const char* name : names) {
        // The first letter of the path picks the object type and its one string parameter: the
        // soils paths give SOIL, the profiles path SLOPE.
        bool soil = name[0] == 's';
        CFileObj* file = files.NewFileObj(soil ? "SOIL" : "SLOPE", name, OBJC_FROM_LOAD);
        files.AddFile(file);
        auto* attr = static_cast<CStrAttr*>(file->GetAttr(soil ? "SOIL_DESC" : "PROFILE_NOTE", GA_CREATE));
        // The text holds characters that would break the document if they were written raw, such
        // as < and &.
        attr->Texts().Add("<b> & 'c' -- d");
        attr->SetCustom(true);
    }
    std::string path = testenv::Root() + "/set.xml";
    // The extra attributes are passed as ready XML, with the ampersand already escaped as &amp;.
    ASSERT_TRUE(ExportFileset(path.c_str(), FILESET_METADATA | FILESET_FILE_METADATA | FILESET_OPEN_FILES |
                                                FILESET_OBJECT_XML,
                              "purpose=\"dependents\" owner=\"a&amp;b\""));

    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    std::string script = testenv::WriteFile("fileset_files.py", kPythonFiles);
    testenv::CommandResult python = testenv::Run("python3 '" + script + "' '" + path + "'");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    // Files come out in the order of their names, not of their adding: profiles first, then Tom
    // before a_b, as capitals precede small letters in ASCII. Inside the object XML an apostrophe
    // is written $apos;, which is no XML entity, so python leaves it as it stands, while the name
    // attribute keeps the plain character.
    EXPECT_EQ(python.output,
              "fileset 1.0 memory\n3\n"
              "profiles\\x & y memory profiles\\x & y '<b> & $apos;c$apos; -- d'\n"
              "soils\\Tom's clay memory soils\\Tom$apos;s clay '<b> & $apos;c$apos; -- d'\n"
              "soils\\a_b 50% memory soils\\a_b 50% '<b> & $apos;c$apos; -- d'\n");
}

// With no file added and no extra attributes, the export must still succeed and leave a
// well-formed document.
TEST_F(FilesetExternal, XmllintAcceptsAnEmptyExport) {
    if (!testenv::HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
    std::string path = testenv::Root() + "/empty.xml";
    ASSERT_TRUE(ExportFileset(path.c_str(), FILESET_METADATA | FILESET_OPEN_FILES, ""));
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
}

}  // namespace
