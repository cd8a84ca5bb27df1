// The design-storm detachment of a profile's segments: the steepness factor at 9 % on its lower
// branch, a negative steepness, a step without length; and through the engine, three equal
// segments of one section against the published equal-segment relation, the zeros of a day
// without erosivity, a segment without erosivity that does not lengthen its section, the top
// length by runoff and its fall-back to the lengths, the portions of the first eroding day (0
// with the switch off), and the segment walk through the input segments; the rerun after an
// edit of one segment's discharge by either walk.
#include "science/erosion/design_storm_detach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

constexpr double kWidth = 2000.0 / 43560.0;

TEST(DesignStormDetach, NinePercentTakesTheLowerBranchAndASignedSteepnessItsSize) {
    const StormSlope nine = StormSlopeOf(9);
    EXPECT_NEAR(nine.sine, 0.0896376995, 1e-10);
    EXPECT_NEAR(nine.steep, 0.99999995, 1e-8);
    EXPECT_LT(nine.steep, 1) << "the lower branch";
    EXPECT_NEAR(StormSlopeOf(20).steep, 16.8 * std::sin(std::atan(0.2)) - 0.505913, 1e-12);
    EXPECT_EQ(StormSlopeOf(-9).steep, nine.steep);
    EXPECT_EQ(StormSlopeOf(-9).interrill, nine.interrill);
    const StormRates none = DesignStormRates(nine, 0.3, 100, 0.5, 0.5, 0, 0);
    EXPECT_EQ(none.average, 0);
    EXPECT_EQ(none.point, 0);
    const DetachPortions zero = DetachPortionsOf(nine, 0);
    EXPECT_EQ(zero.interrill, 0);
    EXPECT_EQ(zero.rill, 0);
}

/// Three segments of 50 ft at 9 % in one section, erodibility 0.3, cover-plus 0.5, exponent
/// 0.5 and a ten-year storm of 100; every day but each third erodes.
struct StormDetach : testenv::LayeredSlopeTest {
    std::function<double(int, int)> erosivity = [](int d, int) { return d % 3 == 2 ? 0.0 : 1.0; };
    void SetUp() override {
        Store({50, 50, 50},
              {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
               "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG",
               "SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION", "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION",
               "SEG_DETACH_UNIT_PLOT_RILL_PORTION"});
        ASSERT_FALSE(HasFatalFailure());
        CAttr* storm = SlopeCore::Param(GetParamPtr("CLIMATE_PTR", slope), "EI_10_YEAR");
        storm->SetCalcFn("");
        storm->SetCustom(true);
        storm->SetFloat(100, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(storm);
        ASSERT_EQ(GetParamSize("NUM_SECTIONS", slope), 1);
        Fill("TOP_SEG_IN_SECTION", [](int, int) { return 0; });
        Fill("BOTTOM_SEG_IN_SECTION", [](int, int) { return 2; });
        Fill("FRONTSLOPE_SECTION", [](int, int) { return 0; });
        Fill("SEG_STEEP", [](int, int) { return 9; }, "U_PERCENT_SLOPE");
        Fill("SEG_SIM_DAY_ERODIBILITY", [](int, int) { return 0.3; }, "U_ENGLISH_EROD");
        Fill("SEG_SIM_DAY_C_PLUS", [](int, int) { return 0.5; }, "U_FRACTION");
        Fill("SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [](int, int) { return 0.5; });
        Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return 0.01 * (s + 1); }, "U_FT3_P_FT_P_SEC");
        Fill("SLOPE_USE_NEW_SED_SORTING", [](int, int) { return 1; });
        Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_LENGTH");
        Erosivity();
    }
    /// A daily series stands in for its function with every other output of that function held.
    void Fill(const char* name, const std::function<double(int, int)>& value, const char* unit = nullptr) {
        if (std::string_view(name).starts_with("SEG_SIM_DAY_"))
            testenv::HoldInput(slope, name, value, unit);
        else
            FillInput(slope, name, value, unit);
    }
    void Erosivity() { Fill("SEG_SIM_DAY_EROSIVITY", erosivity); }
    void Choose(const char* name, const char* choice) {
        ASSERT_EQ(SlopeCore::Param(slope, name)->DoCmdSetStr(choice, 0, 0, kVariantInterval, nullptr), 1) << choice;
    }
    double Rate(const char* name, int day, int segment) {
        catalog.Run();
        return SlopeCore::Param(slope, name)->GetFloat(day, segment, kVariantInterval, "U_POUND_P_FT");
    }
    double Average(int day, int segment) { return Rate("SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", day, segment); }
    double Portion(const char* name, int segment) {
        catalog.Run();
        return SlopeCore::Param(slope, name)->GetFloat(segment, 0, kVariantInterval, nullptr);
    }
    /// The average rate of a 50 ft segment at 9 % whose top lies the length below the top.
    static double AverageFrom(double top) {
        const double a = 0.3 * 100 * 0.5 * StormSlopeOf(9).steep / std::sqrt(72.6);
        return (std::pow(top + 50, 1.5) - std::pow(top, 1.5)) * a / 50 * 50 * kWidth;
    }
};

