// Exported object XML against outside tools: xmllint accepts the file with its header and
// DOCTYPE, and python's xml.etree reads the same root children and Data items from it.
#include "framework/core/obj_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/float_attr.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

// Exports one small object to XML and has two outside programs read the file. The test fills a
// text and a number parameter, writes the file and checks how it begins, then runs xmllint and
// this script on it. The script prints a line for the root and one for each child with a Data
// element, and that output must match exactly. At the end come three calls that cannot write a
// file and must return false.
const char kPythonItems[] =
    "import sys, xml.etree.ElementTree as ET\n"
    "root = ET.parse(sys.argv[1]).getroot()\n"
    "print(root.tag, root.findtext('Type'), root.findtext('Filename'))\n"
    "for e in root:\n"
    "    if e.find('Data') is not None:\n"
    "        text = e.findtext('Data')\n"
    "        items = text.split() if e.tag == 'Flt' else text.strip()[1:-1].split(\"' '\")\n"
    "        print(e.tag, e.findtext('Name'), '|'.join(items), e.findtext('Unit'))\n";

}  // namespace

TEST(ObjXmlExternal, XmllintAcceptsAndPythonReadsTheExport) {
    if (!testenv::HaveTool("xmllint") || !testenv::HaveTool("python3")) GTEST_SKIP() << "xmllint or python3 missing";
    testenv::CatalogCore catalog(R"(<Obj Name="SLOPE"><Str Name="DESC"/><Flt Name="DEPTH" Unit="U_METER" d0="3"/></Obj>)");
    ASSERT_TRUE(catalog.Started());
    // The name holds an underscore, a space and a percent sign, and the first text below an
    // apostrophe, angle brackets and an ampersand. Python must read all of them back as plain
    // characters, whatever the export writes for them.
    CSubObj& object = *catalog.Obj("SLOPE", "profiles\\north_field 10%");
    auto* desc = static_cast<CStrAttr*>(object.GetAttr("DESC", GA_CREATE));
    desc->Texts().Add("Tom's <field> & more");
    desc->Texts().Add("a_b");
    desc->SetCustom(true);
    auto* depth = static_cast<CFloat*>(object.GetAttr("DEPTH", GA_CREATE));
    // The catalog declares DEPTH with a size of 3, so it is brought to size before indexes 0 to 2
    // are set to 0.5, 1 and 1.5.
    depth->AdjustToSize(false);
    for (int i = 0; i < 3; ++i) depth->SetFloat(0.5 * (i + 1), i, 0, kVariantInterval, "");
    depth->SetCustom(true);

    // Only the outer folder is made here, so the export has to make the inner one itself, with a
    // space in its name.
    std::string folder = testenv::MakeDir("export") + "/new folder";
    std::string path = folder + "/north field.xml";
    ASSERT_TRUE(WriteObjectXml(&object, path.c_str(), OBJXML_EXPORT_XML));
    std::string written = testenv::ReadFile(path);
    // A search by rfind from position 0 can match only at the very start, so this tests what the
    // file begins with.
    EXPECT_EQ(written.rfind("<?xml version='1.0'?>\n<!-- Erovan2 file data. See [", 0), 0u) << written;
    EXPECT_NE(written.find("<!DOCTYPE Obj\n[\n <!ENTITY und '&#x5F;'>"), std::string::npos);

    // With --noout the tool prints no tree, and its exit code tells whether the file parses.
    testenv::CommandResult lint = testenv::Run("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.exitCode, 0) << lint.output;

    std::string script = testenv::WriteFile("obj_items.py", kPythonItems);
    testenv::CommandResult python = testenv::Run("python3 '" + script + "' '" + path + "'");
    ASSERT_EQ(python.exitCode, 0) << python.output;
    // DEPTH is expected before DESC although DESC was declared and filled first. DESC has no Unit
    // element, which python prints as None.
    EXPECT_EQ(python.output, "Obj SLOPE profiles\\north_field 10%\n"
                             "Flt DEPTH 0.5|1|1.5 U_METER\n"
                             "Str DESC Tom's <field> & more|a_b None\n");

    EXPECT_FALSE(WriteObjectXml(&object, (folder + "/north field.xml/inside.xml").c_str(), OBJXML_EXPORT_XML))
        << "a file where the folder should be";
    EXPECT_FALSE(WriteObjectXml(nullptr, path.c_str(), OBJXML_EXPORT_XML));
    EXPECT_FALSE(WriteObjectXml(&object, "", OBJXML_EXPORT_XML));
}
