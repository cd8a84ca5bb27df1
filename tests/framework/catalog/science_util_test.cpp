// Number texts, list tokens, dimension texts, elements on files, XML texts, the key text
// of combination objects, math-error reports, ancestry of attributes and file lists.
#include "framework/catalog/science_util.h"

#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/util/exceptions.h"
#include "framework/util/mem_file.h"
#include "tests/framework/core/engine_fixture.h"
#include "tests/support/test_env.h"

TEST(FloatToText, Examples) {
    // A positive digits counts significant digits, so 12345 at 3 becomes "12300"; a negative one
    // counts decimals, so 3.14159 at -2 becomes "3.14". Zero gives "0" under both signs, and the
    // two large negative values give the empty text.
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
    // 1e300 has no exact binary form, so a text in fixed notation can carry nonzero digits further
    // on; the check stops after the first four characters.
    EXPECT_EQ(std::string(FloatToText(0, 3, 1e300)).substr(0, 4), "1000");  // rounded to 3 digits
}

TEST(FloatToText, ScratchIsPerCall) {
    // The pointer is kept without copying on purpose. A caller that needs two results at once must
    // copy the first into a std::string before calling again.
    const char* first = FloatToText(0, -1, 1.0);
    EXPECT_STREQ(first, "1.0");
    FloatToText(0, -1, 2.0);
    EXPECT_STREQ(first, "2.0");  // the same scratch text, overwritten by the next call
}

TEST(ListTextNextToken, Tokens) {
    // An apostrophe inside a quoted token is plain text unless a blank and another quoted token,
    // or the end of the text, follows it. In "'it's' 'x'" the one before s is kept and the one
    // before the blank closes the token.
    struct Case { std::string text; std::vector<std::string> tokens; } cases[] = {
        {"1 2 3", {"1", "2", "3"}},
        {"  a\tb\r\nc  ", {"a", "b", "c"}},
        {"'A B' 'C'", {"A B", "C"}},
        {"'it's' 'x'", {"it's", "x"}},
        {"'a'\n'b'", {"a", "b"}},
        {"''", {""}},
        {"", {}},
    };
    // Each case is copied, because ListTextNextToken takes the token it returns off the front of
    // the text.
    for (auto c : cases) {
        std::vector<std::string> got;
        std::string token;
        // The loop ends once nothing but blanks is left, so trailing blanks add no empty token and
        // the empty text makes no call. The text '' still enters the loop, because its quotes are
        // not blanks, and yields one empty token.
        while (c.text.find_first_not_of(" \t\r\n") != std::string::npos) {
            ListTextNextToken(token, c.text);
            got.push_back(token);
        }
        EXPECT_EQ(got, c.tokens) << c.text;
    }
}

TEST(ListTextNextToken, UnclosedQuoteThrows) {
    // In "'it's' x" the apostrophe after s is followed by a blank and then by an unquoted x, so it
    // does not count as the closing one and the token stays open.
    for (std::string text : {"'it's' x", "'abc"}) {
        std::string token;
        // A try block is used instead of EXPECT_THROW because the code inside the exception has to
        // be checked too.
        try {
            ListTextNextToken(token, text);
            ADD_FAILURE() << text;
        } catch (const CE2Exception& e) {
            EXPECT_EQ(e.Code(), 2);
        }
    }
}