TEST_F(StormDetach, EqualSegmentsDetachInThePublishedProportionsAndADryDayNothing) {
    // The published equal-segment relation: three equal segments with m = 0.5 and uniform K, C
    // and EI have soil losses in the proportions 0.192, 0.352, 0.456.
    const double published[] = {0.192, 0.352, 0.456};
    double whole = 0;
    for (int s = 0; s < 3; ++s) whole += Average(0, s);
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(Average(0, s) / whole, published[s], 0.001) << s;
    EXPECT_NEAR(Average(0, 0), AverageFrom(0), 1e-9);
    const double steep = StormSlopeOf(9).steep;
    EXPECT_NEAR(Rate("SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", 0, 2),
                std::pow(150, 1.5) * 15 * steep / std::sqrt(72.6) / 150 * 50 * kWidth, 1e-9);
    const double interrill = 15 * 0.5 * (3 * std::pow(StormSlopeOf(9).sine, 0.8) + 0.564374) * 50 * kWidth;
    EXPECT_NEAR(Rate("SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", 1, 1), interrill, 1e-9);
    EXPECT_NEAR(Rate("SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", 1, 1), 15 * steep * 72.6 * 50 * kWidth,
                1e-9);
    for (const char* name : {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
                             "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                             "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG"})
        EXPECT_EQ(Rate(name, 2, 1), 0) << name << ": a day without erosivity";
    // A negative steepness detaches as its size.
    const double before = Average(0, 2);
    Fill("SEG_STEEP", [](int, int) { return -9; }, "U_PERCENT_SLOPE");
    EXPECT_EQ(Average(0, 2), before);
}

TEST_F(StormDetach, ASegmentWithoutErosivityDoesNotLengthenItsSection) {
    erosivity = [](int d, int s) { return d == 0 && s == 1 ? 0.0 : 1.0; };
    Erosivity();
    EXPECT_EQ(Average(0, 1), 0);
    EXPECT_NEAR(Average(0, 2), AverageFrom(50), 1e-9) << "the running length before the dry segment";
    EXPECT_NEAR(Average(1, 2), AverageFrom(100), 1e-9);
}

TEST_F(StormDetach, ASegmentNoSectionReachesHasNoRatesOnAnyDay) {
    Fill("BOTTOM_SEG_IN_SECTION", [](int, int) { return 1; });
    EXPECT_NEAR(Average(0, 1), AverageFrom(50), 1e-9);
    for (const char* name : {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
                             "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                             "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG"}) {
        const std::vector<double> rates = testenv::DayValues(slope, name, 2, "U_POUND_P_FT");
        ASSERT_FALSE(rates.empty()) << name;
        for (size_t d = 0; d < rates.size(); ++d) ASSERT_EQ(rates[d], 0) << name << ", day " << d;
    }
}

TEST_F(StormDetach, ByRunoffTheDischargeGivesTheTopLengthUnlessItDoesNotRise) {
    Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_RUNOFF");
    // Discharges 0.01, 0.03 and 0.04: the second segment starts at 50 x 0.01 / 0.02 = 25 ft,
    // the third at 50 x 0.03 / 0.01 = 150 ft.
    Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return s == 0 ? 0.01 : s == 1 ? 0.03 : 0.04; },
         "U_FT3_P_FT_P_SEC");
    EXPECT_NEAR(Average(0, 0), AverageFrom(0), 1e-9);
    EXPECT_NEAR(Average(0, 1), AverageFrom(25), 1e-9);
    EXPECT_NEAR(Average(0, 2), AverageFrom(150), 1e-9);
    // A discharge that does not rise takes the running length.
    Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return s == 0 ? 0.01 : 0.005; }, "U_FT3_P_FT_P_SEC");
    EXPECT_NEAR(Average(0, 1), AverageFrom(50), 1e-9);
    EXPECT_NEAR(Average(0, 2), AverageFrom(100), 1e-9);
}

TEST_F(StormDetach, ThePortionsAreThoseOfTheFirstErodingDayAndZeroWithTheSwitchOff) {
    Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_RUNOFF");
    // Day 0 is dry; on day 1 the last segment starts at 150 ft, on the later days at 100 ft.
    erosivity = [](int d, int) { return d == 0 ? 0.0 : 1.0; };
    Erosivity();
    Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE",
         [](int d, int s) { return d == 1 ? (s == 0 ? 0.01 : s == 1 ? 0.03 : 0.04) : 0.01 * (s + 1); },
         "U_FT3_P_FT_P_SEC");
    const StormSlope nine = StormSlopeOf(9);
    const DetachPortions own = DetachPortionsOf(nine, 200), plot = DetachPortionsOf(nine, 72.6);
    EXPECT_NEAR(Portion("SEG_DETACH_INTERRILL_PORTION", 2), own.interrill, 1e-12);
    EXPECT_NEAR(Portion("SEG_DETACH_RILL_PORTION", 2), own.rill, 1e-12);
    EXPECT_NEAR(Portion("SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION", 2), plot.interrill, 1e-12);
    EXPECT_NEAR(Portion("SEG_DETACH_UNIT_PLOT_RILL_PORTION", 2), plot.rill, 1e-12);
    // The published split: interrill 0.5 P_i L over the whole L^1.5 S / 72.6^0.5.
    const double total = std::pow(200, 1.5) * nine.steep / std::sqrt(72.6);
    EXPECT_NEAR(own.interrill, 0.5 * nine.interrill * 200 / total, 1e-12);
    EXPECT_NEAR(own.interrill + own.rill, 1, 1e-12);
    Fill("SLOPE_USE_NEW_SED_SORTING", [](int, int) { return 0; });
    for (const char* name : {"SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION",
                             "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION", "SEG_DETACH_UNIT_PLOT_RILL_PORTION"})
        EXPECT_EQ(Portion(name, 2), 0) << name;
}

