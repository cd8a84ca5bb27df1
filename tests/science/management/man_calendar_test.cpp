// The calendar of a slope's monthly and yearly results and its monthly sums, run by the engine
// on the built-in catalog over simulation days set as inputs, with python's calendar as the
// outside measure of the month lengths.
#include "science/management/man_calendar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "science/common/outputs.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/slope/slope_layers_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::SlopeLayersCore;

// Feeds a slope's simulation days in as inputs, runs the engine and reads back the month and year
// rows, their start offsets and the monthly sums. The catalog is built without two simulation
// duration functions. In the fixture, Days replaces the slope's day list, the test runs the
// catalog, and Rows, Starts and Text then read the results by attribute name, so a read reflects
// new days only after a run. The last test builds its own slope and compares the month starts with
// those python prints.
std::string CalendarCatalog() { return testenv::CatalogWithoutFns({"FN_SIMULATION_DURATION", "FN_SIMULATION_DURATION_2"}); }

struct Calendar : ::testing::Test {
    SlopeLayersCore catalog{CalendarCatalog()};
    CFileObj* slope = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Slope("hill", std::vector<std::string>{});
        ASSERT_NE(slope, nullptr);
    }
    /// count simulation days from the model date first on.
    void Days(int first, int count) {
        // Clearing the calculation function and marking the value custom turns the day list into
        // an input, so a run works from these days instead of deriving its own.
        CAttr* days = SlopeLayersCore::Param(slope, "DAY_IN_SIM");
        days->SetCalcFn("");
        days->SetCustom(true);
        // The list is sized to at least one row; for a count of 0 the next line removes that row
        // again, which leaves an empty list.
        days->SetDimSize(count > 0 ? count : 1);
        if (count < 1) days->Remove(0, 0);
        for (int j = 0; j < count; ++j) CAttr::SetIntAt(days, first + j, j, 0);
        // Announced once, after the last day is written, so whatever depends on the list follows
        // the complete list.
        AnnounceChange(days);
    }
    int Rows(const char* name) { return SlopeLayersCore::Param(slope, name)->Dims().GetSize(0); }
    // The starts are offsets into the day list, 0 for the first simulated day, and not model
    // dates.
    std::vector<int> Starts(const char* name) {
        std::vector<int> starts;
        CAttr* attr = SlopeLayersCore::Param(slope, name);
        for (int i = 0, n = attr->Dims().GetSize(0); i < n; ++i)
            starts.push_back(static_cast<int>(attr->GetFloat(i, 0, kVariantInterval, nullptr)));
        return starts;
    }
    std::string Text(const char* name, int i) { return SlopeLayersCore::Param(slope, name)->GetStr(i); }
    // Both ends are model dates and both are included: Range(1, 31) is the whole of January of
    // year 1.
    static std::string Range(int first, int last) {
        const std::string from = DateIntToStr(first, "U_MMDDYY");
        return from + " -- " + DateIntToStr(last, "U_MMDDYY");
    }
};

TEST_F(Calendar, TwoYearsFromTheFirstOfJanuaryGiveTwentyFourMonthsAndTwoYears) {
    Days(1, 730);
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_MONTH_STARTS");
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_YEAR_STARTS");
    catalog.Run();
    ASSERT_EQ(Rows("MONTHLY_DATES"), 24);
    const std::vector<int> starts = Starts("SIM_DAY_COUNT_MONTH_STARTS");
    // Running sums of the month lengths of a 365-day year; the second year adds 365, so month 14,
    // a March, starts at 59 + 365 = 424.
    const std::vector<int> firstYear = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    for (int m = 0; m < 24; ++m) EXPECT_EQ(starts[m], firstYear[m % 12] + 365 * (m / 12)) << "month " << m;
    EXPECT_EQ(Text("MONTHLY_DATES", 0), Range(1, 31));
    // December of year 2 runs from day 1 + 334 + 365 = 700 to day 730, which is 31 days.
    EXPECT_EQ(Text("MONTHLY_DATES", 23), Range(1 + 334 + 365, 730));
    ASSERT_EQ(Rows("YEARLY_DATES"), 2);
    // An offset is one less than its date here because the list begins at day 1: offset 365 is
    // date 366.
    EXPECT_EQ(Starts("SIM_DAY_COUNT_YEAR_STARTS"), (std::vector<int>{0, 365}));
    EXPECT_EQ(Text("YEARLY_DATES", 0), Range(1, 365));
    EXPECT_EQ(Text("YEARLY_DATES", 1), Range(366, 730));
}

TEST_F(Calendar, AYearFromTheFifteenthOfMarchHasAPartialFirstMonth) {
    // 15 March of year 1 is day 31 + 28 + 15 = 74.
    const int march15 = MonthDayYearToDay(3, 15, 1, false);
    Days(march15, 365);
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_MONTH_STARTS");
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_YEAR_STARTS");
    catalog.Run();
    // March appears twice, as 17 days at the start and 14 at the end, so 365 days touch 13 months.
    ASSERT_EQ(Rows("MONTHLY_DATES"), 13);
    EXPECT_EQ(Text("MONTHLY_DATES", 0), Range(march15, march15 + 16)) << "15 to 31 March";
    EXPECT_EQ(Starts("SIM_DAY_COUNT_MONTH_STARTS")[1], 17);
    EXPECT_EQ(Text("MONTHLY_DATES", 12), Range(MonthDayYearToDay(3, 1, 2, false), march15 + 364));
    // Years are counted from the first simulated day, not from 1 January, so 365 days that cross a
    // new year are still one row.
    ASSERT_EQ(Rows("YEARLY_DATES"), 1);
    EXPECT_EQ(Text("YEARLY_DATES", 0), Range(march15, march15 + 364));
}