TEST(DimsText, Forms) {
    // A dimension of 1 is left out of the text, but the comma stays when the second one is
    // written: 1 and 4 give ",4", while 1 and 1 give nothing.
    struct Case { const char* dim0; const char* dim1; const char* text; } cases[] = {
        {"5", "1", "5"}, {"3", "4", "3,4"}, {"1", "4", ",4"}, {"1", "1", ""}, {"7", "", "7"},
    };
    for (const auto& c : cases) {
        std::string out = "junk";
        // The second dimension is passed first and the first one last, the reverse of the table's
        // order. The preset "junk" shows that out is replaced and not appended to.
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
    // The attributes travel inside the tag argument. The end tag takes just the name before the
    // first blank, hence </Calc>.
    CFileWriteElement(file, "Calc size='3' value='1'", "");
    CFileWriteElement(file, "Name", "SLOPE_STEEP");
    // An empty tag writes nothing, and its text is dropped with it.
    CFileWriteElement(file, "", "ignored");
    EXPECT_EQ(file.GetString(), "<Calc size='3' value='1'></Calc><Name>SLOPE_STEEP</Name>");
    // Writing leaves the position at the end, where CFileReadTag would return the empty text at
    // once.
    file.SeekToBegin();
    EXPECT_EQ(CFileReadTag(file), "Calc size='3' value='1'");
    // Reading the element also consumes its end tag, so the next CFileReadTag finds Name and not
    // /Calc. Tag and element reads must therefore alternate.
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
    // A file that ends inside a tag is an error, unlike one that ends before a tag starts, which
    // gives the empty text.
    RMemFile open("<Data");
    EXPECT_THROW(CFileReadTag(open), CE2Exception);
}

TEST(XmlTagExtract, Cases) {
    EXPECT_EQ(XmlTagExtract("<a><Text>hi</Text></a>", "Text"), "hi");
    // A missing end tag is accepted here and the rest of the text is returned, whereas
    // CFileReadElement throws for it.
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
    // The length goes in as the size of the buffer and comes back as the length of the value
    // without its terminator. It must be set again before each call.
    int length = sizeof buffer;
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", buffer, &length), 1);
    EXPECT_STREQ(buffer, "a & b");
    // The value is decoded before it is measured: "a &amp; b" takes 9 characters in the XML and 5
    // as "a & b".
    EXPECT_EQ(length, 5);

    // The five characters need a sixth byte for the terminator, so the call returns 0 and leaves
    // the buffer as it was.
    char exact[5] = "xxxx";
    length = 5;  // exactly the decoded length: does not fit
    EXPECT_EQ(XmlStringGetAttributeValue(xml, "Name", exact, &length), 0);
    EXPECT_STREQ(exact, "xxxx");
    EXPECT_EQ(length, 5);

    length = sizeof buffer;
    // A missing attribute counts as success with an empty value, so the result 1 does not prove
    // that the attribute exists.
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

namespace {

// The key text renames some of these: CELL_INITIAL_SOIL_PTR, for one, appears in it as
// COMBO_CURRENT_SOIL_PTR.
const char* const kCellParams[] = {
    "CELL_NAME",          "CELL_CHANNEL_TYPE",      "CELL_CLIMATE_PTR",         "CELL_INITIAL_SOIL_PTR",
    "CELL_INITIAL_CHANNEL_STEEP", "CELL_INITIAL_ROCK_COVER", "CELL_INITIAL_ROW_GRADE", "CELL_COMBO_INIT_STEEP",
    "CELL_INITIAL_TRAP_EFFICIENCY", "CELL_INITIAL_WIDTH", "CELL_COMBO_LENGTH",  "CELL_MAN_INSTANCE_FILE_PTR",
    "CELL_MAN_SET_INDEX", "CELL_MAN_SET_PTR",       "CELL_SCI_WIND_EROSION",    "CELL_SIM_CNTRL_PTR",
    "CELL_COMBO_TYPE",    "CELL_WELL_DRAINED",
};

CSubObj* g_cell = nullptr;
std::string g_keyText;
// A registered function is a plain function pointer and cannot capture, so the cell comes in and
// the text goes out through the two globals.
int FnKeyText(CAttr*, CSubObj*) {
    g_keyText = ComboKeyText(g_cell, 1);
    return 1;
}

struct ComboKeyFixture : enginetest::EngineFixture {
    CSubObj* cell = nullptr;
    std::map<std::string, CAttr*> params;
    void SetUp() override {
        EngineFixture::SetUp();
        cell = NewObject("CELL");
        for (const char* name : kCellParams) params[name] = Param(cell, name, "", "");
        // The quotes here, and the backslash and the dot in the soil name below, are characters
        // that the key text has to encode.
        params["CELL_NAME"]->StoreStr("north \"A\"", 0);
        params["CELL_INITIAL_SOIL_PTR"]->StoreStr("soils\\silt.loam", 0);
        params["CELL_COMBO_LENGTH"]->StoreStr("120", 0);
    }
};

TEST_F(ComboKeyFixture, EighteenItemsInKeyOrderWithTheDefaultType) {
    std::string text = ComboKeyText(cell, 0);
    // Calling rfind with position 0 tests for a prefix, so the name and channel type must open the
    // text.
    EXPECT_EQ(text.rfind("combos\\COMBO_CELL_NAME=\"north &#x22;A&#x22;\",COMBO_CHANNEL_TYPE=\"\",", 0), 0u) << text;
    EXPECT_NE(text.find(",COMBO_CURRENT_SOIL_PTR=\"soils&#x5C;silt&#x2E;loam\","), std::string::npos) << text;
    EXPECT_NE(text.find(",COMBO_LENGTH=\"120\","), std::string::npos) << text;
    // No type was stored, so the key text supplies COMBO_TYPE_HILLSLOPE; the type stored further
    // down replaces it.
    EXPECT_NE(text.find(",COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\",COMBO_WELL_DRAINED=\"\""), std::string::npos) << text;
    // Quotes within values are encoded, so the sequence =" occurs once for each item and counts
    // them.
    EXPECT_EQ(testenv::CountOf(text, "=\""), 18u);
    // The string carries the item's name into the call and its value out of it.
    std::string value = "COMBO_LENGTH";
    ComboNameGetValue(text.c_str(), value);
    EXPECT_EQ(value, "120");
    params["CELL_COMBO_TYPE"]->StoreStr("COMBO_TYPE_CHANNEL", 0);
    EXPECT_NE(ComboKeyText(cell, 0).find("COMBO_TYPE=\"COMBO_TYPE_CHANNEL\""), std::string::npos);
    EXPECT_EQ(ComboKeyText(nullptr, 1), "");
}

TEST_F(ComboKeyFixture, RecordedReadsLeaveTheTypeOut) {
    Register("FN_KEY_TEXT", FnKeyText);
    g_cell = cell;
    CAttr* out = Param(cell, "CELL_KEY_OUT", "FN_KEY_TEXT");
    ASSERT_EQ(out->GetFn()->Calc(nullptr, 0), 1);
    EXPECT_EQ(g_keyText, ComboKeyText(cell, 0));
    CFn* fn = out->GetFn();
    // The type still adds its item to the text, as the comparison above shows, but its read is not
    // recorded: 18 items leave 17 inputs.
    EXPECT_EQ(fn->Inputs().GetCount(), 17);
    EXPECT_FALSE(fn->Inputs().Has(params["CELL_COMBO_TYPE"]));
    EXPECT_TRUE(fn->Inputs().Has(params["CELL_NAME"]));
}

TEST_F(ComboKeyFixture, MathErrorsGoToTheErrorsLog) {
    MathErrorRecord record{3, "exp", 710.0, 0.0, 1.5};
    EXPECT_EQ(MatherrLog(&record), 0);
    MathErrorRecord unknown{9, "log", -1.0, 2.25, 0.0};
    EXPECT_EQ(MatherrLog(&unknown), 0);
    EXPECT_EQ(MatherrLog(nullptr), 0);
    std::string log = texts.ReadSessionFile("errors.log");
    EXPECT_NE(log.find("Matherr: type=3 typestr=_OVERFLOW fnname=exp arg1=710.000000 arg2=0.000000 retval=1.500000\n"),
              std::string::npos)
        << log;
    // Both records are found in the one log, so the second call appended to it. A type without a
    // known name is still logged, as (unknown).
    EXPECT_NE(log.find("Matherr: type=9 typestr=(unknown) fnname=log arg1=-1.000000 arg2=2.250000 retval=0.000000\n"),
              std::string::npos)
        << log;
}

TEST_F(ComboKeyFixture, AttributesWithinTheirOwners) {
    CSubObj* seg = NewObject("SEG", cell);
    CAttr* segParam = Param(seg, "SEG_X");
    CSubObj* other = NewObject("CELL");
    EXPECT_TRUE(AttrIsWithin(segParam, seg));
    EXPECT_TRUE(AttrIsWithin(segParam, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, other));
    // Ancestry runs upwards only: the segment lies within the cell, but the cell's own attribute
    // does not lie within the segment.
    EXPECT_FALSE(AttrIsWithin(params["CELL_NAME"], seg));
    EXPECT_FALSE(AttrIsWithin(nullptr, cell));
    EXPECT_FALSE(AttrIsWithin(segParam, nullptr));
}

TEST(DiskFileList, NamesPathsAndExtensions) {
    std::string folder = testenv::MakeDir("file_list");
    testenv::WriteFile("file_list/a.txt", "a");
    testenv::WriteFile("file_list/b.txt", "b");
    testenv::WriteFile("file_list/c.dat", "c");
    CStringArray files;
    // Without DFL_EMPTY_FIRST the names found are appended, so this entry must survive as the
    // first of three.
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
    // The list is emptied even when no file matches, so the entry of the call before does not
    // linger.
    DiskFileList(DFL_EMPTY_FIRST, files, (folder + "/*.none").c_str());
    EXPECT_TRUE(files.IsEmpty());
}

}  // namespace
