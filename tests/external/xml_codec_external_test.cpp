// Python's XML parser reads values we encoded back as the original bytes: object XML with
// the und/per DOCTYPE (mode 2) and attribute values (mode 1).
#include "framework/api/orvix.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

TEST(XmlCodecExternal, PythonReadsEncodedValuesBack) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // Every byte XML can carry in element text (a CR would be read as LF), and a UTF-8 text.
    std::string value = "SLOPE_STEEP 100% Tom's & \"co\" <x> \t\n caf\xC3\xA9 ";
    for (int b = 0x20; b < 0x100; ++b) value += static_cast<char>(b);
    const std::string objectText = XMLEncodeAux(value.c_str(), 2);
    const std::string attributeText = XMLEncodeAux("a_b 'q' & \"r\" <s>", 1);
    const std::string document =
        "<?xml version='1.0'?>\n"
        "<!DOCTYPE Obj\n[\n <!ENTITY und '&#x5F;'><!-- '_' -->\n <!ENTITY per '&#x25;'><!-- '%' -->\n] >\n"
        "<Obj><Str><Name note=\"" + attributeText + "\">" + objectText + "</Name></Str></Obj>\n";
    const std::string xmlPath = testenv::WriteFile("codec/obj.xml", document);
    const std::string script = testenv::WriteFile("codec/read.py",
        "import sys, xml.etree.ElementTree as ET\n"
        "name = ET.parse(sys.argv[1]).getroot().find('Str/Name')\n"
        "print(name.text.encode('latin-1').hex())\n"
        "print(name.get('note').encode('latin-1').hex())\n");
    testenv::CommandResult result = testenv::Run("python3 '" + script + "' '" + xmlPath + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, testenv::HexLower(value) + "\n" + testenv::HexLower("a_b 'q' & \"r\" <s>") + "\n");
}
