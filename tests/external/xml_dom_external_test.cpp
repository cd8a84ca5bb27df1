// Outside tools agree with the document model on a small corpus: xmllint accepts what our
// writer produced, and python's xml.etree reads the same names, attributes and texts from
// the original files and from our output as our parser built.
#include "framework/util/xml_doc.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

/// Concatenates the text nodes from node up to the next element (comments are skipped, as
/// python's tree builder skips them); returns that element or null.
const CXmlNode* CollectText(const CXmlNode* node, std::string& text) {
    for (; node && node->Type() != XML_ELEMENT_NODE; node = node->NextSibling())
        if (node->Type() == XML_TEXT_NODE) text += node->Data();
    return node;
}

/// One line per element start (E), attribute (A), leading text (T), end (X) and tail (L).
void Dump(const CXmlNode* element, std::string& out) {
    out += "E " + element->Name() + "\n";
    for (const auto& a : element->Attributes()) out += "A " + a.first + " " + testenv::HexLower(a.second) + "\n";
    std::string text;
    const CXmlNode* child = CollectText(element->FirstChild(), text);
    if (!text.empty()) out += "T " + testenv::HexLower(text) + "\n";
    while (child) {
        Dump(child, out);
        std::string tail;
        const CXmlNode* next = CollectText(child->NextSibling(), tail);
        if (!tail.empty()) out += "L " + testenv::HexLower(tail) + "\n";
        child = next;
    }
    out += "X\n";
}

const char kPythonDump[] =
    "import sys, xml.etree.ElementTree as ET\n"
    "def b(s): return b''.join(bytes([ord(c)]) if ord(c) < 256 else c.encode('utf-8') for c in s).hex()\n"
    "def dump(e, out):\n"
    "    out.append('E ' + e.tag)\n"
    "    for k, v in e.attrib.items(): out.append('A ' + k + ' ' + b(v))\n"
    "    if e.text: out.append('T ' + b(e.text))\n"
    "    for c in e:\n"
    "        dump(c, out)\n"
    "        if c.tail: out.append('L ' + b(c.tail))\n"
    "    out.append('X')\n"
    "out = []\n"
    "dump(ET.parse(sys.argv[1]).getroot(), out)\n"
    "sys.stdout.write(''.join(line + '\\n' for line in out))\n";

std::string PythonDump(const std::string& script, const std::string& path) {
    testenv::CommandResult result = testenv::Run("python3 '" + script + "' '" + path + "'");
    EXPECT_EQ(result.exitCode, 0) << path << ": " << result.output;
    return result.output;
}

}  // namespace

TEST(XmlDomExternal, XmllintAndPythonAgreeWithOurReadingAndWriting) {
    if (!testenv::HaveTool("xmllint") || !testenv::HaveTool("python3"))
        GTEST_SKIP() << "xmllint or python3 missing (scripts/setup.sh installs them)";
    const std::string script = testenv::WriteFile("xml_external/dump.py", kPythonDump);
    for (const char* name : {"object.xml", "catalog.xml", "bytes.xml"}) {
        const std::string original = testenv::SourceDir() + "/tests/fixtures/xml/" + name;
        CXmlDocument document;
        ASSERT_EQ(XML_Load(&document, original.c_str(), -1), 0) << name << ": " << XML_ErrorText();
        std::string ours;
        Dump(document.DocumentElement(), ours);
        EXPECT_EQ(PythonDump(script, original), ours) << name << ": read from the original";

        std::string written;
        ASSERT_EQ(XML_SaveToString(&document, written), 0);
        const std::string writtenPath = testenv::WriteFile(std::string("xml_external/") + name, written);
        testenv::CommandResult lint = testenv::Run("xmllint --noout '" + writtenPath + "'");
        EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.output << "\n" << written;
        EXPECT_EQ(PythonDump(script, writtenPath), ours) << name << ": read from our output";
    }
}
