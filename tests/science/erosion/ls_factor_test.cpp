// The topographic factor of a profile's segments: the rill exponent, the slope-length exponent
// with its cover weighting and against the published exponents of low, moderate and high
// rill-to-interrill ratios, the published steepness values, the LS and centroid of a segment and
// of one without length; through the engine on stored daily inputs: the published shares of
// three equal segments with the slope's length-weighted LS, a frontslope section walked down in
// index with a section beyond the segments, the network of input segments by runoff and by
// length, and the exponent of a segment without a soil, of a frozen-soil climate and after an
// edit of one segment's cover.
#include "science/erosion/ls_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/slope/steepness.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::DayValues;
using testenv::ExpectNear;
using testenv::FillInput;
using testenv::MessageCapture;
using testenv::SlopeCore;

double Sine(double percent) {
    return std::sin(std::atan(percent / 100));
}

/// The LS of the standard form below 9 % at a distance (ft), the length raised to 15 ft.
double GentleLS(double percent, double distance, double m) {
    return (10.8 * Sine(percent) + 0.0319128) * std::pow(std::max(distance, 15.0) / 72.6, m);
}

TEST(RillExponent, FromFiveToSixHundredthsByTheBuriedResidueUnlessTheSoilIsDense) {
    const double full = std::sqrt(1 / (6.024744486282947e-6 * 0.55));  // the product reaches 1 at D = 0.45
    const struct {
        const char* what;
        double residue, density, b;
    } cases[] = {
        {"no buried residue", 0, 0.45, 0.05},
        {"the product at 1", full, 0.45, 0.06},
        {"the product beyond 1", 3 * full, 0.45, 0.06},
        {"the product at a half", full * std::sqrt(0.5), 0.45, 0.055},
        {"density 1", 5000, 1, 0.05},
    };
    for (const auto& c : cases) EXPECT_NEAR(RillExponent(c.residue, c.density), c.b, 1e-12) << c.what;
}