TEST_F(Calendar, NoSimulationDaysGiveEmptyTablesAfterFullOnes) {
    // The tables are filled first, so the zeros at the end show that a run also drops rows left
    // from an earlier one.
    Days(1, 730);
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_MONTH_STARTS");
    SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_YEAR_STARTS");
    catalog.Run();
    ASSERT_EQ(Rows("MONTHLY_DATES"), 24);
    Days(0, 0);
    catalog.Run();
    EXPECT_EQ(Rows("MONTHLY_DATES"), 0);
    EXPECT_EQ(Rows("YEARLY_DATES"), 0);
}

TEST_F(Calendar, MonthlySumsAddTheDaysOfEachMonth) {
    Days(1, 365);
    // Offsets 0 to 29 carry 0.1, so January sums to 30 x 0.1 = 3.0 and its 31st day adds nothing.
    testenv::FillInput(slope, "SLOPE_SIM_DAY_DEGRAD", [](int d, int) { return d < 30 ? 0.1 : 0.0; }, "U_TON_P_AC");
    // Offsets 31 to 58 are exactly the 28 days of February: 28 x 0.5 = 14. A month boundary off by
    // one day would change the sum.
    testenv::FillInput(slope, "SLOPE_SIM_DAY_DEL_RATE", [](int d, int) { return d >= 31 && d < 59 ? 0.5 : 0.0; },
                       "U_TON_P_AC");
    // Offset 364 is 31 December, so the whole amount belongs to row 11 and none to row 10.
    testenv::FillInput(slope, "SLOPE_SIM_DAY_VARIED_RUNOFF", [](int d, int) { return d == 364 ? 2.0 : 0.0; }, "U_INCH");
    CAttr* loss = SlopeLayersCore::Param(slope, "SLOPE_MONTHLY_DEGRAD");
    catalog.Run();
    ASSERT_EQ(Rows("MONTHLY_DATES"), 12);
    EXPECT_NEAR(loss->GetFloat(0, 0, kVariantInterval, "U_TON_P_AC"), 3.0, 1e-6) << "0.1 t/ac for 30 days";
    EXPECT_NEAR(loss->GetFloat(1, 0, kVariantInterval, "U_TON_P_AC"), 0.0, 1e-9);
    CAttr* delivery = SlopeLayersCore::Param(slope, "SLOPE_MONTHLY_SED_DEL");
    EXPECT_NEAR(delivery->GetFloat(1, 0, kVariantInterval, "U_TON_P_AC"), 14.0, 1e-6) << "28 February days";
    CAttr* runoff = SlopeLayersCore::Param(slope, "SLOPE_MONTHLY_REL_RUNOFF");
    EXPECT_NEAR(runoff->GetFloat(11, 0, kVariantInterval, "U_INCH"), 2.0, 1e-6);
    EXPECT_NEAR(runoff->GetFloat(10, 0, kVariantInterval, "U_INCH"), 0.0, 1e-9);

    // An edit of a day's value reaches its month.
    CAttr* daily = SlopeLayersCore::Param(slope, "SLOPE_SIM_DAY_DEGRAD");
    // Offset 40 is 10 February, a month whose sum was 0 until now, so the new sum is this one
    // value.
    daily->SetFloat(1.0, 40, 0, kVariantInterval, "U_TON_P_AC");
    AnnounceChange(daily);
    catalog.Run();
    EXPECT_NEAR(loss->GetFloat(1, 0, kVariantInterval, "U_TON_P_AC"), 1.0, 1e-6);
}

TEST(CalendarExternal, TheMonthStartsOfAYearAreThoseOfPythonsCalendar) {
    if (!testenv::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
    // The script prints the running total before adding the month's length, so it gives the twelve
    // starts from 0 to 334 and not the month ends. It stops with an error if the chosen year were
    // a leap year.
    const std::string script = testenv::WriteFile("calendar/month_starts.py",
                                                  "import calendar\n"
                                                  "assert not calendar.isleap(2023)\n"
                                                  "day = 0\n"
                                                  "for m in range(1, 13):\n"
                                                  "    print(day)\n"
                                                  "    day += calendar.monthrange(2023, m)[1]\n");
    const testenv::CommandResult result = testenv::Run("python3 '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::vector<int> expected;
    for (int day; lines >> day;) expected.push_back(day);
    ASSERT_EQ(expected.size(), 12u);

    SlopeLayersCore catalog{CalendarCatalog()};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = catalog.Slope("year", std::vector<std::string>{});
    ASSERT_NE(slope, nullptr);
    CAttr* days = SlopeLayersCore::Param(slope, "DAY_IN_SIM");
    // The same input set-up as the fixture's Days, with dates 1 to 365 at offsets 0 to 364.
    days->SetCalcFn("");
    days->SetCustom(true);
    days->SetDimSize(365);
    for (int j = 0; j < 365; ++j) CAttr::SetIntAt(days, j + 1, j, 0);
    CAttr* starts = SlopeLayersCore::Param(slope, "SIM_DAY_COUNT_MONTH_STARTS");
    catalog.Run();
    ASSERT_EQ(starts->Dims().GetSize(0), 12);
    for (int m = 0; m < 12; ++m) EXPECT_EQ(starts->GetFloat(m, 0, kVariantInterval, nullptr), expected[m]) << "month " << m + 1;
}

}  // namespace
