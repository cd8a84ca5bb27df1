// The daily runoff values along a slope: the added strip width (a flat segment, a strip no
// rougher than the segment above, the smallest and largest widths), and through the engine on a
// profile of three 50 ft segments with stored curve numbers, roughness and erosivity: the design
// discharge at the bottom from the 10-year storm's runoff, days without erosivity, the erosion
// length by length, a strip that takes up run-on or only records its width, two sections and a
// frontslope section routed apart, and the network of input segments against the same profile
// by sections, with a segment fed by two halves.
#include "science/hydrology/runoff_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/common/particles.h"
#include "tests/science/hydrology/runoff_core.h"

namespace {

using testenv::ExpectNear;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::RunoffValues;
using testenv::SlopeCore;

constexpr const char* kDischarge = testenv::kDischargeUnit;

TEST(StripAddedWidth, TheDepthDifferenceGivesTheWidthWithinItsBounds) {
    const StripCoeffs coeffs{3.44, 15, 3, 1.0};
    const double steep = 0.06, sinAngle = std::sin(std::atan(steep));
    // A rougher strip below a smooth segment: the width from the depth difference.
    const StripWidth rough = StripAddedWidth(0.01, 0.3, coeffs, 0.05, steep, sinAngle);
    const double depth = std::pow(0.01 * 0.3 / (1.49 * std::sqrt(sinAngle)), 0.6);
    const double depthUp = std::pow(0.01 * 0.05 / (1.49 * std::sqrt(sinAngle)), 0.6);
    EXPECT_NEAR(rough.depth, depth, 1e-12);
    EXPECT_NEAR(rough.unrestricted, (depth - depthUp) * 3.44 / steep, 1e-12);
    EXPECT_NEAR(rough.width, std::min(15.0, rough.unrestricted), 1e-12);
    const struct {
        const char* what;
        double q, n, nUp, steepUp, sinAngle;
        double width;
    } cases[] = {
        {"a flat segment", 0.01, 0.3, 0.05, steep, 0, 0},
        {"below a flat segment", 0.01, 0.3, 0.05, 0, sinAngle, 0},
        {"no discharge", 0, 0.3, 0.05, steep, sinAngle, 0},
        {"no rougher than above", 0.01, 0.05, 0.05, steep, sinAngle, 0},
        {"smoother than above", 0.01, 0.04, 0.05, steep, sinAngle, 0},
    };
    for (const auto& c : cases) {
        const StripWidth w = StripAddedWidth(c.q, c.n, coeffs, c.nUp, c.steepUp, c.sinAngle);
        EXPECT_EQ(w.width, c.width) << c.what;
        EXPECT_TRUE(std::isfinite(w.depth)) << c.what;
    }
    // A tiny depth difference on a much rougher strip takes the smallest width, scaled by the
    // roughness ratio; a large one stops at the largest.
    const StripWidth small = StripAddedWidth(1e-7, 0.3, coeffs, 0.05, 0.5, sinAngle);
    EXPECT_NEAR(small.width, 3 * std::pow(0.25, 0.6), 1e-12);
    EXPECT_EQ(small.unrestricted, small.width);
    EXPECT_EQ(StripAddedWidth(100, 0.3, coeffs, 0.05, steep, sinAngle).width, 15);
}

TEST_F(RunoffValues, TheDesignDischargeAddsEachSegmentsExcessAndDaysWithoutErosivityGiveNone) {
    const double e = Excess(80);
    ASSERT_GT(e, 0);
    ExpectNear(Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge), {e * 50, e * 100, e * 150}, "design");
    ExpectNear(Day("SEG_SIM_DAY_DISCHARGE", 0, kDischarge), {e * 50, e * 100, e * 150}, "daily");
    ExpectNear(Day("SEG_SIM_DAY_STRIP_ADD_WIDTH", 0, "U_FOOT"), {0, 0, 0}, "no strip on a uniform slope");
    ExpectNear(Day("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", 0, "U_FOOT"), {50, 100, 150}, "by runoff");
    ExpectNear(Day("SEG_SIM_DAY_RUNOFF", 0, "U_INCH"), std::vector<double>(3, e * 43200), "routed runoff");
    // The transport capacity at the bottom: q x 250000 x the factor x sin(theta).
    EXPECT_NEAR(Day("SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", 0, "U_POUND_P_FT")[2],
                e * 150 * 250000 * std::sin(std::atan(0.06)), 1e-6);

