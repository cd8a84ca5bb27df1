// The perennial model's day axis, daily inputs and calculated monthly portions through the
// engine: the axis of the years to model, daily rates that keep the annual production, the
// lifespan, active-to-woody and death portions by day, and the months of the ideal and potential
// runs' series with the seeding offset and the one-year series of longer runs.
#include "science/vegetation/perennial/perenn_days.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/message.h"
#include "tests/science/vegetation/vegetation_core.h"

namespace {

using testenv::MessageCapture;
using testenv::VegetationCore;

// SetUp runs the engine once, so each test starts from calculated values. The series of the model
// runs are written by the tests themselves and have to survive catalog.Run(), which then derives
// the monthly portions from them.
struct PerennDays : ::testing::Test {
    VegetationCore catalog{testenv::CatalogWithoutModelRuns()};
    CSubObj* perennial = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        perennial = catalog.Perennial("grass");
        ASSERT_NE(perennial, nullptr);
        catalog.Run();
    }
    CAttr* Param(const char* name) { return VegetationCore::Param(perennial, name); }
    std::vector<double> Values(const char* name, const char* unit = nullptr) {
        CAttr* attr = Param(name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
        return values;
    }
    void SetAll(const char* name, double value, const char* unit = nullptr) {
        CAttr::SetAllFloat(Param(name), value, unit);
    }
    /// A daily series of the model runs, 0 but on the rows given.
    void Series(const char* name, const std::vector<std::pair<int, double>>& rows) {
        // Zeroing first removes the rows of an earlier call. The seeding test writes the same
        // series twice, and its rows 0, 14 and 15 would otherwise still count in the second half.
        SetAll(name, 0);
        for (const auto& [row, value] : rows) Param(name)->SetFloat(value, row, 0, kVariantInterval, "U_LB_P_AC_DAY");
    }
};

// There is no leap day: three years give 3 * 365 = 1095 rows, numbered on through the years and
// not restarted at 1. Going back to one year has to shorten the axis again.
TEST_F(PerennDays, TheDayAxisHas365RowsAYearNumberedFromOne) {
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_NUM_YRS_TO_MODEL", "3"), 1);
    catalog.Run();
    CAttr* dates = Param("VEG_PERENN_DATE");
    ASSERT_EQ(dates->GetCount(), 1095);
    for (int i = 0; i < 1095; ++i) ASSERT_EQ(dates->GetIntAt(i, 0), i + 1) << i;
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_NUM_YRS_TO_MODEL", "1"), 1);
    catalog.Run();
    EXPECT_EQ(dates->GetCount(), 365);
}

// Twelve times 8.333333333333 % is slightly less than 100 %. On 8000 lb that shortfall is far
// below the tolerance of 8e-6 lb, so it does not disturb the check of the annual sum.
TEST_F(PerennDays, DailyRatesKeepTheAnnualProductionAndTheMonthlyInputs) {
    // The catalog's 12 x 8.333333333333 %, held as they are written.
    SetAll("VEG_PERENN_MONTHLY_PROD_PORTION", 8.333333333333, "U_PERCENT");
    ASSERT_GE(VegetationCore::Edit(perennial, "VEG_PERENN_ANNUAL_PROD", "8000", 0, "U_LB_P_AC_YR"), 0);
    catalog.Run();
    const std::vector<double> rates = Values("VEG_PERENN_NET_PROD_RATE", "U_LB_P_AC_DAY");
    ASSERT_EQ(rates.size(), 365u);
    EXPECT_NEAR(std::accumulate(rates.begin(), rates.end(), 0.0), 8000, 8000 * 1e-9);
    EXPECT_EQ(Values("MODVEG_DAILY_SHOOT_LIFESPAN"), std::vector<double>(365, 60)) << "the monthly default";
    for (double portion : Values("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", "U_FRACTION"))
        ASSERT_NEAR(portion, 0.3, 1e-6) << "30 % in every month";
    for (double ratio : Values("MODVEG_DAILY_ROOT_SHOOT_RATIO")) ASSERT_NEAR(ratio, 2, 1e-6);
    // The daily inputs must be stored on their attributes, not just worked out when they are read.
    for (const char* name : {"VEG_PERENN_NET_PROD_RATE", "MODVEG_DAILY_ROOT_SHOOT_RATIO", "MODVEG_DAILY_SHOOT_LIFESPAN",
                             "MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", "MODVEG_DAILY_DEATH_TO_EXTERNAL"})
        EXPECT_TRUE(Param(name)->HasStoredData()) << name;

    // A production put into one month: its days carry it all and the others none.
    SetAll("VEG_PERENN_MONTHLY_PROD_PORTION", 0);
    // Row 5 is June. January to May have 151 days, so June covers indexes 151 to 180, which is the
    // range summed below. The daily values may spill slightly over the month's edges, but the
    // annual sum must still be 3650.
    Param("VEG_PERENN_MONTHLY_PROD_PORTION")->SetFloat(100, 5, 0, kVariantInterval, "U_PERCENT");
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_ANNUAL_PROD", "3650", 0, "U_LB_P_AC_YR"), 1);
    catalog.Run();
    const std::vector<double> june = Values("VEG_PERENN_NET_PROD_RATE", "U_LB_P_AC_DAY");
    EXPECT_NEAR(std::accumulate(june.begin(), june.end(), 0.0), 3650, 3650 * 1e-9);
    EXPECT_NEAR(std::accumulate(june.begin() + 151, june.begin() + 181, 0.0), 3650, 1.0)
        << "June's days, 2 to 7 % of the share spread to its neighbours' edges at most";
    EXPECT_GE(*std::min_element(june.begin(), june.end()), 0) << "negative days are 0";
}

// Rounding comes first and the lower limit second: 12.6 gives 13, while 0.4 rounds to 0 and is
// then raised to 1, as is a plain 0. A lifespan of 0 days can therefore not reach the daily
// series.
TEST_F(PerennDays, LifespansRoundToWholeDaysOfAtLeastOne) {
    const struct {
        double monthly;
        double daily;
    } cases[] = {{60, 60}, {0.4, 1}, {12.6, 13}, {0, 1}};
    for (const auto& c : cases) {
        SetAll("MODVEG_MONTHLY_SHOOT_LIFESPAN", c.monthly);
        // Adding the case's own number gives a different production each time (1060, 1000.4,
        // 1012.6, 1000), so the Edit is a real change and returns 1 before the run.
        ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_ANNUAL_PROD", std::to_string(1000 + c.monthly), 0,
                                       "U_LB_P_AC_YR"),
                  1);
        catalog.Run();
        EXPECT_EQ(Values("MODVEG_DAILY_SHOOT_LIFESPAN"), std::vector<double>(365, c.daily)) << c.monthly;
    }
}

