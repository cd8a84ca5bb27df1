// Number texts, list tokens and dimension texts.
#include "framework/catalog/science_util.h"

#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"

TEST(FloatToText, Examples) {
    struct Case { int asInteger, digits; double value; const char* text; } cases[] = {
        {0, 15, 2.5, "2.50000000000000"},
        {0, 15, 1234.5678, "1234.56780000000"},
        {0, 3, 12345, "12300"},
        {0, 3, 0.012345, "0.0123"},
        {0, -2, 3.14159, "3.14"},
        {0, 5, 0, "0"},
        {0, -3, 0, "0"},
        {1, 5, 2.6, "3"},
        {0, 2, -1.0e8, ""},
        {0, 2, -99500000, ""},
        {0, 99, 2.5, "2.50000000000000"},   // digits clamped to 15
        {0, -99, 1.0, "1.000000000000000"},
        {0, 3, 1e-300, "0.000000000000000"},  // tiny values stay numbers
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(FloatToText(c.asInteger, c.digits, c.value), c.text) << c.value << " digits " << c.digits;
    }
    EXPECT_EQ(std::string(FloatToText(0, 3, 1e300)).substr(0, 4), "1000");  // rounded to 3 digits
}

TEST(FloatToText, ScratchIsPerCall) {
    const char* first = FloatToText(0, -1, 1.0);
    EXPECT_STREQ(first, "1.0");
    FloatToText(0, -1, 2.0);
    EXPECT_STREQ(first, "2.0");  // the same scratch text, overwritten by the next call
}

TEST(ListTextNextToken, Tokens) {
    struct Case { std::string text; std::vector<std::string> tokens; } cases[] = {
        {"1 2 3", {"1", "2", "3"}},
        {"  a\tb\r\nc  ", {"a", "b", "c"}},
        {"'A B' 'C'", {"A B", "C"}},
        {"'it's' 'x'", {"it's", "x"}},
        {"'a'\n'b'", {"a", "b"}},
        {"''", {""}},
        {"", {}},
    };
    for (auto c : cases) {
        std::vector<std::string> got;
        std::string token;
        while (c.text.find_first_not_of(" \t\r\n") != std::string::npos) {
            ListTextNextToken(token, c.text);
            got.push_back(token);
        }
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(ListTextNextToken, UnclosedQuoteThrows) {
    for (std::string text : {"'it's' x", "'abc"}) {
        std::string token;
        try {
            ListTextNextToken(token, text);
            ADD_FAILURE() << text;
        } catch (const CE2Exception& e) {
            EXPECT_EQ(e.Code(), 2);
        }
    }
}

TEST(DimsText, Forms) {
    struct Case { const char* dim0; const char* dim1; const char* text; } cases[] = {
        {"5", "1", "5"}, {"3", "4", "3,4"}, {"1", "4", ",4"}, {"1", "1", ""}, {"7", "", "7"},
    };
    for (const auto& c : cases) {
        std::string out = "junk";
        DimsText(c.dim1, "1", out, c.dim0);
        EXPECT_EQ(out, c.text) << c.dim0 << "," << c.dim1;
    }
}

TEST(Clip, Bounds) {
    EXPECT_EQ(Clip(5, 1, 10), 5);
    EXPECT_EQ(Clip(-3, 1, 10), 1);
    EXPECT_EQ(Clip(30, 1, 10), 10);
    EXPECT_EQ(Clip(5, 10, 1), 10);  // crossed bounds: the low bound wins
}

TEST(FileElements, WriteThenRead) {
    RMemFile file;
    CFileWriteElement(file, "Calc size='3' value='1'", "");
    CFileWriteElement(file, "Name", "SLOPE_STEEP");
    CFileWriteElement(file, "", "ignored");
    EXPECT_EQ(file.GetString(), "<Calc size='3' value='1'></Calc><Name>SLOPE_STEEP</Name>");
    file.SeekToBegin();
    EXPECT_EQ(CFileReadTag(file), "Calc size='3' value='1'");
    EXPECT_EQ(CFileReadElement(file), "");
    EXPECT_EQ(CFileReadTag(file), "Name");
    EXPECT_EQ(CFileReadElement(file), "SLOPE_STEEP");
    EXPECT_EQ(CFileReadTag(file), "");  // end of file
}

TEST(FileElements, MissingEndTagThrows) {
    RMemFile file("<Data>  1 2 3  ");
    EXPECT_EQ(CFileReadTag(file), "Data");
    try {
        CFileReadElement(file);
        ADD_FAILURE();
    } catch (const CE2Exception& e) {
        EXPECT_EQ(e.Code(), 3);
    }
    RMemFile open("<Data");
    EXPECT_THROW(CFileReadTag(open), CE2Exception);
}

TEST(XmlTagExtract, Cases) {
    EXPECT_EQ(XmlTagExtract("<a><Text>hi</Text></a>", "Text"), "hi");
    EXPECT_EQ(XmlTagExtract("<Text>to the end", "Text"), "to the end");
    EXPECT_EQ(XmlTagExtract("<Other>x</Other>", "Text"), "");
    EXPECT_EQ(XmlTagExtract("", "Text"), "");
    EXPECT_EQ(XmlTagExtract("<Text>x</Text>", ""), "");
}

TEST(ExceptionText, CutAt512) {
    EXPECT_EQ(ExceptionText(CException(std::string(600, 'x'))).size(), 512u);
    EXPECT_EQ(ExceptionText(CException("short")), "short");
}

TEST(XmlStringGetAttributeValue, Results) {
    const char* xml = "<Obj Type=\"SOIL\" Name=\"a &amp; b\"/>";
    char buffer[16] = "untouched";
    int length = sizeof buffer;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, &length), 1);
    EXPECT_STREQ(buffer, "a & b");
    EXPECT_EQ(length, 5);

    char exact[5] = "xxxx";
    length = 5;  // exactly the decoded length: does not fit
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", exact, &length), 0);
    EXPECT_STREQ(exact, "xxxx");
    EXPECT_EQ(length, 5);

    length = sizeof buffer;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Missing", buffer, &length), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(length, 0);

    length = 0;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, &length), 0);
    EXPECT_EQ(XmlStringGetAttributeValue(nullptr, "Name", buffer, &length), 0);
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, nullptr), 0);

    EXPECT_EQ(XmlStringGetAttribute(xml, "Type"), "SOIL");
    EXPECT_EQ(XmlStringGetAttribute("<a Type=\"open", "Type"), "open");  // to the end
    EXPECT_EQ(XmlStringGetAttribute(xml, "Nope"), "");
}