    // An odd day has no erosivity: no daily or design runoff, while the varied flow runs off.
    ExpectNear(Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 1, kDischarge), {0, 0, 0}, "design, no erosivity");
    ExpectNear(Day("SEG_SIM_DAY_DISCHARGE", 1, kDischarge), {0, 0, 0}, "daily, no erosivity");
    const double varied = CurveNumberRunoff(std::pow(0.127 * 100, 0.662), 0.2, 80) / 43200;
    ExpectNear(Day("SEG_SIM_DAY_VARIED_DISCHARGE", 1, kDischarge), {varied * 50, varied * 100, varied * 150}, "varied");
    EXPECT_NEAR(testenv::DayValues(slope, "SLOPE_SIM_DAY_VARIED_RUNOFF", 0, "U_INCH")[1], varied * 43200, 1e-9)
        << "the length-weighted mean depth of the varied flow";

    CAttr* approach = SlopeCore::Param(slope, "SLOPE_LENGTH_APPROACH");
    approach->SetStr("SLOPE_LENGTH_APPROACH_BY_LENGTH", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    catalog.Run();
    ExpectNear(Day("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", 1, "U_FOOT"), {50, 100, 150}, "by length, no runoff");
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(RunoffValues, AStripAheadOfASegmentTakesUpRunOnOnlyWhenTheCoefficientsSaySo) {
    cn = {80, 60, 80};
    n = {0.05, 0.3, 0.05};
    Segments();
    const double e0 = Excess(80), e1 = Excess(60);
    const std::vector<double> width = Day("SEG_SIM_DAY_STRIP_ADD_WIDTH", 0, "U_FOOT");
    ASSERT_GT(width[1], 0) << "the rougher strip widens the flow ahead of it";
    EXPECT_EQ(width[0], 0) << "nothing enters the first segment";
    const double q1 = Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge)[1];
    EXPECT_NEAR(q1, e1 * 50 + e0 * 50 - (e0 - e1) * width[1], 1e-12) << "the run-on over the width is lost";

    CAttr* runOn =
        SlopeCore::Param(slope, "#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_USE_ADDED_STRIP_WIDTH_RUNOFF");
    ASSERT_NE(runOn, nullptr);
    ASSERT_EQ(runOn->SetStr("No", 0, 0, kVariantInterval, nullptr), 1);
    AnnounceChange(runOn);
    catalog.Run();
    EXPECT_NEAR(Day("SEG_SIM_DAY_STRIP_ADD_WIDTH", 0, "U_FOOT")[1], width[1], 1e-12) << "still stored";
    EXPECT_NEAR(Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge)[1], e1 * 50 + e0 * 50, 1e-12)
        << "nothing lost";
}

TEST_F(RunoffValues, ASegmentWithoutLengthPassesItsInflowOnAndAFlatStripStoresFiniteValues) {
    n = {0.05, 0.05, 0.3};
    Segments();
    FillInput(slope, "SEG_HORIZ", [](int s, int) { return s == 1 ? 0.0 : 75.0; }, "U_FOOT");
    FillInput(slope, "SEG_STEEP", [](int s, int) { return s == 2 ? 0.0 : 6.0; }, "U_PERCENT_SLOPE");
    catalog.Run();
    const double e = Excess(80);
    const std::vector<double> q = Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge);
    EXPECT_NEAR(q[1], q[0], 1e-15) << "no length adds nothing";
    EXPECT_NEAR(q[0], e * 75, 1e-12);
    EXPECT_EQ(Day("SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", 0, "U_RATE_FT_P_SEC")[1], 0);
    for (const char* name : {"SEG_SIM_DAY_STRIP_FLOW_DEPTH", "SEG_SIM_DAY_STRIP_ADD_WIDTH", "SEG_SIM_DAY_DESIGN_STORM_DTCDX"})
        for (double value : Day(name, 0, nullptr)) EXPECT_TRUE(std::isfinite(value)) << name;
    EXPECT_EQ(Day("SEG_SIM_DAY_STRIP_FLOW_DEPTH", 0, "U_FOOT")[2], 0) << "a flat strip has no flow depth";
}