// The annual type overrides the 80 % entered for active to woody with 0 on all days. The death
// portion is not affected by the type and arrives as 0.25.
TEST_F(PerennDays, AnAnnualModelledTypeHasNoActiveToWoodyPortion) {
    SetAll("MODVEG_MONTHLY_ACTIVE_TO_WOODY_PORTION", 80, "U_PERCENT");
    SetAll("MODVEG_MONTHLY_DEATH_TO_EXTERNAL", 25, "U_PERCENT");
    ASSERT_EQ(VegetationCore::Edit(perennial, "PERENN_VEG_TYPE", "VEG_TYPE_ANNUAL_MODELED"), 1);
    catalog.Run();
    EXPECT_EQ(Values("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION"), std::vector<double>(365, 0));
    for (double portion : Values("MODVEG_DAILY_DEATH_TO_EXTERNAL", "U_FRACTION")) ASSERT_NEAR(portion, 0.25, 1e-6);
    ASSERT_EQ(VegetationCore::Edit(perennial, "PERENN_VEG_TYPE", "VEG_TYPE_PERRENIAL"), 1);
    catalog.Run();
    // The annual type blanked the monthly portions; the perennial type takes their default, 30 %.
    for (double portion : Values("MODVEG_DAILY_ACTIVE_TO_WOODY_PORTION", "U_FRACTION"))
        ASSERT_NEAR(portion, 0.3, 1e-6);
}

// Days count from 1 and months from 0. Day 59 (31 + 28) is the last of February and day 60 the
// first of March; days outside the year are held to January or December instead of failing.
TEST_F(PerennDays, TheMonthTableIsThatOfA365DayYear) {
    const struct {
        int day, month;
    } cases[] = {{-3, 0}, {1, 0}, {31, 0}, {32, 1}, {59, 1}, {60, 2}, {334, 10}, {335, 11}, {365, 11}, {400, 11}};
    for (const auto& c : cases) EXPECT_EQ(PerennMonthOfDayOfYear(c.day), c.month) << c.day;
}