TEST(SlopeLengthExponent, TheCoverWeightAndThePriorLandUseShapeTheRillToInterrillTerm) {
    const struct {
        const char* what;
        double ratio, landUse, b, cover, betaLeft;
    } cases[] = {
        {"no cover, P = 1: twice the ratio", 0.5, 1, 0.05, 0, 1.0},
        {"P = 0", 1, 0, 0.05, 0, 0.45},
        {"cover weighted by 0.4 at b = 0.05", 1, 1, 0.05, 50, 2 * std::exp(-0.05 * 20 + 0.025 * 20)},
        {"cover weighted by 1 at b = 0.06", 1, 1, 0.06, 50, 2 * std::exp(-0.06 * 50 + 0.025 * 50)},
        {"no soil ratio", 0, 1, 0.05, 30, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RillInterrillBetaLeft(c.ratio, c.landUse, c.b, c.cover), c.betaLeft, 1e-12) << c.what;
    // Flat ground has no steepness term, so no length effect.
    EXPECT_EQ(RillInterrillSteepnessTerm(0), 0);
    EXPECT_EQ(SlopeLengthExponent(RillInterrillSteepnessTerm(0), 2), 0);
    EXPECT_NEAR(SteepnessFactor(false, 0, 100), 0.0319128, 1e-12);
    EXPECT_NEAR(SlopeLengthExponent(1.5, 2), 3.0 / 4, 1e-12);
}

// The published slope-length exponents for low, moderate and high ratios of rill to interrill
// erosion (beta of a half, one and two times F), with no cover and P = 1.
TEST(SlopeLengthExponent, ThePublishedExponentsOfLowModerateAndHighRatios) {
    const struct {
        double percent, low, moderate, high;
    } rows[] = {
        {1, 0.08, 0.15, 0.26}, {5, 0.25, 0.40, 0.57}, {10, 0.35, 0.52, 0.68},
        {20, 0.44, 0.61, 0.76}, {50, 0.54, 0.70, 0.82},
    };
    for (const auto& row : rows) {
        const double term = RillInterrillSteepnessTerm(row.percent);
        const double expected[] = {row.low, row.moderate, row.high};
        const double ratios[] = {0.25, 0.5, 1};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(SlopeLengthExponent(term, RillInterrillBetaLeft(ratios[k], 1, 0.05, 0)), expected[k], 0.01)
                << row.percent << " % at r = " << ratios[k];
    }
}

TEST(SegmentLS, ThePublishedSteepnessAndTheUnitPlotGiveOne) {
    EXPECT_NEAR(SteepnessFactor(false, 5, 100), 0.571, 0.01);
    EXPECT_NEAR(SteepnessFactor(false, 20, 100), 2.789, 0.01);
    EXPECT_NEAR(SteepnessFactor(false, 9, 100), 1, 1e-5);
    for (double m : {0.2, 0.5, 0.8}) EXPECT_NEAR(SegmentLSValues(false, 9, 0, 72.6, m).bottom, 1, 1e-5) << m;
}

TEST(SegmentLS, TheAverageAndTheCentroidOfASegmentAndOfOneWithoutLength) {
    const double m = 0.4;
    const SegmentLS first = SegmentLSValues(false, 6, 0, 150, m);
    EXPECT_NEAR(first.top, GentleLS(6, 15, m), 1e-12) << "the top raised to 15 ft";
    EXPECT_NEAR(first.bottom, GentleLS(6, 150, m), 1e-12);
    EXPECT_NEAR(first.average, first.bottom, 1e-12) << "nothing above the top";
    EXPECT_NEAR(first.centroid, 150 * (m + 1) / (m + 2), 1e-9);
    const SegmentLS lower = SegmentLSValues(false, 6, 100, 150, m);
    EXPECT_NEAR(lower.average, (GentleLS(6, 150, m) * 150 - GentleLS(6, 100, m) * 100) / 50, 1e-12);
    EXPECT_GT(lower.centroid, 125) << "detachment grows downslope";
    EXPECT_LT(lower.centroid, 150);
    // A segment without length has the LS and the position of its bottom.
    for (bool cold : {false, true}) {
        const SegmentLS none = SegmentLSValues(cold, 12, 80, 80, m);
        EXPECT_EQ(none.average, none.bottom) << cold;
        EXPECT_EQ(none.centroid, 80) << cold;
        EXPECT_TRUE(std::isfinite(none.average)) << cold;
    }
}

constexpr const char* kLSOutputs[] = {"SEG_S_VAL",         "SEG_SIM_DAY_S_VAL",  "SEG_SIM_DAY_LS_TOP_VAL",
                                      "SEG_SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_LS_VAL", "SEG_SIM_DAY_CENTROID_VAL",
                                      "SEG_SIM_DAY_L_VAL", "SLOPE_SIM_DAY_L_VAL"};

/// A profile of the test's segments at 6 % whose exponents and erosion lengths are stored.
struct LSFactor : testenv::LayeredSlopeTest {
    MessageCapture messages;

    void SetUp() override {}
    void Profile(const std::vector<double>& lengths) {
        Store(lengths, {});
        for (const char* name : kLSOutputs) SlopeCore::Param(slope, name);
        catalog.Run();
    }
    void Exponent(double m) {
        FillInput(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [=](int, int) { return m; }, "U_FRACTION");
    }
    void ErosionLengths(const std::vector<double>& feet) {
        FillInput(slope, "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", [=](int, int s) { return feet[s]; }, "U_FOOT");
    }
    double At(const char* name, int day, int segment, const char* unit = "U_NONE") {
        return DayValues(slope, name, segment, unit)[day];
    }
    void Choose(const char* name, const char* choice) {
        CAttr* attr = SlopeCore::Param(slope, name);
        attr->SetStr(choice, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(attr);
    }
};

// The published relation of equal segments: with m = 0.5, three equal segments of 15 ft or more
// lose soil in the proportions 0.192, 0.352 and 0.456.
TEST_F(LSFactor, ThreeEqualSegmentsShareTheSoilLossAsPublished) {
    Profile({50, 50, 50});
    ASSERT_FALSE(HasFatalFailure());
    Exponent(0.5);
    ErosionLengths({50, 100, 150});
    catalog.Run();
    const int day = days - 1;
    double total = 0;
    std::vector<double> loss;
    for (int s = 0; s < 3; ++s) total += loss.emplace_back(At("SEG_SIM_DAY_LS_VAL", day, s) * 50);
    const double published[] = {0.192, 0.352, 0.456};
    for (int s = 0; s < 3; ++s) EXPECT_NEAR(loss[s] / total, published[s], 0.001) << s;
    EXPECT_NEAR(At("SLOPE_SIM_DAY_L_VAL", day, 0, "U_FRACTION"), total / 150, 1e-9) << "length-weighted LS";
    EXPECT_NEAR(total / 150, GentleLS(6, 150, 0.5), 1e-9) << "the slope's LS";
    EXPECT_EQ(At("SLOPE_SIM_DAY_L_VAL", day, 1, "U_FRACTION"), kNoValueFloat);
    EXPECT_EQ(At("SEG_SIM_DAY_L_VAL", 0, 2, "U_FRACTION"), kNoValueFloat);
    EXPECT_NEAR(At("SEG_SIM_DAY_LS_TOP_VAL", 0, 1), GentleLS(6, 50, 0.5), 1e-12);
    EXPECT_NEAR(At("SEG_SIM_DAY_LS_BOTTOM_VAL", 0, 1), GentleLS(6, 100, 0.5), 1e-12);
    EXPECT_NEAR(At("SEG_SIM_DAY_S_VAL", 0, 1), 10.8 * Sine(6) + 0.0319128, 1e-12);
    const double u = 100 / 72.6, w = 150 / 72.6;
    EXPECT_NEAR(At("SEG_SIM_DAY_CENTROID_VAL", 0, 2, "U_FOOT"),
                72.6 * (std::pow(w, 2.5) - std::pow(u, 2.5)) / 2.5 / ((std::pow(w, 1.5) - std::pow(u, 1.5)) / 1.5), 1e-9);

    // An erosion length shorter than the segment starts the erosion at the segment's top.
    ErosionLengths({50, 30, 150});
    catalog.Run();
    EXPECT_NEAR(At("SEG_SIM_DAY_LS_TOP_VAL", 0, 1), GentleLS(6, 0, 0.5), 1e-12);
    EXPECT_NEAR(At("SEG_SIM_DAY_CENTROID_VAL", 0, 1, "U_FOOT"), 30 * 1.5 / 2.5, 1e-9);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

TEST_F(LSFactor, DaysOfRepeatedExponentsTakeTheirValuesAndAChangedDayIsCalculated) {
    Profile({50, 50, 50});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(days, 12);
    // Exponents repeating every two days, but for day 9.
    const auto exponent = [](int d) { return d == 9 ? 0.3 : d % 2 ? 0.5 : 0.4; };
    FillInput(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", [=](int d, int) { return exponent(d); }, "U_FRACTION");
    ErosionLengths({50, 100, 150});
    catalog.Run();
    for (int d : {0, 1, 7, 9, 11}) {
        const SegmentLS ls = SegmentLSValues(false, 6, 50, 100, exponent(d));
        EXPECT_EQ(At("SEG_SIM_DAY_LS_TOP_VAL", d, 1), ls.top) << d;
        EXPECT_EQ(At("SEG_SIM_DAY_LS_BOTTOM_VAL", d, 1), ls.bottom) << d;
        EXPECT_EQ(At("SEG_SIM_DAY_LS_VAL", d, 1), ls.average) << d;
        EXPECT_NEAR(At("SEG_SIM_DAY_CENTROID_VAL", d, 1, "U_FOOT"), ls.centroid, 1e-12) << d;
    }
}

TEST_F(LSFactor, AFrontslopeSectionIsWalkedDownInIndexFromItsTopSegment) {
    Profile({50, 50, 50});
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(SlopeCore::Param(slope, "NUM_SECTIONS")->GetSize(), 1);
    // Segments of 12 % shorter than 15 ft, whose steepness factor grows with the length.
    for (int layer = 0; layer < 3; ++layer)
        ASSERT_GE(SlopeCore::Param(slope, "TOPO_STEEP")->DoCmdSetStr("12", layer, 0, -2, "U_PERCENT_SLOPE"), 0);
    catalog.Run();
    const double lengths[] = {4, 6, 8};
    FillInput(slope, "SEG_HORIZ", [&](int s, int) { return lengths[s]; }, "U_FOOT");
    Exponent(0.3);
    ErosionLengths({18, 14, 8});
    FillInput(slope, "FRONTSLOPE_SECTION", [](int, int) { return 1; });
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int, int) { return 2; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int, int) { return 0; });
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_HORIZ"), {4, 6, 8}, "lengths");
    const double p = SlopeCore::Values(slope, "SEG_STEEP", "U_PERCENT_SLOPE")[0];
    ASSERT_NEAR(p, 12, 1e-5);
    ExpectNear(SlopeCore::Values(slope, "SEG_S_VAL", "U_NONE"),
               {SteepnessFactor(false, p, 18), SteepnessFactor(false, p, 14), SteepnessFactor(false, p, 8)},
               "summed from segment 2 up", 1e-12);
    EXPECT_NEAR(At("SEG_SIM_DAY_S_VAL", 0, 1), SteepnessFactor(false, p, 14), 1e-12);
    EXPECT_NEAR(At("SEG_SIM_DAY_LS_TOP_VAL", 0, 1), SegmentLSValues(false, p, 8, 14, 0.3).top, 1e-12);

    // A section that names a segment beyond the profile stops there, with one report.
    FillInput(slope, "TOP_SEG_IN_SECTION", [](int, int) { return 1; });
    FillInput(slope, "BOTTOM_SEG_IN_SECTION", [](int, int) { return 5; });
    FillInput(slope, "FRONTSLOPE_SECTION", [](int, int) { return 0; });
    catalog.Run();
    ExpectNear(SlopeCore::Values(slope, "SEG_S_VAL", "U_NONE"),
               {0, SteepnessFactor(false, p, 6), SteepnessFactor(false, p, 14)}, "walked from segment 1", 1e-12);
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{"MB_LS_SECTION_BEYOND_SEGMENTS"});
}

TEST_F(LSFactor, ANetworkTakesTheTopFromTheRunoffOrFallsBackToTheInputsErosionLengths) {
    Profile({50, 50, 50});
    ASSERT_FALSE(HasFatalFailure());
    Choose("SLOPE_APPROACH", "SLOPE_APPROACH_BY_SEGMENT");
    Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_RUNOFF");
    FillInput(slope, "SEG_HORIZ", [](int, int) { return 50.0; }, "U_FOOT");
    FillInput(slope, "SEG_INPUT_SEG_NUM", [](int s, int j) { return j == 0 ? s - 1 : -1; });
    FillInput(slope, "SEG_INPUT_SEG_PORTION", [](int, int) { return 1.0; }, "U_FRACTION");
    Exponent(0.5);
    ErosionLengths({40, 90, 140});
    // Segment 2 adds no discharge to what segment 1 brings.
    const double discharge[] = {1e-3, 2e-3, 2e-3};
    FillInput(slope, "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", [&](int, int s) { return discharge[s]; });
    catalog.Run();
    const struct {
        const char* what;
        int segment;
        double top;
    } byRunoff[] = {
        {"nothing comes in", 0, 0},
        {"half the discharge comes in", 1, 50},
        {"no discharge added: the input's erosion length", 2, 90},
    };
    for (const auto& c : byRunoff) {
        EXPECT_NEAR(At("SEG_SIM_DAY_LS_TOP_VAL", 3, c.segment), GentleLS(6, c.top, 0.5), 1e-12) << c.what;
        EXPECT_NEAR(At("SEG_SIM_DAY_LS_BOTTOM_VAL", 3, c.segment), GentleLS(6, c.top + 50, 0.5), 1e-12) << c.what;
    }
    Choose("SLOPE_LENGTH_APPROACH", "SLOPE_LENGTH_APPROACH_BY_LENGTH");
    catalog.Run();
    EXPECT_NEAR(At("SEG_SIM_DAY_LS_TOP_VAL", 3, 1), GentleLS(6, 40, 0.5), 1e-12) << "by length";
    EXPECT_NEAR(At("SEG_SIM_DAY_CENTROID_VAL", 3, 0, "U_FOOT"), 50 * 1.5 / 2.5, 1e-9);
}

/// A slope of two 75 ft segments at 6 % on a soil of its own, whose daily cover inputs are stored
/// and whose climate is not a frozen-soil one.
struct LengthExponent : testenv::LayeredSlopeTest {
    MessageCapture messages;
    CSubObj* climate = nullptr;
    CFileObj* soil = nullptr;

    void SetUp() override {
        Store({75, 75}, {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_BETA_LEFT_SIDE", "SEG_SIM_DAY_RILL_EXP"});
        ASSERT_FALSE(HasFatalFailure());
        soil = catalog.File("soils\\test");
        ASSERT_NE(soil, nullptr);
        CAttr* soils = SlopeCore::Param(slope, "SOIL_PTR");
        soils->SetStr("soils\\test", 0, 0, kVariantInterval, nullptr);
        AnnounceChange(soils);
        climate = SlopeCore::Param(slope, "CLIMATE_PTR")->GetObj(0);
        ASSERT_NE(climate, nullptr);
        Frozen(0);
        FillInput(slope, "SEG_SIM_DAY_BURIED_RES_SUM", [](int d, int) { return d % 2 ? 300.0 : 0.0; }, "U_LB_P_AC_P_IN");
        FillInput(slope, "SEG_SIM_DAY_DENSITY", [](int, int) { return 0.45; }, "U_FRACTION");
        FillInput(slope, "SEG_SIM_DAY_PLU", [](int, int) { return 0.8; }, "U_FRACTION");
        FillInput(slope, "SEG_SIM_DAY_FRAC_SURF_COVER", [](int d, int) { return d % 3 * 0.25; }, "U_FRACTION");
        catalog.Run();
    }
    void Frozen(int on) { FillInput(climate, "CHOOSE_FROZEN_EI", [=](int, int) { return on; }); }
    double Ratio() { return SlopeCore::Value(soil, "SOIL_RILL_RATIO", "U_NONE"); }
};

TEST_F(LengthExponent, EachDayTakesTheSoilsRatioTheCoverAndTheRillExponent) {
    ASSERT_EQ(SlopeCore::Param(slope, "SEG_SOIL")->GetStr(1), "soils\\test");
    const double r = Ratio();
    ASSERT_GT(r, 0);
    const double sine = Sine(6), term = (sine / 0.0896377) / (3 * std::pow(sine, 0.8) + 0.564374);
    // The days of a segment against the relations, its cover percent by day.
    auto expectDays = [&](int segment, double (*coverPercent)(int)) {
        for (int d : {0, 1, 2, 5, 6, 13}) {
            const double b = 0.05 + 0.01 * std::min(1.0, 6.024744486282947e-6 * (d % 2 ? 90000 : 0) * 0.55);
            const double g = coverPercent(d) * (0.4 + 0.6 * (b - 0.05) / 0.01);
            const double left = r * (0.45 + 1.55 * 0.64) * std::exp(-b * g) / std::exp(-0.025 * g);
            EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_RILL_EXP", segment, "U_NONE")[d], b, 1e-12) << d;
            EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_BETA_LEFT_SIDE", segment, "U_NONE")[d], left, 1e-12) << d;
            EXPECT_NEAR(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", segment, "U_FRACTION")[d],
                        term * left / (1 + term * left), 1e-12)
                << d;
        }
    };
    expectDays(1, [](int d) { return d % 3 * 25.0; });

    // An edit of the second segment's cover: its exponents follow, the first keeps its own.
    const std::vector<double> first = DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0, "U_FRACTION");
    FillInput(slope, "SEG_SIM_DAY_FRAC_SURF_COVER", [](int d, int s) { return s ? 0.6 : d % 3 * 0.25; }, "U_FRACTION");
    catalog.Run();
    EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0, "U_FRACTION"), first);
    expectDays(1, [](int) { return 60.0; });

    // A segment without a soil has no rill-to-interrill term.
    CAttr* soils = SlopeCore::Param(slope, "SEG_SOIL");
    soils->SetCalcFn("");
    soils->SetCustom(true);
    soils->SetStr("", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    catalog.Run();
    EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 0, "U_FRACTION"), std::vector<double>(days, 0.0));
    EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_BETA_LEFT_SIDE", 0, "U_NONE"), std::vector<double>(days, 0.0));
    EXPECT_GT(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 1, "U_FRACTION")[0], 0);
}

