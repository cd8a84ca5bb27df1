// The irrigation seasons of a management from its application depths, rates and monthly
// amounts, chosen and typed through the edit road and run by the engine.
#include "science/management/man_irrig_seasons.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;
using Pairs = std::vector<std::pair<int, int>>;

// Checks how the chosen kind of irrigation turns into season start and end dates on a management
// with one tillage row and a duration of two years. Months and Dated both switch the choice
// through Choose before they fill its table, and Seasons then runs the engine and pairs the start
// and end columns row by row. Messages raised on the way collect in the shared
// MessageCapture::asked list, which shows whether rows were skipped.
struct IrrigSeasons : testenv::ManagementTest {
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        ASSERT_TRUE(catalog.Operation("operations\\plow", {"OP_PROCESS_DISTURB_SURF"}));
        ManagementCore::Rows(management, {1}, {"operations\\plow"}, {""});
        catalog.Set(management, "DURATION_IN_MAN", 2, "U_YEARS");
    }
    // The engine runs before GetObj so that the pointer yields the sub-object of the kind just
    // typed. The check is an EXPECT because googletest's fatal ASSERT works only in functions that
    // return void.
    CSubObj* Choose(const char* kind) {
        CAttr* pointer = ManagementCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR");
        EXPECT_GE(AttrSetStr(pointer, kind, 0, 0, ""), 0) << kind;
        catalog.Run();
        return pointer->GetObj(0);
    }
    /// The month rows of the by-month choice as a stored table holds them: its rows and labels
    /// held as they are (the management's timeline would label them afresh), the amounts
    /// typed through the edit road.
    void Months(const std::vector<std::pair<std::string, double>>& rows) {
        CSubObj* months = Choose("MAN_IRRIG_BY_MONTH_SUB_OBJ");
        ASSERT_NE(months, nullptr);
        CAttr* tableRows = ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_TABLE_ROWS");
        CAttr* labels = ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_YR_MONTH_STR");
        // With their calculation functions cleared, the run does not recompute these two columns,
        // so even a label such as 13/1 stays as stored and reaches the season calculation.
        for (CAttr* held : {tableRows, labels}) {
            held->SetCalcFn("");
            held->SetCustom(true);
        }
        tableRows->SetDimSize(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i);
            EXPECT_GE(labels->StoreStr(rows[i].first.c_str(), row), 0);
            EXPECT_GE(AttrSetStr(ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_AMT"),
                                 std::to_string(rows[i].second).c_str(), row, 0, "U_INCH"), 0);
        }
        AnnounceChange(labels);
    }
    /// A dated table of the depth or rate choice.
    void Dated(const char* kind, const char* dateName, const char* valueName, const char* unit,
               const std::vector<std::pair<int, double>>& rows) {
        CSubObj* table = Choose(kind);
        ASSERT_NE(table, nullptr);
        CAttr* dates = ManagementCore::Param(table, dateName);
        dates->SetDimSize(static_cast<int>(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            CAttr::SetIntAt(dates, rows[i].first, static_cast<int>(i), 0);
        }
        dates->SetCustom(true);
        AnnounceChange(dates);
        catalog.Run();
        // The values typed as a user types them, once the rows stand.
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_GE(AttrSetStr(ManagementCore::Param(table, valueName), std::to_string(rows[i].second).c_str(),
                                 static_cast<int>(i), 0, unit), 0);
    }
    // The start column's size sets the number of pairs. A management without a season still gives
    // one pair, {0, 0}, and not an empty list.
    Pairs Seasons() {
        CAttr* ends = ManagementCore::Param(management, "MAN_IRRIG_END_DATE");
        catalog.Run();
        CAttr* starts = ManagementCore::Param(management, "MAN_IRRIG_START_DATE");
        Pairs seasons;
        for (int i = 0, n = starts->Dims().GetSize(0); i < n; ++i)
            seasons.emplace_back(starts->GetIntAt(i, 0), ends->GetIntAt(i, 0));
        return seasons;
    }
};