TEST_F(RunoffValues, EachSectionIsRoutedFromNothingAndAFrontslopeFromItsLastSegmentUp) {
    const double e = Excess(80);
    CAttr* sections = SlopeCore::Param(slope, "NUM_SECTIONS");
    sections->SetCalcFn("");
    sections->SetCustom(true);
    sections->SetDimSize(2);
    AnnounceChange(sections);
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int k, int) { return k == 0 ? 0 : 2; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int k, int) { return k == 0 ? 1 : 2; });
    FillInput(slope, "FRONTSLOPE_SECTION", [](int, int) { return 0; });
    catalog.Run();
    ExpectNear(Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge), {e * 50, e * 100, e * 50}, "two sections");

    sections->SetDimSize(1);
    AnnounceChange(sections);
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int, int) { return 2; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int, int) { return 0; });
    FillInput(slope, "FRONTSLOPE_SECTION", [](int, int) { return 1; });
    catalog.Run();
    ExpectNear(Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge), {e * 150, e * 100, e * 50}, "frontslope");
}

TEST_F(RunoffValues, TheNetworkOfAChainMatchesTheSectionAndTwoHalvesFeedTheirMean) {
    cn = {80, 70, 60};
    Segments();
    const char* outputs[] = {"SEG_SIM_DAY_DISCHARGE", "SEG_SIM_DAY_VARIED_DISCHARGE", "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE",
                             "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM"};
    std::vector<std::vector<double>> linear;
    for (const char* name : outputs) linear.push_back(Day(name, 0, nullptr));
    CAttr* approach = SlopeCore::Param(slope, "SLOPE_APPROACH");
    approach->SetStr("SLOPE_APPROACH_BY_SEGMENT", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(approach);
    FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int j) { return j == 0 ? s - 1 : -1; });
    FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1.0; }, "U_FRACTION");
    catalog.Run();
    for (int k = 0; k < 4; ++k) ExpectNear(Day(outputs[k], 0, nullptr), linear[k], outputs[k], 1e-12);

    FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int j) { return s == 2 && j < 2 ? j : -1; });
    FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 0.5; }, "U_FRACTION");
    catalog.Run();
    const std::vector<double> q = Day("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", 0, kDischarge);
    const double e0 = Excess(80), e1 = Excess(70), e2 = Excess(60);
    ExpectNear(q, {e0 * 50, e1 * 50, e2 * 50 + 0.5 * (q[0] + q[1])}, "two halves: q_in is half of each");
}

}  // namespace

namespace {

using testenv::RunoffValues;

TEST_F(RunoffValues, ADayOfChangedInputsIsRoutedAsItWouldBeOnAnEarlierDay) {
    // The days repeat every two; a rougher, less runoff-prone upper segment on day 40 changes
    // that day down the slope, as the same change on day 0 does there.
    constexpr const char* kOutputs[] = {
        "SEG_SIM_DAY_RUNOFF", "SEG_SIM_DAY_DISCHARGE", "SEG_SIM_DAY_VARIED_DISCHARGE",
        "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM",
        "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_STRIP_ADD_WIDTH", "SEG_SIM_DAY_STRIP_FLOW_DEPTH"};
    const auto changeOn = [&](int day) {
        FillInput(slope, "SEG_SIM_DAY_ADJUSTED_CN", [=](int d, int s) { return s == 0 && d == day ? 60.0 : 80.0; });
        FillInput(slope, "SEG_SIM_DAY_MANNINGS_N", [=](int d, int s) { return s == 0 && d == day ? 0.01 : 0.05; });
        catalog.Run();
    };
    changeOn(40);
    std::vector<std::vector<double>> day40, day42, day2;
    for (const char* name : kOutputs) {
        day40.push_back(Day(name, 40, nullptr));
        day42.push_back(Day(name, 42, nullptr));
        day2.push_back(Day(name, 2, nullptr));
        // Every other day, the last one too, is the first or second day's, as a copy gives it.
        for (int s = 0; s < 3; ++s) {
            const std::vector<double> values = testenv::DayValues(slope, name, s, nullptr);
            ASSERT_EQ(static_cast<int>(values.size()), days) << name;
            for (int d = 0; d < days; ++d)
                if (d != 40) ASSERT_EQ(values[d], values[d % 2]) << name << ", segment " << s << ", day " << d;
        }
    }
    changeOn(0);
    for (size_t k = 0; k < std::size(kOutputs); ++k) {
        EXPECT_EQ(day40[k], Day(kOutputs[k], 0, nullptr)) << kOutputs[k];
        EXPECT_EQ(day42[k], day2[k]) << kOutputs[k] << ": the day after the change's period is as before";
    }
    EXPECT_GT(day40[6][1], 0) << "the strip ahead of the rougher segment below";
    EXPECT_NE(day40[3], day2[3]);
}

}  // namespace
