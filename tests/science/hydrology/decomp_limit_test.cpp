// Decomposition limits and the runoff adjustment through the engine on the built-in catalogs:
// the half-month factors and the RothC rate factor against their published values, a climate's
// daily limits, a profile's limits on its simulation calendar and over a cut last year, the
// runoff adjustment with irrigation added and never above the climate's, a month without a
// value left out of the regression, and the adjusted curve number that follows it.
#include "science/hydrology/decomp_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/runoff_adjust.h"
#include "framework/util/number_text.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/science/management/management_core.h"
#include "tests/science/residue/example_profile.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

// Each comparison adds 0 or 1, so repeats of a key count too and a test can demand exactly one
// message, not merely at least one.
int Told(const char* key) {
    int count = 0;
    for (const std::string& asked : MessageCapture::Keys()) count += asked == key;
    return count;
}

// With x = (t + 8)², the expected temperature factor is (2 · 1600 · x - x²) / 1600². It peaks at 1
// for 32 degrees, where x = 1600, and falls again above: 40 degrees gives x = 2304 and 2064384 /
// 2560000 = 0.8064. At -10 degrees, x = 4 and the curve still applies, while -10.1 already gives
// 0. The moisture factor is p / 66.04, held at 1 from 66.04 mm up.
TEST(DecompFactors, HalfMonthFactorsFollowTheirCurves) {
    const struct {
        double t, p, temperature, moisture;
    } cases[] = {
        {-10, 10, (2 * 1600 * 4 - 16) / 2560000.0, 10 / 66.04},
        {-10.1, 10, 0, 10 / 66.04},
        {32, 66.04, 1, 1},
        {32, 100, 1, 1},
        {40, 0, (2 * 1600 * 2304.0 - 2304.0 * 2304.0) / 2560000, 0},
    };
    for (const auto& c : cases) {
        const DecompFactors f = HalfMonthDecompFactors(c.t, c.p);
        EXPECT_NEAR(f.temperature, c.temperature, 1e-12) << c.t;
        EXPECT_NEAR(f.moisture, c.moisture, 1e-12) << c.p;
        // The scarcer factor decides alone; the two are not multiplied. At -10 degrees and 10 mm
        // the limit is about 0.005 from temperature, although moisture would allow 0.151.
        EXPECT_DOUBLE_EQ(f.limit, std::min(f.temperature, f.moisture));
    }
    EXPECT_NEAR(HalfMonthDecompFactors(40, 0).temperature, 0.806, 0.001);
}

TEST(DecompFactors, TheRothCRateFactorMatchesThePublishedModifier) {
    // The published temperature rate modifier of the RothC model.
    EXPECT_NEAR(RothCTemperatureFactor(0), 0.146, 0.001);
    EXPECT_NEAR(RothCTemperatureFactor(10), 1.105, 0.001);
    EXPECT_NEAR(RothCTemperatureFactor(20), 2.831, 0.001);
    // The published curve divides by T + 18.3, so this temperature is its singular point; the
    // comparison is exact because the result has to be a plain 0.
    EXPECT_EQ(RothCTemperatureFactor(-18.3), 0);
}

