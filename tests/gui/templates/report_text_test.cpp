// The text and UTF-8 report writers: keys on their lines, tables, line ends, the template
// walk's keys and blocks, the UTF-8 test and its question, on templates written to disk and
// read back through Open.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/core/file_sys.h"
#include "framework/util/disk_file.h"
#include "gui/templates/report_text.h"
#include "platform/message_box/message_box.h"
#include "tests/gui/templates/report_fixture.h"

namespace {

using reporttest::ReportCore;

// The tests go through Report, which writes the template to disk, opens it for the profile and
// returns the output text or a marker that tells which step failed.
class ReportText : public ReportCore {
protected:
    /// The output of a writer over a template for the profile; "<refused>" when Open fails,
    /// "<stopped>" when Write does.
    std::string Report(const std::string& bytes, CReportToText& writer, const char* name = "t.pro.txt") {
        const std::string path = Template(name, bytes);
        // The profile is made on first use and then kept, so a test may change it, or put another
        // object in its place, before it calls Report. Setting it back to null makes the next call
        // start with a new one.
        if (!profile) profile = Profile();
        // Init must come before Open, and a failure of either gives the same marker; a question
        // answered No during the walk shows up as "<stopped>" instead.
        if (!writer.Init() || !writer.Open(profile, path)) return "<refused>";
        if (!writer.Write()) return "<stopped>";
        return writer.OutputText();
    }
    // For tests that need only the text; those that save the report or need the UTF-8 writer pass
    // their own.
    std::string Report(const std::string& bytes) {
        CReportToText writer;
        return Report(bytes, writer);
    }
    // Null means that the next Report call creates a profile. The tests also put a layer here to
    // report on a sub-object.
    CSubObj* profile = nullptr;
};

TEST_F(ReportText, KeysOnTheirLines) {
    struct Case {
        const char* name;
        std::string templ;
        std::string expected;
    } cases[] = {
        {"two keys on one line", "a ##RPT_NAME:TEXT## b ##Title:STR_X## c\n", "a plain b Ex text c\n"},
        {"blanks inside a key are ignored", "## Title:STR_X ##|##Title:STR_X##\n", "Ex text|Ex text\n"},
        {"a replacement holding ## is not searched", "##RPT_NAME:TEXT## ##Title:STR_HASH##\n", "plain ##Title:STR_X## tail\n"},
        {"no final line break is kept", "x ##RPT_NAME:TEXT##", "x plain"},
        {"a key without its closing ## runs to the end of the line", "x ##RPT_NAME:TEXT..\nnext\n", "x plain\nnext\n"},
        {"a plain key: title, value and unit", "##RPT_A##\n", "A title:   1.0 %\n"},
        {"a no-value parameter", "##RPT_NOVALUE##\n", "Unset:   -- %\n"},
        {"endings", "##RPT_A:NAME##|##RPT_A:TEXT##|##RPT_A:UNITS##|##RPT_A:VALUE##|##RPT_NAME:DATE##\n",
         "A title|1.0|%|1.00000000000000|N/A\n"},
        {"the object's own type key gives nothing", "[##SLOPE:TemplateObjectType##]\n", "[]\n"},
        {"Table: alone gives no columns", "a ##Table:## b\nc\n", "a [] b\nc\n"},
        {"an object name", "##ObjectName##|##:FILENAME##\n", "profiles\\North field|North field\n"},
    };
    for (const Case& c : cases) {
        // The title itself contains a key. The output must hold "##Title:STR_X##" as plain text,
        // which shows that the search goes on behind a replacement and not inside it.
        catalog.core.Titles().Session().Store("STR_HASH", "##Title:STR_X## tail");
        // A new profile for each case, so no case depends on what an earlier report did to the
        // object.
        profile = nullptr;
        EXPECT_EQ(Report(c.templ), c.expected) << c.name;
    }
}

TEST_F(ReportText, ObjectNameOfASubObjectIsItsViewTitle) {
    CSubObj* layer = testenv::CatalogCore::Attr(Profile(), "RPT_LAYER_PTR")->GetObj(0);
    ASSERT_NE(layer, nullptr);
    // The layer gets a title that differs from the view title, so the two results below cannot be
    // confused.
    layer->SetTitle("own title");
    profile = layer;
    viewTitle = "North field: layer 1";
    // The type key names RPT_LAYER because the report object is now the layer; the profile's key
    // would raise the wrong-object question.
    EXPECT_EQ(Report("##RPT_LAYER:TemplateObjectType####ObjectName##\n"), "North field: layer 1\n");
    // Without a view title the name falls back to the title of the object itself.
    viewTitle.clear();
    EXPECT_EQ(Report("##RPT_LAYER:TemplateObjectType####ObjectName##\n"), "own title\n") << "no view open";
}

TEST_F(ReportText, DatabaseNames) {
    profile = Profile();
    EXPECT_EQ(Report("##:DBName##|##:DBFullName##\n"), "memory|memory\n");
    // The database is closed between two reports on the same profile, so the change from "memory"
    // to "N/A" comes from the closing alone.
    ASSERT_TRUE(catalog.core.FileSys().DBClose());
    EXPECT_EQ(Report("##:DBName##|##:DBFullName##\n"), "N/A|N/A\n");
}

TEST_F(ReportText, ScienceDateHasNoLeadingZeros) {
    catalog.core.UpdateScienceVersion(20240107);
    // The version is read back and not assumed to be the number just passed in, so the expected
    // text follows what the core really holds.
    const int version = catalog.core.ScienceVersion();
    // The number is taken apart as year, month and day: 20240107 gives 20240107 / 100 % 100 = 1,
    // 20240107 % 100 = 7 and 20240107 / 10000 = 2024, so the text is "1/7/2024".
    const std::string expected = std::to_string(version / 100 % 100) + "/" + std::to_string(version % 100) + "/" +
                                 std::to_string(version / 10000) + "\n";
    EXPECT_EQ(Report("##:ScienceDate##\n"), expected);
    EXPECT_EQ(expected.find("/0"), std::string::npos) << expected;
}

TEST_F(ReportText, TablesOfColumns) {
    profile = Profile();
    CAttr* a = testenv::CatalogCore::Attr(profile, "RPT_A");
    // Changes the second of the three values of RPT_A, so the rows read 1.0, 40 and 1.0 and a row
    // out of order would be noticed.
    a->StoreStr("40", 1);
    struct Case {
        const char* name;
        std::string templ;
        std::string expected;
    } cases[] = {
        {"heading with unit and one row per value", "pre ##Table:RPT_A,RPT_B:ALL## post\n",
         "pre [[A title][B title, %]] post\n1.0\t2.0\n40\t2.0\n1.0\t2.0\n"},
        {"an unlisted second column", "##Table:RPT_A,RPT_UNKNOWN##\n", "[[A title][--]]\n1.0\t\n40\t\n1.0\t\n"},
        {"a missing first column", "x ##Table:RPT_UNKNOWN,RPT_A## y\n", "x -- y\n"},
    };
    // The first column sets the number of rows: RPT_B repeats its 2.0 on all three. An unknown
    // second column keeps its place with "--" in the heading and empty cells after the tab, while
    // an unknown first column reduces the whole table to "--".
    for (const Case& c : cases) EXPECT_EQ(Report(c.templ), c.expected) << c.name;
}

TEST_F(ReportText, TypeKeyOfAnotherType) {
    // For a soil template the profile's report asks; No stops it, Yes asks again at the key.
    const std::string templ = "a\n##SOIL:TemplateObjectType##b\n";
    answers = {IDNO};
    // The marker is "<stopped>" and not "<refused>", so the template does open and the No takes
    // effect in Write. Only one question is asked, as the walk never reaches the key.
    EXPECT_EQ(Report(templ), "<stopped>");
    EXPECT_EQ(Keys(), std::vector<std::string>{"ERR_PRINT_WRONG_OBJECT"});
    EXPECT_EQ(asked[0].arg1, "##SOIL:TemplateObjectType##");
    EXPECT_EQ(asked[0].arg2, "SLOPE");

    asked.clear();
    // One answer for the check of the template and one for the key itself. With both Yes the
    // report is written, and the key leaves nothing between "a" and "b".
    answers = {IDYES, IDYES};
    EXPECT_EQ(Report(templ), "a\nb\n");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ERR_PRINT_WRONG_OBJECT", "ERR_PRINT_WRONG_OBJECT"}));

    asked.clear();
    // The first Yes lets the walk begin; the No then comes at the key, after the line "a" has been
    // passed, and there is still no report.
    answers = {IDYES, IDNO};
    EXPECT_EQ(Report(templ), "<stopped>") << "No at the key stops the walk";
}

TEST_F(ReportText, UncheckedTemplateWarnsInEachCheckAndOnceInTheWalk) {
    // A personal profile (none active): the check warns each time; the walk's warning about a
    // type key read before the template's type is known comes once while the program runs.
    const std::string templ = "##Title:STR_X##\n";
    // The texts are not looked at; the two calls serve only to collect their messages for the
    // comparison below.
    Report(templ);
    Report(templ);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"WRN_PRINT_TEMPLATE_UNCHECKED", "WRN_PRINT_TEMPLATE_UNCHECKED"}));
}

