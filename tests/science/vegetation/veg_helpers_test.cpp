// The vegetation helpers of the other sciences: the daily curve number by hydrologic class,
// cyclic sums and weighted averages of a daily attribute, and the phosphorus uptake per pound
// of biomass growth through the engine.
#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "science/vegetation/veg_helpers.h"
#include "tests/science/management/management_core.h"
#include "tests/support/message_capture.h"
#include "tests/science/vegetation/veg_chart_core.h"
#include "science/hydrology/curve_number_rows.h"

namespace {

using testenv::MessageCapture;

// One call of CurveNumberByHydClass. The fields stand in the order of its arguments and the cases
// are filled by position, so a field moved here silently shifts the numbers in the table.
struct CurveNumberCase {
    const char* what;
    int pullman;
    double cover, roughness, biomass, density;
    const char* hydClass;
    const char* tiledClass;
    // The weight of the tiled class's row against the plain class's row: 0 takes only the latter,
    // 1 only the former.
    double wellDrained;
    double expected;
};

TEST(CurveNumberByHydClass, RowsConsolidationCoverAndDrainage) {
    // The cases mostly change one thing from the first. Density alone moves 94 to 98.7, and the
    // two well-drained cases swap their classes so that both must land on the low-runoff row's 87.
    // The last two mix several effects and guard against terms that only show together.
    const CurveNumberCase cases[] = {
        {"smooth bare consolidated: N0", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0, 94},
        {"density 0.45: the upper curve A", 0, 0, 0.24, 0, 0.45, "HYDROLOGIC_CLASS_HIGH_RO",
         "HYDROLOGIC_CLASS_HIGH_RO", 0, 98.7},
        {"well-drained 1: the tiled row only", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_LOW_RO",
         1, 87},
        {"well-drained 0: the class row only", 0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_LOW_RO", "HYDROLOGIC_CLASS_HIGH_RO",
         0, 87},
        {"loose and smooth: cut to 100", 0, 0, 0, 0, 0, "HYDROLOGIC_CLASS_HIGH_RO", "HYDROLOGIC_CLASS_HIGH_RO", 0, 100},
        {"Pullman row", 1, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_MOD_LOW_RO", "HYDROLOGIC_CLASS_MOD_LOW_RO", 0, 98},
        // Computed outside the program from the coefficient rows.
        {"rough, covered, buried biomass, mixed drainage", 0, 0.5, 0.5, 100, 0.8, "HYDROLOGIC_CLASS_LOW_RO",
         "HYDROLOGIC_CLASS_HIGH_RO", 0.25, 79.68740280299164},
        {"smooth Pullman with biomass", 1, 0.3, 0.1, 400, 0.7, "HYDROLOGIC_CLASS_MOD_HIGH_RO",
         "HYDROLOGIC_CLASS_MOD_HIGH_RO", 0, 89.13972339972544},
    };
    // Set up before the calls, so that a message from a valid class would be caught and fail the
    // check after the loop.
    MessageCapture messages;
    for (const CurveNumberCase& c : cases)
        EXPECT_NEAR(CurveNumberByHydClass(c.pullman, c.cover, c.roughness, c.biomass, c.density, c.hydClass,
                                          c.tiledClass, c.wellDrained),
                    c.expected, 1e-9)
            << c.what;
    EXPECT_TRUE(messages.asked.empty());
}

TEST(CurveNumberByHydClass, UnknownClassGivesMinusOneReportedOncePerSession) {
    MessageCapture messages;
    // Only the first class is wrong here and only the tiled one in the next call, so each argument
    // is shown to be checked on its own.
    EXPECT_EQ(CurveNumberByHydClass(0, 0, 0.24, 0, 1, "hydrologic_class_high_ro", "HYDROLOGIC_CLASS_HIGH_RO", 0), -1)
        << "case matters";
    EXPECT_EQ(CurveNumberByHydClass(0, 0, 0.24, 0, 1, "HYDROLOGIC_CLASS_HIGH_RO", "", 0), -1)
        << "the tiled class counts even when nothing is tiled";
    ASSERT_EQ(messages.asked.size(), 2u);
    // Both refusals carry the same text and empty arguments; nothing in the message tells which
    // class was wrong.
    for (const MessageCapture::Asked& asked : messages.asked) {
        EXPECT_EQ(asked.text, "MB_BAD_HYDROLOGIC_CLASS");
        EXPECT_EQ(asked.arg1, "");
        EXPECT_EQ(asked.arg2, "");
        // Tests the one bit, so other options may be set beside it.
        EXPECT_TRUE(asked.options & MSG_ONCE_PER_KEY) << "the daily callers would report it every day";
    }
}

}  // namespace

namespace {

using testenv::ManagementCore;

// A year of daily canopy cover with a known pattern and a weight column beside it, for the cyclic
// sums and averages. The tests need no engine run, as they call the helpers directly on the
// columns.
struct DailySums : ::testing::Test {
    ManagementCore catalog;
    CFileObj* vegetation = nullptr;
    CAttr* values = nullptr;
    CAttr* weights = nullptr;
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        vegetation = catalog.File("vegetations\\days");
        ASSERT_NE(vegetation, nullptr);
        // The date column gives the table its 365 rows before the daily values are written.
        ManagementCore::Param(vegetation, "VEG_DATE")->SetDimSize(365);
        values = ManagementCore::Param(vegetation, "CANOPY_COVER");
        weights = ManagementCore::Param(vegetation, "LIVE_SURF_COVER");
        for (int day = 0; day < 365; ++day) {
            // Counts 1 to 50 over and over: days 360 to 364 hold 11 to 15 and days 0 to 4 hold 1
            // to 5, which makes sums across the year's end easy to check by hand.
            values->SetFloat(day % 50 + 1, day, 0, kVariantInterval, "U_PERCENT");
            // All weights start at 0, so the weighted average meets its fallback until a test sets
            // some.
            weights->SetFloat(0, day, 0, kVariantInterval, "U_PERCENT");
        }
    }
};

TEST_F(DailySums, CyclicRangesWrapAtThePeriod) {
    // The first range runs from day 360 over the year's end to day 4, both ends included: 65 + 15
    // = 80 percent, or 0.8 as a fraction. In the last case the end, even one period later at 3 + 5
    // = 8, still lies before the start 10, so nothing is summed.
    const struct {
        const char* what;
        int start, end, period;
        const char* unit;
        double sum;
    } cases[] = {
        {"360 to 4 over 365: ten rows", 360, 4, 365, "U_PERCENT", 11 + 12 + 13 + 14 + 15 + 1 + 2 + 3 + 4 + 5},
        {"in the unit asked", 360, 4, 365, "U_FRACTION", 0.8},
        {"one row", 7, 7, 365, "U_PERCENT", 8},
        {"no rows", 10, 3, 5, "U_PERCENT", 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(AttrCyclicSum(values, c.start, c.end, c.period, 0, c.unit), c.sum, 1e-9) << c.what;
    // No attribute gives 0 and not a failure; the unit may be null in that call as well.
    EXPECT_EQ(AttrCyclicSum(nullptr, 0, 4, 365, 0, nullptr), 0);
}

TEST_F(DailySums, WeightedAveragesAndTheirFallbacks) {
    // The ten values add up to 80, so their plain mean is 8.
    EXPECT_NEAR(AttrWeightedPeriodAvg(weights, values, 360, 4, 365, 0, "U_PERCENT"), 8, 1e-9)
        << "all weights 0: the plain mean";
    // The empty range has no mean to fall back on, so row 10 itself answers: 10 % 50 + 1 = 11.
    EXPECT_NEAR(AttrWeightedPeriodAvg(weights, values, 10, 3, 5, 0, "U_PERCENT"), 11, 1e-9)
        << "no rows: the start row's value";
    // In the range the weights add up to 100, giving 0.25 and 0.75 for the values 1 and 5,
    // together 4. Were day 200 counted, with weight 50 and value 1, the result would be 450 / 150
    // = 3.
    weights->SetFloat(25, 0, 0, kVariantInterval, "U_PERCENT");
    weights->SetFloat(75, 4, 0, kVariantInterval, "U_PERCENT");
    weights->SetFloat(50, 200, 0, kVariantInterval, "U_PERCENT");  // outside the range
    EXPECT_NEAR(AttrWeightedPeriodAvg(weights, values, 360, 4, 365, 0, "U_PERCENT"), 0.25 * 1 + 0.75 * 5, 1e-9);
}

TEST(ManLayerManDayInSim, NothingWithoutAnObjectOrOutput) {
    // Callers may pass null for both and get 0 back.
    EXPECT_EQ(FnManLayerManDayInSim(nullptr, nullptr), 0);
}

/// The phosphorus uptake per pound of growth of a three-row chart: at half the normal biomass
/// the canopies 25, 100 and 64 % stand for 250, 2000 and 1024 lb/ac of the canopy-mass row
/// (0, 0) to (100 %, 4000 lb/ac); with roots 100, 300 and 200 the totals are 350, 2300 and 1224,
/// a growth of 350 + 1950 lb/ac.
TEST(PUptakePerLbBiomassGrowth, AThreeRowChartThroughTheEngine) {
    ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileObj* vegetation = catalog.File("vegetations\\clover");
    ASSERT_NE(vegetation, nullptr);
    // Enters a text as an edit and expects it not to be refused. A refusal is recorded with the
    // parameter's name and the test goes on, so one run shows all refused entries.
    auto edit = [](CSubObj* object, const char* name, const char* text, int index = 0, const char* unit = "") {
        EXPECT_GE(ManagementCore::Param(object, name)->DoCmdSetStr(text, index, 0, -2, unit), 0) << name;
    };
    edit(vegetation, "VEG_NUM_HARV_UNITS", "100", 0, "U_NUM_P_ACRE");
    edit(vegetation, "VEG_MASS_PER_HARV_UNIT", "50", 0, "U_POUND");
    testenv::HoldAsEntered(vegetation, testenv::kVegYieldOutputs);
    edit(vegetation, "VEG_BIOMASS_COEFF_A", "0");
    edit(vegetation, "VEG_BIOMASS_COEFF_B", "50");
    // The vegetation's own functions give the normal yield biomass; here it is set as they would.
    ManagementCore::Set(vegetation, "VEG_NORMAL_YIELD_BIOMASS", 10000, "U_POUND_P_AC");
    edit(vegetation, "VEG_TOTAL_P_UPTAKE", "46", 0, "U_POUND_P_AC");
    // The chart gets its three rows before the loop below fills the date, canopy and root columns.
    ManagementCore::Param(vegetation, "VEG_DATE")->SetDimSize(3);
    const char* days[] = {"0", "30", "60"};
    const char* canopies[] = {"25", "100", "64"};
    const char* roots[] = {"100", "300", "200"};
    for (int row = 0; row < 3; ++row) {
        edit(vegetation, "VEG_DATE", days[row], row, "U_DAYS_SINCE");
        edit(vegetation, "CANOPY_COVER", canopies[row], row, "U_PERCENT");
        edit(vegetation, "ROOT_MASS", roots[row], row, "U_POUND_P_AC");
    }
    // The canopy-mass table hangs two pointers down, under the senescence object; each step is
    // checked before the next one uses it.
    CSubObj* senescence = ManagementCore::Param(vegetation, "VEG_SENESCE_PTR")->GetObj(0);
    ASSERT_NE(senescence, nullptr);
    CSubObj* table = ManagementCore::Param(senescence, "VEG_SENES_CANOPY_MASS_VALUES_PTR")->GetObj(0);
    ASSERT_NE(table, nullptr);
    ManagementCore::HoldCanopyMassValues(table);
    ManagementCore::Param(table, "VEG_CANOPY_MASS_STARTING_DAYS")->SetDimSize(1);
    // The two ends of the row. The masses in the test's description fit a power of 1.5 of the
    // canopy between them: 2000 * 0.25^1.5 = 250 and 2000 * 0.64^1.5 = 1024.
    ManagementCore::Set(table, "VEG_CANOPY_MASS_C0_VALS", 0, "U_PERCENT");
    ManagementCore::Set(table, "VEG_CANOPY_MASS_B0_VALS", 0, "U_POUND_P_AC");
    ManagementCore::Set(table, "VEG_CANOPY_MASS_C1_VALS", 100, "U_PERCENT");
    ManagementCore::Set(table, "VEG_CANOPY_MASS_B1_VALS", 4000, "U_POUND_P_AC");
    ManagementCore::Set(table, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", 100, "U_PERCENT");
    ManagementCore::Set(table, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", 4000, "U_POUND_P_AC");

    CAttr* output = ManagementCore::Param(vegetation, "VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH");
    catalog.core.Engine().Run();
    // The growth is 350 for the first row plus 1950 up to the second, 2300 in all, so 46 / 2300 =
    // 0.02. The fall from 2300 to 1224 in the third row takes nothing off.
    EXPECT_NEAR(output->GetFloat(0, 0, kVariantInterval, "U_NONE"), 46 / 2300.0, 1e-9);

    // Half the uptake over the same growth must give half the result, 0.01; the edit alone has to
    // make the engine compute it again.
    edit(vegetation, "VEG_TOTAL_P_UPTAKE", "23", 0, "U_POUND_P_AC");
    catalog.core.Engine().Run();
    EXPECT_NEAR(output->GetFloat(0, 0, kVariantInterval, "U_NONE"), 23 / 2300.0, 1e-9) << "recomputed after an edit";
}

}  // namespace