TEST_F(StormDetach, TheSegmentWalkTakesItsTopFromTheSegmentsThatDrainIntoIt) {
    ASSERT_EQ(SlopeCore::Param(slope, "SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0,
                                                                      kVariantInterval, nullptr),
              1);
    // Segment 2 takes half of segment 0 and all of segment 1; lengths to the bottoms 50 and 150.
    Fill("SEG_INPUT_SEG_NUM", [](int s, int j) { return s == 1 && j == 0 ? 0 : s == 2 && j < 2 ? j : -1; });
    Fill("SEG_INPUT_SEG_PORTION", [](int s, int j) { return s == 2 && j == 0 ? 0.5 : 1.0; }, "U_FRACTION");
    Fill("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return s == 0 ? 50 : 150; }, "U_FOOT");
    EXPECT_NEAR(Average(0, 0), AverageFrom(0), 1e-9);
    EXPECT_NEAR(Average(0, 1), AverageFrom(50), 1e-9);
    EXPECT_NEAR(Average(0, 2), AverageFrom(175), 1e-9);
    // By runoff: inflow 0.5 x 0.01 + 0.02 against 0.03 gives 50 x 0.025 / 0.005 = 250 ft; the
    // second segment's inflow 0.01 against 0.02 gives 50 ft.
    Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_RUNOFF");
    EXPECT_NEAR(Average(0, 2), AverageFrom(250), 1e-9);
    EXPECT_NEAR(Average(0, 1), AverageFrom(50), 1e-9);
    // An outflow below the inflow falls back to the lengths.
    Fill("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [](int, int s) { return s == 2 ? 0.01 : 0.02; }, "U_FT3_P_FT_P_SEC");
    EXPECT_NEAR(Average(0, 2), AverageFrom(175), 1e-9);
}

/// Three segments of 50 ft on the profile's own daily inputs but erosivity, discharge and
/// erosion length, which are held; the last segment is drained into by the others.
struct StormDetachRerun : testenv::LayeredSlopeTest {
    void SetUp() override {
        Store({50, 50, 50}, {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_DETACH_INTERRILL_PORTION"});
        ASSERT_FALSE(HasFatalFailure());
        // For the segment walk: the second segment takes the first, the last both.
        FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int j) { return s == 1 && j == 0 ? 0 : s == 2 && j < 2 ? j : -1; });
        FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1.0; }, "U_FRACTION");
        testenv::HoldInput(slope, "SEG_SIM_DAY_EROSIVITY", [](int, int) { return 1.0; });
        testenv::HoldInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [](int, int s) { return 50.0 * (s + 1); },
                           "U_FOOT");
    }
    /// The discharges 0.01, 0.02 and 0.05 ft3/ft/s, the second's on the first day the one given.
    void Discharge(double second) {
        testenv::HoldInput(
            slope, "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE",
            [=](int d, int s) { return s == 1 ? (d == 0 ? second : 0.02) : s == 2 ? 0.05 : 0.01; },
            "U_FT3_P_FT_P_SEC");
        catalog.Run();
    }
    std::vector<double> Average(int segment) {
        return testenv::DayValues(slope, "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", segment, "U_POUND_P_FT");
    }
};

TEST_F(StormDetachRerun, AnEditOfOneSegmentsDischargeChangesItAndTheSegmentsBelowIt) {
    for (const char* approach : {"SLOPE_APPROACH_LINEAR_PIECE_BASED", "SLOPE_APPROACH_BY_SEGMENT"}) {
        SlopeCore::Param(slope, "SLOPE_APPROACH")->DoCmdSetStr(approach, 0, 0, kVariantInterval, nullptr);
        Discharge(0.02);
        const std::vector<double> first = Average(0), last = Average(2);
        ASSERT_GT(last[0], 0) << approach;
        // More runoff from the middle segment on the first day: the last one starts elsewhere on
        // that day alone, the first keeps its rates.
        Discharge(0.025);
        EXPECT_EQ(Average(0), first) << approach;
        const std::vector<double> after = Average(2);
        EXPECT_NE(after[0], last[0]) << approach;
        EXPECT_EQ(std::vector<double>(after.begin() + 1, after.end()), std::vector<double>(last.begin() + 1, last.end()))
            << approach;
    }
}

}  // namespace