TEST_F(ReportText, BlocksReadTheirObjectAndGiveTheReportObjectBack) {
    // The part after "|" reads RPT_NAME in the cases that reach it, and "plain" there proves that
    // the report object is the profile again once the block has ended.
    struct Case {
        const char* name;
        std::string templ;
        std::string expected;
        std::vector<std::string> messages;
    } cases[] = {
        {"a block reads the layer", "##SubobjectStart:RPT_LAYER_PTR##[##RPT_DEPTH:TEXT##]##SubobjectEnd##|##RPT_NAME:TEXT##\n",
         "[deep]|plain\n", {}},
        {"a dimensioned pointer keeps the object",
         "##SubobjectStart:RPT_LAYERS##[##RPT_NAME:TEXT##]##SubobjectEnd##|##RPT_NAME:TEXT##\n", "[plain]|plain\n",
         {"ERR_PRINT_DIMENSIONED_SUB_OBJ"}},
        {"a pointer at no object reads nothing",
         "##SubobjectStart:RPT_SOIL_PTR##[##RPT_SOIL_ONLY:TEXT##][##Table:RPT_SOIL_ONLY##]##SubobjectEnd##|##RPT_NAME:TEXT##\n",
         "[][]|plain\n", {}},
        {"a stray end keeps the report object", "##SubobjectEnd##|##RPT_NAME:TEXT##\n", "|plain\n", {}},
        {"a parameter of another type stops the walk", "##SubobjectStart:RPT_SOIL_ONLY##x\n", "<stopped>",
         {"ERR_PRINT_CANT_CREATE_IN_FATAL"}},
    };
    for (const Case& c : cases) {
        // The titles of the session are shared by the cases of this loop, so the entry is emptied
        // before each report.
        catalog.core.Titles().Session().Store("SLOPE:TemplateObjectType", "");
        asked.clear();
        profile = nullptr;
        // The type key keeps the unchecked-template warning out of the messages compared.
        EXPECT_EQ(Report("##SLOPE:TemplateObjectType##" + c.templ), c.expected) << c.name;
        // An empty list is checked as strictly as a full one: a pointer at no object and a stray
        // end must both pass without a message.
        EXPECT_EQ(Keys(), c.messages) << c.name;
    }
}