// A run day is counted on from the seeding date, and days past 365 start again at 1. The births
// total 1 + 2 + 5 = 8, of which 3 fall in December and 5 in January, hence the shares of 3/8 and
// 5/8.
TEST_F(PerennDays, BirthsFromTheSeedingDateWrapIntoJanuary) {
    CAttr::SetIntAt(Param("VEG_PERENN_SEEDING_DATE"), 350, 0, 0);
    // Run day 1 is day of year 351 (December); day 15 is 365, day 16 wraps to 1 January.
    Series("MODVEG_IDEAL_BIRTH_RATE", {{0, 1}, {14, 2}, {15, 5}});
    catalog.Run();
    std::vector<double> expected(12, 0);
    expected[11] = 3.0 / 8;
    expected[0] = 5.0 / 8;
    const std::vector<double> portions = Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", "U_FRACTION");
    ASSERT_EQ(portions.size(), 12u);
    for (int m = 0; m < 12; ++m) EXPECT_NEAR(portions[m], expected[m], 1e-12) << m;

    // No seeding date counts from day 1: run day 1 is 2 January.
    CAttr::SetIntAt(Param("VEG_PERENN_SEEDING_DATE"), 0, 0, 0);
    // Row 29 is run day 30 and so day 31 of the year, the last of January; row 30 is 1 February.
    // The two equal births straddle the month's edge, so an offset wrong by one day would put both
    // in the same month.
    Series("MODVEG_IDEAL_BIRTH_RATE", {{29, 1}, {30, 1}});
    catalog.Run();
    EXPECT_NEAR(Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", "U_FRACTION")[0], 0.5, 1e-12) << "day 31";
    EXPECT_NEAR(Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", "U_FRACTION")[1], 0.5, 1e-12) << "day 32";
}

TEST_F(PerennDays, CalculatedPortionsSumToOneAndLongerRunsAddNoNoValues) {
    CAttr* births = Param("MODVEG_IDEAL_BIRTH_RATE");
    CAttr* forage = Param("MODVEG_POT_FORAGE_RATE");
    for (int d = 0; d < 365; ++d) {
        // Both series stay at 0 or above over the year: the births rise to 200 and fall to 36 on
        // the last row, and the forage repeats 0 to 6.
        births->SetFloat(d < 200 ? d : 400 - d, d, 0, kVariantInterval, "U_LB_P_AC_DAY");
        forage->SetFloat(d % 7, d, 0, kVariantInterval, "U_LB_P_AC_DAY");
    }
    catalog.Run();
    const std::vector<double> oneYear = Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", "U_FRACTION");
    const std::vector<double> oneYearForage = Values("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION", "U_FRACTION");
    EXPECT_NEAR(std::accumulate(oneYear.begin(), oneYear.end(), 0.0), 1, 1e-12);
    EXPECT_NEAR(std::accumulate(oneYearForage.begin(), oneYearForage.end(), 0.0), 1, 1e-12);
    // Rows 0 to 30 hold four full weeks of 21 and then 0 + 1 + 2, which makes 87. The year holds
    // 52 weeks of 21, and its last row is 0, which makes 1092.
    EXPECT_NEAR(oneYearForage[0], 87.0 / 1092, 1e-12) << "rows 0 to 30 (days 1 to 31) of a weekly 0 to 6";

    // The axis grows to 1095 rows while the two series were written for 365. Rows without a value
    // must be left out of the month sums, or the shares would move away from those of the one-year
    // run.
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_NUM_YRS_TO_MODEL", "3"), 1);
    catalog.Run();
    ASSERT_EQ(Param("VEG_PERENN_DATE")->GetCount(), 1095);
    const std::vector<double> threeYears = Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION", "U_FRACTION");
    const std::vector<double> threeYearsForage = Values("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION", "U_FRACTION");
    for (int m = 0; m < 12; ++m) {
        EXPECT_NEAR(threeYears[m], oneYear[m], 1e-12) << m;
        EXPECT_NEAR(threeYearsForage[m], oneYearForage[m], 1e-12) << m;
        EXPECT_GE(threeYears[m], 0) << m;
    }
}

// The annual total is 0 here, so a plain division for the shares would give NaN. Each month is
// expected to hold 0 instead.
TEST_F(PerennDays, AnAllZeroRunGivesZeroInEveryMonth) {
    Series("MODVEG_IDEAL_BIRTH_RATE", {});
    Series("MODVEG_POT_FORAGE_RATE", {});
    catalog.Run();
    EXPECT_EQ(Values("VEG_PERENN_MONTHLY_CALC_PROD_PORTION"), std::vector<double>(12, 0));
    EXPECT_EQ(Values("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION"), std::vector<double>(12, 0));
}

TEST_F(PerennDays, TheOldGrowthModelReportsItsMissingSeriesAndStoresZero) {
    Series("MODVEG_POT_FORAGE_RATE", {{40, 10}});
    catalog.Run();
    // Row 40 is day 41, in February, which takes the whole share. Checking this first shows that
    // the zeros expected later replace a real result and are not just the starting values.
    ASSERT_NEAR(Values("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION", "U_FRACTION")[1], 1, 1e-12);
    // Emptied before the kind is changed, so that the count below covers only messages raised by
    // the switch and the run after it.
    catalog.messages.asked.clear();
    ASSERT_EQ(VegetationCore::Edit(perennial, "VEG_PERENN_WHICH_KIND", "VEG_PERENN_WHICH_KIND_OLD_GROWTH"), 1);
    catalog.Run();
    EXPECT_EQ(Values("VEG_PERENN_MONTHLY_CALC_POT_FORAGE_PROD_PORTION"), std::vector<double>(12, 0));
    int reported = 0;
    // The old growth kind looks for a forage series under another name and does not find it. That
    // must be reported exactly once, with the option that limits repeats for the same arguments,
    // and the run must still finish with zeros stored.
    for (const auto& asked : MessageCapture::asked)
        if (asked.text == kParamNotFoundMessage && asked.arg1 == "VEG_PERENN_POTENTIAL_FORAGE_RATE") {
            ++reported;
            EXPECT_TRUE(asked.options & MSG_ONCE_PER_ARGS);
        }
    EXPECT_EQ(reported, 1);
}

}  // namespace