TEST_F(LengthExponent, AFrozenSoilClimateTakesItsMethodsFixedExponent) {
    Frozen(1);
    CAttr* method = SlopeCore::Param(climate, "REQUIV_CALC_CHOICE");
    const struct {
        const char* method;
        const char* coefficient;  // null: none
        double value;
    } cases[] = {
        {"REQUIV_CALC_CHOICE_PULLMAN", "ERV_COEFF_NWRR_SLOPE_LEN_EXPON", 0.3},
        {"REQUIV_CALC_CHOICE_COLORADO_NW", "ERV_COEFF_RMOD_SLOPE_LEN_EXPON", 0.6},
        {"REQUIV_CALC_CHOICE_COLORADO_SW", "ERV_COEFF_RMOD_SLOPE_LEN_EXPON", 0.6},
    };
    // Without entries the coefficients keep their catalog default.
    method->SetStr(cases[0].method, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(method);
    catalog.Run();
    EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", 1, "U_FRACTION"), std::vector<double>(days, 0.5));
    for (const auto& c : cases) {
        CAttr* coeff = SlopeCore::Param(slope, (std::string("#RD:SLOPE_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:") +
                                                c.coefficient).c_str());
        ASSERT_NE(coeff, nullptr);
        coeff->SetFloat(c.value, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(coeff);
        method->SetStr(c.method, 0, 0, kVariantInterval, nullptr);
        AnnounceChange(method);
        catalog.Run();
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", s, "U_FRACTION"),
                      std::vector<double>(days, c.value))
                << c.method;
            EXPECT_EQ(DayValues(slope, "SEG_SIM_DAY_BETA_LEFT_SIDE", s, "U_NONE"), std::vector<double>(days, 0.0))
                << c.method;
        }
    }
    EXPECT_EQ(MessageCapture::Keys(), std::vector<std::string>{});
}

}  // namespace