TEST_F(ReportText, ParametersThatCannotBeHad) {
    const std::string templ = "[##RPT_SOIL_ONLY##][##RPT_NOWHERE##]\n";
    // OK lets the walk go on after a message. The parameter of another type then gives nothing,
    // while the unlisted one leaves its own name in the text.
    answers = {IDOK};
    EXPECT_EQ(Report("##SLOPE:TemplateObjectType##" + templ), "[][RPT_NOWHERE]\n");
    EXPECT_EQ(Keys(), (std::vector<std::string>{"ERR_PRINT_ATTR_WRONG_OBJ", "ERR_PRINT_ATTR_UNLISTED"}));
    asked.clear();
    profile = nullptr;
    // Cancel ends the walk at a parameter it cannot have, so the same template that gave text
    // above now gives no report.
    answers = {IDCANCEL};
    EXPECT_EQ(Report("##SLOPE:TemplateObjectType##" + templ), "<stopped>");
}

TEST_F(ReportText, SavedReportKeepsLineEndsAndBytes) {
    // The byte order mark stands in a literal of its own because a hex escape takes all hex digits
    // that follow, and the letters of "caf" are hex digits.
    struct Case {
        const char* name;
        std::string templ;
        std::string saved;
    } cases[] = {
        {"CR LF lines come out as CR LF", "a ##RPT_NAME:TEXT##\r\nb\r\n", "a plain\r\nb\r\n"},
        {"LF lines come out as CR LF", "a\nb", "a\r\nb"},
        {"a byte order mark is kept", "\xEF\xBB\xBF" "caf\xC3\xA9 ##RPT_NAME:TEXT##\n", "\xEF\xBB\xBF" "caf\xC3\xA9 plain\r\n"},
    };
    for (const Case& c : cases) {
        CReportToUTF8 writer;
        profile = nullptr;
        // Only a refusal is ruled out here; the content is judged by the bytes of the saved file.
        ASSERT_NE(Report(c.templ, writer, "t.pro.utf8"), "<refused>") << c.name;
        const std::string out = testenv::MakeDir("report-save") + "/out.txt";
        // OutputText has plain LF line ends, so the CR LF of the file is made by Save. A last line
        // without a break stays without one: "a\nb" becomes "a\r\nb".
        ASSERT_TRUE(writer.Save(out)) << c.name;
        EXPECT_EQ(testenv::ReadFile(out), c.saved) << c.name;
    }
}

