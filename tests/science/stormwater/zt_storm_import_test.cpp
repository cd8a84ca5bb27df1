// The measured storm records import of the fixture's KOLVA storm type: the file format (three
// storms of 5, 10 and 15 minutes, the first of two equal peaks, a skipped negative time giving
// a shorter storm stored without a gap, the last line read without a line feed), every refusal
// naming its line and changing nothing, the switch acting as a button through the edit road,
// and the cancelled choice.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/file_sys.h"
#include "science/common/day_columns.h"
#include "science/stormwater/zt_storm_import.h"
#include "tests/science/stormwater/stormwater_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::StormwaterCore;

CAttr* Param(CSubObj* object, const char* name) { return StormwaterCore::Param(object, name); }

// The first line holds each storm's interval, the second is a header, and each later line holds
// one time and intensity pair per storm. The pair with time -1 leaves the second storm 3 rows out
// of 4. The NaN still counts as a row of the third storm, whose peak stays 3.
constexpr const char* kThreeStorms =
    "5, 10, 15\n"
    "time,intensity,time,intensity,time,intensity\n"
    "0.0, 10, 0.0, 4, 0.0, 1\n"
    "0.1, 30, -1, 0, 0.2, 2\n"
    "0.2, 30, 0.2, 9, 0.4, 3\n"
    "0.3, 5, 0.4, 9, 0.6, NaN";  // no line feed after the last line

class ZtStormImport : public ::testing::Test {
protected:
    StormwaterCore catalog;
    CSubObj* kolva = nullptr;
    // The path the file dialog hands back; an empty one stands for a cancelled choice.
    std::string answer;
    int asked = 0;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        ASSERT_TRUE(catalog.imported);
        CSubObj* controls = catalog.Open("zt-rrat-controls\\fixture");
        ASSERT_NE(controls, nullptr);
        kolva = StormwaterCore::Sub(StormwaterCore::Sub(controls, "ZT_RRAT_STORM_OBJ_PTR"), "ZT_RRAT_STORM_TYPE_KOLVA_PTR");
        ASSERT_NE(kolva, nullptr);
        // The dialog is replaced by a function that reads answer at the time of the call, so a
        // test can change the choice between imports without setting the dialog again.
        catalog.core.FileSys().SetDialog([this](DbDialogRequest& request) -> std::string {
            // Other kinds of request get an empty answer and are not counted, so asked counts file
            // choices only.
            if (request.kind != DbDialogRequest::OPEN_DISK_FILE) return {};
            ++asked;
            EXPECT_EQ(request.filter, "STAR RIEM data file (*.csv)|*.csv||");
            EXPECT_EQ(request.title, "STR_TITLE_IMPORT_STAR_REALDATA");
            EXPECT_EQ(request.options, 14);
            return answer;
        });
    }
    std::vector<double> Values(const char* name, const char* unit) { return AttrSeries(Param(kolva, name), unit); }
};

TEST_F(ZtStormImport, ThreeStormsWithTheirPeaksAndAShorterStormWithoutAGap) {
    const KolvaParse parse = ZtParseKolvaStormText(kThreeStorms);
    ASSERT_TRUE(parse.ok) << parse.error << " line " << parse.line;
    const KolvaRecords& r = parse.records;
    EXPECT_EQ(r.intervals, (std::vector<double>{5, 10, 15}));
    EXPECT_EQ(r.lines, 4) << "the last line is read without a line feed after it";
    EXPECT_EQ(r.counts, (std::vector<double>{4, 3, 4}));
    EXPECT_EQ(r.peaks, (std::vector<double>{30, 9, 3}));
    EXPECT_EQ(r.peakLines, (std::vector<double>{1, 1, 2})) << "the first of two equal peaks";
    // Storm 1 skipped its second pair: its third pair is its row 1.
    EXPECT_EQ(r.times[1 * 4 + 1], 0.2);
    EXPECT_EQ(r.intensities[1 * 4 + 2], 9);
    EXPECT_EQ(r.times[1 * 4 + 3], 0) << "rows after the storm's own stay 0";
}