TEST_F(IrrigSeasons, MonthRowsGiveSeasonsFromTheFirstDayOfTheMonthToTheLastOfTheMonthBefore) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> rows;
        Pairs seasons;
    };
    // Year n begins after n * 365 days, and a label reads month/year. So 6/1 starts a season on
    // 365 + 152, the first of June, and the amount of 0 at 9/1 ends it on 365 + 243, the last of
    // August.
    const int y1 = 365, y10 = 10 * 365;
    const Case cases[] = {
        {"June to August of year 1", {{"6/1", 2}, {"7/1", 2}, {"8/1", 2}, {"9/1", 0}}, {{y1 + 152, y1 + 243}}},
        {"a season still open is dropped", {{"6/1", 2}, {"7/1", 2}, {"8/1", 2}}, {{0, 0}}},
        {"month 10 of year 10", {{"10/10", 1}, {"11/10", 0}}, {{y10 + 274, y10 + 304}}},
        {"January counts no days before it", {{"1/1", 1}, {"2/1", 0}}, {{y1 + 1, y1 + 31}}},
        {"two seasons", {{"3/1", 1}, {"4/1", 0}, {"7/1", 1}, {"8/1", 0}}, {{y1 + 60, y1 + 90}, {y1 + 182, y1 + 212}}},
    };
    // The cases share one management, so each must fully replace the last: the open season has to
    // give {0, 0} although the case before it left real dates.
    for (const Case& c : cases) {
        Months(c.rows);
        EXPECT_EQ(Seasons(), c.seasons) << c.what;
        EXPECT_TRUE(MessageCapture::asked.empty()) << c.what;
    }
}

TEST_F(IrrigSeasons, RowsWithoutAMonthOfAYearAreSkippedWithOneMessagePerRun) {
    // The three bad labels carry an amount of 0, which would end the June season if it counted.
    // The season runs on to 9/1, the first valid row with 0.
    Months({{"6/1", 2}, {"13/1", 0}, {"NaN/1", 0}, {"5/NaN", 0}, {"9/1", 0}});
    EXPECT_EQ(Seasons(), (Pairs{{365 + 152, 365 + 243}})) << "the skipped rows neither end nor start a season";
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_EQ(MessageCapture::asked[0].text, "MB_IRRIG_MONTH_ROW_SKIPPED");
    EXPECT_EQ(MessageCapture::asked[0].arg1, "13/1");

    // Each run reports the three rows in one message that names the first.
    CSubObj* months = ManagementCore::Param(management, "MAN_IRRIG_SUB_OBJ_PTR")->GetObj(0);
    // Emptied so that the messages checked below come from the edit and its rerun. The new amount
    // is still above 0, so the dates stay.
    MessageCapture::asked.clear();
    EXPECT_EQ(AttrSetStr(ManagementCore::Param(months, "MAN_IRRIG_BY_MONTH_AMT"), "3", 0, 0, "U_INCH"), 1);
    EXPECT_EQ(Seasons(), (Pairs{{365 + 152, 365 + 243}}));
    ASSERT_FALSE(MessageCapture::asked.empty());
    EXPECT_LT(MessageCapture::asked.size(), 3u) << "not one message per row";
    for (const MessageCapture::Asked& asked : MessageCapture::asked) {
        EXPECT_EQ(asked.text, "MB_IRRIG_MONTH_ROW_SKIPPED");
        EXPECT_EQ(asked.arg1, "13/1");
    }
}

TEST_F(IrrigSeasons, RatesEndOnTheLastDayWithARateAndDepthsOnTheFirstWithout) {
    // One table serves both kinds, and only the end differs: the rate of 0 at 161 leaves 160 as
    // the last day, while the depth of 0 makes 161 itself the end.
    const std::vector<std::pair<int, double>> table = {{99, 0}, {100, 1}, {160, 1}, {161, 0}};
    Dated("MAN_IRRIG_APPL_RATE_SUB_OBJ", "MAN_IRRIG_BY_APPL_RATE_DATE", "MAN_IRRIG_BY_APPL_RATE_RATE", "U_IN_P_DAY", table);
    EXPECT_EQ(Seasons(), (Pairs{{100, 160}}));
    Dated("MAN_IRRIG_APPL_DEPTH_SUB_OBJ", "MAN_IRRIG_BY_APPL_DEPTH_DATE", "MAN_IRRIG_BY_APPL_DEPTH_DEPTH", "U_INCH", table);
    EXPECT_EQ(Seasons(), (Pairs{{100, 161}}));
}

TEST_F(IrrigSeasons, NoIrrigationGivesOneRowOfNoDates) {
    // A real season is made first, so the {0, 0} afterwards shows that choosing no irrigation
    // clears the old dates.
    Months({{"6/1", 2}, {"9/1", 0}});
    ASSERT_EQ(Seasons().size(), 1u);
    Choose("MAN_IRRIG_NONE_SUB_OBJ");
    EXPECT_EQ(Seasons(), (Pairs{{0, 0}}));
}

}  // namespace