TEST_F(ReportText, TemplateThatIsNoUtf8Asks) {
    CReportToUTF8 refused;
    // The byte E9 announces a sequence of three bytes, but a line break follows it, so the text is
    // no UTF-8 and the question comes up.
    answers = {IDNO};
    EXPECT_EQ(Report("caf\xE9\n", refused, "latin.pro.utf8"), "<refused>");
    EXPECT_EQ(Keys(), std::vector<std::string>{"QST_PRINT_WRONG_DOT"});
    CReportToUTF8 taken;
    // With Yes the template is used as it is: the single byte E9 goes to the output unchanged and
    // is not converted.
    answers = {IDYES};
    profile = nullptr;
    EXPECT_EQ(Report("##SLOPE:TemplateObjectType##caf\xE9\n", taken, "latin.pro.utf8"), "caf\xE9\n");
    CReportToText text;
    // Emptied so that the last check covers the text writer alone, which must not ask at all.
    asked.clear();
    profile = nullptr;
    EXPECT_EQ(Report("##SLOPE:TemplateObjectType##caf\xE9\n", text), "caf\xE9\n") << "the text writer takes any bytes";
    EXPECT_TRUE(asked.empty());
}

TEST_F(ReportText, Utf8Test) {
    // The test looks at lead bytes and the count of following bytes, not at the value they encode.
    // A cut sequence, a lone following byte, FE and FF fail; the overlong C0 AF, the surrogate ED
    // A0 80 and the forms of five and six bytes pass.
    struct Case {
        const char* bytes;
        bool valid;
    } cases[] = {
        {"", true}, {"plain", true}, {"caf\xC3\xA9", true}, {"\xE2\x82\xAC", true}, {"\xF0\x9F\x98\x80", true},
        {"\xC3", false}, {"\xC3(", false}, {"\x80", false}, {"\xFE", false}, {"\xFF", false},
        {"\xE2\x82", false}, {"\xC0\xAF", true}, {"\xED\xA0\x80", true}, {"\xF8\x88\x80\x80\x80", true},
        {"\xFC\x84\x80\x80\x80\x80", true},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportTextIsUtf8(c.bytes), c.valid) << testenv::HexLower(c.bytes);
    // Null is not the same as empty text: the empty string in the table above is valid.
    EXPECT_FALSE(ReportTextIsUtf8(nullptr));
}

TEST_F(ReportText, FormatValueAndColumns) {
    CReportToText writer;
    // Null and "NaN" both print as nothing. In the third value the leading backslash and the
    // trailing blanks go, while the backslash inside the path stays.
    EXPECT_EQ(writer.FormatValue(nullptr), "");
    EXPECT_EQ(writer.FormatValue("NaN"), "");
    EXPECT_EQ(writer.FormatValue("\\soils\\x  "), "soils\\x");
    std::vector<std::string> columns;
    // Empty names between or after commas are skipped and not counted, and a suffix such as ":ALL"
    // stays with its column, so four parts give two columns.
    EXPECT_EQ(writer.GetTableColumns(columns, "Table:A,,B:ALL,"), 2);
    EXPECT_EQ(columns, (std::vector<std::string>{"A", "B:ALL"}));
    // The prefix must be exactly "Table:"; "Tables:A" is no table key and has no columns.
    EXPECT_EQ(writer.GetTableColumns(columns, "Tables:A"), 0);
    // One pair of label and pattern, each closed by a bar, so that pairs can be joined into the
    // list of the dialog. Without a type extension there is no pair.
    EXPECT_EQ(writer.TemplateFilter("pro"), "Text Report Templates (*.pro.txt)|*.pro.txt|");
    EXPECT_EQ(writer.TemplateFilter(""), "");
}

}  // namespace