/// The default slope of one segment on its default climate.
struct DecompLimit : testenv::SlopeTest {
    // As a member it exists before SetUp runs, so messages of the first catalog run are captured
    // along with those of the test body.
    MessageCapture messages;
    CSubObj* climate = nullptr;
    // The base set-up comes first because the slope is used right after it. The climate is
    // borrowed from the slope's pointer parameter, and a null one ends the set-up before it is
    // dereferenced; the test body is then skipped. The final run lets each test start from
    // computed values.
    void SetUp() override {
        testenv::SlopeTest::SetUp();
        for (const char* name : {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT"}) SlopeCore::Param(slope, name);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        SlopeCore::Param(climate, "DAILY_DECOMP_LIMIT");
        catalog.Run();
    }
    // The values are copied into a vector, so a series read before a later run can still be
    // compared with the one read after it.
    std::vector<double> Climate(const char* name) {
        CAttr* attr = SlopeCore::Param(climate, name);
        std::vector<double> values;
        for (int i = 0; i < attr->GetCount(); ++i) values.push_back(attr->GetFloat(i, 0, kVariantInterval, nullptr));
        return values;
    }
    std::vector<double> Segment(const char* name) { return DayValues(slope, name, 0, nullptr); }
};

// The daily limit is held only to the larger of its two daily factors, a looser bound than the
// half-month rule, where it equals the smaller.
TEST_F(DecompLimit, TheClimatesYearHasLimitsBetweenZeroAndOneAndItsRothCFactor) {
    const std::vector<double> limit = Climate("DAILY_DECOMP_LIMIT"), temperature = Climate("DAILY_DECOMP_LIMIT_TEMP"),
                              moisture = Climate("DAILY_DECOMP_LIMIT_PPT"), rothC = Climate("DAILY_ROTHC_DECOMP_A"),
                              dailyTemp = Climate("DAILY_TEMP");
    ASSERT_EQ(limit.size(), 365u);
    for (int d = 0; d < 365; ++d) {
        ASSERT_GE(limit[d], 0) << d;
        ASSERT_LE(limit[d], 1) << d;
        ASSERT_LE(limit[d], std::max(temperature[d], moisture[d]) + 1e-9) << d;
        ASSERT_NEAR(rothC[d], RothCTemperatureFactor(dailyTemp[d]), 1e-6) << d;
    }
}

TEST_F(DecompLimit, ASimulationStartingOnDay100StoresCalendarDay99AtItsFirstDay) {
    // Water only in calendar January: with a start on day 100, the wet half-months lie 265 days on.
    FillInput(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH", [](int d, int) { return (d + 99) % 365 < 31 ? 5.0 : 0.0; }, "U_MM");
    // Day index d of the simulation is now calendar index (d + 99) % 365, so calendar index 7 lies
    // at 273: (273 + 99) % 365 = 7. The water above is rotated the same way; changing only one of
    // the two would move the wet month within the calendar.
    FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 100; });
    catalog.Run();
    const std::vector<double> moisture = Segment("SEG_SIM_DAY_DECOMP_LIMIT_PPT");
    ASSERT_EQ(moisture.size(), 365u);
    // Calendar day 7 (the middle of the first half-month, 75 mm) is simulation day 7 + 266.
    EXPECT_NEAR(moisture[(7 + 266) % 365], 1, 0.05);
    EXPECT_NEAR(moisture[(200 + 266) % 365], 0, 1e-9) << "calendar July is dry";
    // Day 0 of the simulation is calendar day 99, the same as simulation day 365 - 266 + 99 of
    // a start on day 1.
    FillInput(slope, "JULIAN_DAY_FIRST_OP_FIRST_MAN", [](int, int) { return 1; });
    // This is the same calendar January, written without rotation because index and calendar day
    // now agree. The vector from the first run stays unchanged, so its index 0 can be checked
    // against index 99 of this run.
    FillInput(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH", [](int d, int) { return d < 31 ? 5.0 : 0.0; }, "U_MM");
    catalog.Run();
    EXPECT_NEAR(Segment("SEG_SIM_DAY_DECOMP_LIMIT_PPT")[99], moisture[0], 1e-9);
}

TEST_F(DecompLimit, IrrigationRaisesTheRunoffRegressionButNeverAboveTheClimatesAdjustment) {
    const std::vector<double> climateAdjust = Climate("DAILY_CLIMATE_RUNOFF_ADJUST");
    const std::vector<double> dry = Segment("SEG_SIM_DAY_RUNOFF_ADJUSTMENT");
    // The 90 days from index 150 to 239 get 0.4 inch each, 36 inches in all. The unirrigated
    // series has to be read before this input is set.
    FillInput(slope, "SEG_SIM_DAY_IRRIG_DEPTH", [](int d, int) { return d >= 150 && d < 240 ? 0.4 : 0.0; }, "U_INCH");
    catalog.Run();
    const std::vector<double> wet = Segment("SEG_SIM_DAY_RUNOFF_ADJUSTMENT");
    ASSERT_EQ(wet.size(), 365u);
    bool moved = false;
    for (int d = 0; d < 365; ++d) {
        ASSERT_LE(wet[d], climateAdjust[d] + 1e-9) << d;
        ASSERT_LE(dry[d], climateAdjust[d] + 1e-9) << d;
        ASSERT_GE(wet[d], 0) << d;
        // The upper bound alone would also hold if irrigation had no effect, so at least one day
        // has to differ noticeably.
        moved = moved || std::fabs(wet[d] - dry[d]) > 1e-6;
    }
    EXPECT_TRUE(moved) << "the irrigated summer months enter the regression";

    // The same regression by hand: June's depth with its irrigation added changes its factor.
    CFloatArray depths(12), added(12), without, with;
    // With equal depths in all months, the 300 added to index 5 is the sole difference between the
    // two calls. January is compared exactly: had the addition entered the mean depth, its factor
    // could shift as well.
    FloatArrayFill(depths, 80.0);
    FloatArrayFill(added, 0.0);
    RunoffAdjustmentByMonth(climate, depths, added, without);
    added[5] = 300;
    RunoffAdjustmentByMonth(climate, depths, added, with);
    EXPECT_NE(with[5], without[5]);
    EXPECT_EQ(with[0], without[0]) << "the mean depth leaves the added depths out";
}

TEST_F(DecompLimit, AYearAndAHalfEndsWithFiniteLimitsOnEveryDay) {
    CAttr* days = SlopeCore::Param(slope, "DAY_IN_SIM");
    // The calculation is cleared and the parameter marked custom before the new size and values go
    // in, as the day numbers 1 to 400 are to come from the test. The change is announced before
    // the run so that dependent series follow the longer calendar.
    days->SetCalcFn("");
    days->SetCustom(true);
    days->SetDimSize(400);
    for (int d = 0; d < 400; ++d) CAttr::SetIntAt(days, d + 1, d, 0);
    AnnounceChange(days);
    // Any 15 consecutive days hold five wet ones, 30 mm together, so a half-month's moisture is
    // near 30 / 66.04 = 0.45. That is below the cap of 1, which would hide differences between the
    // two years.
    FillInput(slope, "SEG_SIM_DAY_TOTAL_WATER_DEPTH", [](int d, int) { return d % 3 ? 0.0 : 6.0; }, "U_MM");
    catalog.Run();
    for (const char* name : {"SEG_SIM_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_PPT",
                             "SEG_SIM_DAY_RUNOFF_ADJUSTMENT"}) {
        const std::vector<double> values = Segment(name);
        ASSERT_EQ(values.size(), 400u) << name;
        for (int d = 0; d < 400; ++d) {
            // Both checks are needed: the no-value marker is an ordinary float constant that a
            // finiteness test need not catch.
            ASSERT_TRUE(std::isfinite(values[d]) && values[d] != kNoValueFloat) << name << " " << d;
            ASSERT_GE(values[d], 0) << name << " " << d;
        }
    }
    // The 35 days of the second year are the first 35 of a year: January's moisture.
    const std::vector<double> moisture = Segment("SEG_SIM_DAY_DECOMP_LIMIT_PPT");
    EXPECT_NEAR(moisture[365 + 7], moisture[7], 0.1);
}

TEST_F(DecompLimit, AMonthWithoutPrecipitationIsAdjustedByOneAndLeftOutOfTheMeans) {
    CAttr* precip = SlopeCore::Param(climate, "PRECIP");
    // Index 3 is April. The return value is asserted because a rejected text would leave the old
    // precipitation in place and the test would check nothing.
    ASSERT_EQ(precip->SetStr("NaN", 3, 0, kVariantInterval, ""), 1);
    AnnounceChange(precip);
    catalog.Run();
    const std::vector<double> monthly = Climate("MONTHLY_CLIMATE_RUNOFF_ADJUST");
    ASSERT_EQ(monthly.size(), 12u);
    // A factor of 1 is neutral: it leaves the retention, and so the curve number, as it was.
    EXPECT_EQ(monthly[3], 1) << "April without precipitation";
    for (int m = 0; m < 12; ++m) {
        // A NaN taken into a mean would spread to the other months' factors, so all twelve are
        // checked, not April alone.
        EXPECT_TRUE(std::isfinite(monthly[m])) << m;
        EXPECT_GE(monthly[m], 0) << m;
        EXPECT_LE(monthly[m], 10) << m;
    }
    EXPECT_EQ(Told("MB_RUNOFF_ADJUST_MONTH_WITHOUT_VALUE"), 1);
}

TEST_F(DecompLimit, TheAdjustedCurveNumberFollowsTheRunoffAdjustment) {
    FillInput(climate, "USE_CLIMATE_RUNOFF_ADJUST", [](int, int) { return 1; });
    SlopeCore::Param(slope, "SEG_SIM_DAY_ADJUSTED_CN");
    catalog.Run();
    const std::vector<double> adjust = Segment("SEG_SIM_DAY_RUNOFF_ADJUSTMENT");
    const std::vector<double> cn = Segment("SEG_SIM_DAY_CN"), adjusted = Segment("SEG_SIM_DAY_ADJUSTED_CN");
    ASSERT_EQ(adjust.size(), cn.size());
    int unadjusted = 0, differing = 0;
    for (size_t d = 0; d < adjust.size(); ++d) {
        // A day with an adjustment other than 1 may still keep its curve number: at 100 the
        // retention 1000 / 100 - 10 is 0, and scaling it changes nothing. Such days are counted in
        // neither total, and the test asks for some differing days, not for all.
        if (std::fabs(adjust[d] - 1) < 1e-9) ++unadjusted;
        else if (std::fabs(adjusted[d] - cn[d]) > 1e-6) ++differing;
    }
    EXPECT_GT(differing, 0) << "days whose adjustment is not 1";
    EXPECT_LT(unadjusted, static_cast<int>(adjust.size()));
}

TEST(DecompLimitExample, TheResidueOfACropProfileReadsTheComputedLimits) {
    testenv::ManagementCore catalog;
    testenv::MessageCapture messages;
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    // A fatal assertion inside the helper returns from the helper only; this wrapper ends the test
    // too, before the slope pointer is used.
    ASSERT_NO_FATAL_FAILURE(testenv::OpenExampleProfile(&catalog.core, {}, testenv::kCornProfile, slope));
    OrvixEngineFinishUpdates(OrvixGetEngine(&catalog.core));
    const std::vector<double> limits = testenv::SeriesValues(slope, "SEG_SIM_DAY_DECOMP_LIMIT", "U_FRACTION");
    // An empty series would make both iterators below point to the end, where they must not be
    // dereferenced.
    ASSERT_FALSE(limits.empty());
    const auto [low, high] = std::minmax_element(limits.begin(), limits.end());
    EXPECT_GE(*low, 0);
    EXPECT_LE(*high, 1);
    // A constant series has a spread of 0 and would pass the two range checks above, so the spread
    // is what shows that the limits vary.
    EXPECT_GT(*high - *low, 0.3) << "the limits follow the half-months, not the stored 0.05";
    CAttr* limit = slope->GetAttr("SEG_SIM_DAY_DECOMP_LIMIT", GA_FIND_ONLY);
    CAttr* decomposed = slope->GetAttr("SEG_SIM_DAY_DECOMP_FLAT_TO_SUB", GA_CREATE | GA_BOUND);
    ASSERT_TRUE(limit && decomposed && decomposed->GetFn());
    // This looks at the registered inputs of the calculation, not at its numbers: the limit has to
    // be listed there for the residue to depend on it.
    EXPECT_TRUE(decomposed->GetFn()->Inputs().Has(limit)) << "the residue's daily walk reads them";
    EXPECT_TRUE(limit->GetFn() && limit->GetFn()->GetName() == "FN_SEG_SIM_DAY_DECOMP_LIMIT");
}

}  // namespace