TEST_F(ZtStormImport, EveryRefusalNamesItsLine) {
    const struct {
        const char* text;
        const char* key;
        int line;
    } cases[] = {
        {"5, 10\n", "MB_ZT_KOLVA_NO_DATA", 0},
        {"5, 10\nheader\n0, 1, 0\n", "MB_ZT_KOLVA_ODD_FIELDS", 3},
        {"5, 10\nheader\n0, 1, 0, 2, 0, 3\n", "MB_ZT_KOLVA_TOO_MANY_PAIRS", 3},
        {"5, 10\nheader\n\n0, 1, 0, x\n", "MB_ZT_KOLVA_NOT_A_NUMBER", 4},
        {"5, 10\nheader\n0, 1, 0, 28,5\n", "MB_ZT_KOLVA_ODD_FIELDS", 3},
        {"10, 5\nheader\n0, 1, 0, 2\n", "MB_ZT_KOLVA_INTERVALS_NOT_RISING", 1},
        {"5, 5\nheader\n0, 1, 0, 2\n", "MB_ZT_KOLVA_INTERVALS_NOT_RISING", 1},
        {"five\nheader\n0, 1\n", "MB_ZT_KOLVA_NOT_A_NUMBER", 1},
    };
    for (const auto& c : cases) {
        const KolvaParse parse = ZtParseKolvaStormText(c.text);
        EXPECT_FALSE(parse.ok) << c.text;
        EXPECT_EQ(parse.error, c.key) << c.text;
        EXPECT_EQ(parse.line, c.line) << c.text;
    }
    // Builds the rising intervals 1, 2, ... up to one more than the limit, so the count is what is
    // wrong with them and not their order.
    std::string many = "1";
    for (int s = 2; s <= kKolvaMaxStorms + 1; ++s) many += "," + std::to_string(s);
    EXPECT_EQ(ZtParseKolvaStormText(many + "\nheader\n0,1\n").error, "MB_ZT_KOLVA_TOO_MANY_STORMS");
}

TEST_F(ZtStormImport, TheSwitchImportsTheChosenFileAndTurnsItselfOff) {
    // WriteFile's result is what the dialog will answer, so the edit below imports this very text.
    answer = testenv::WriteFile("kolva/three.csv", kThreeStorms);
    testenv::MessageCapture messages;
    CAttr* sw = Param(kolva, "KOLVA_REAL_DATA_IMPORT");
    ASSERT_EQ(CAttr::SetStrAt(sw, "Yes", 0, 0, 0, ""), 1) << "the edit road";
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(sw->GetInt(0, 0), 0) << "a button";
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_STORM_DATA_INTERVAL", "U_MINUTES"), (std::vector<double>{5, 10, 15}));
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_NUM_LINES_THIS_STORM", "U_NONE"), (std::vector<double>{4, 3, 4}));
    // The row numbers run to the longest storm's 4 rows, although the second storm fills only 3 of
    // them.
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_INTERVAL_NUM", "U_NONE"), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_MAX_INTENSITY_THIS_STORM", "U_RATE_MM_P_HR"), (std::vector<double>{30, 9, 3}));
    // 3 storms times 4 rows: the shorter storm's unused row is stored too.
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_INTERVAL_INTENSITY", "U_RATE_MM_P_HR").size(), 12u);
    EXPECT_TRUE(Param(kolva, "ZT_RRAT_STORM_KOLVA_INTERVAL_CUM_TIME")->IsCustom());
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"STR_TITLE_IMPORT_STAR_REALDATA_DONE"});

    // A refused file changes nothing and says why; a cancelled choice says nothing.
    answer = testenv::WriteFile("kolva/odd.csv", "5, 10\nheader\n0, 1, 2\n");
    // A new capture begins with an empty list, so the keys below come from this import alone and
    // not from the successful one above.
    testenv::MessageCapture refused;
    CAttr::SetStrAt(sw, "Yes", 0, 0, 0, "");
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_ZT_KOLVA_ODD_FIELDS"});
    // The counts are still those of the first file, which shows that the refusal came before
    // anything was stored.
    EXPECT_EQ(Values("ZT_RRAT_STORM_KOLVA_NUM_LINES_THIS_STORM", "U_NONE"), (std::vector<double>{4, 3, 4}));
    answer.clear();
    testenv::MessageCapture cancelled;
    CAttr::SetStrAt(sw, "Yes", 0, 0, 0, "");
    EXPECT_TRUE(testenv::MessageCapture::Keys().empty());
    EXPECT_EQ(sw->GetInt(0, 0), 0);
    // A path that is not empty counts as a choice, so the import must report the file it cannot
    // open instead of staying silent as after a cancel.
    answer = catalog.core.GetPath("") + std::string("/no such file.csv");
    testenv::MessageCapture missing;
    CAttr::SetStrAt(sw, "Yes", 0, 0, 0, "");
    EXPECT_EQ(testenv::MessageCapture::Keys(), std::vector<std::string>{"MB_ZT_KOLVA_FILE_NOT_OPENED"});
}

}  // namespace
