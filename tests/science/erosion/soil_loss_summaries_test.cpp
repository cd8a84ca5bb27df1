// The erosion summaries through the engine: the erosion work of two segments by hand (and 0 for a
// segment or slope without length), the soil loss with tillage translocation, the eroding
// parts' day and annual soil loss of the slope delivery (730 days summing to 10 give 5, a day
// on which every segment deposits 0), and the sum of a segment's days without the no value.
#include "science/erosion/soil_loss_summaries.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/erosion/erosion_days.h"
#include "tests/science/slope/day_inputs.h"

namespace {

using testenv::FillInput;
using testenv::SlopeCore;

constexpr double kNoValue = -1.0e8;
constexpr double kGravity = 9.80665;

struct Summaries : testenv::LayeredSlopeTest {
    void SetUp() override {
        // Stops the set-up when Store fails, as a fatal failure in a called function does not end
        // its caller.
        ASSERT_NO_FATAL_FAILURE(
            Store({50, 100}, {"SEG_EROSION_WORK", "SLOPE_EROSION_WORK", "SEG_TOTAL_SOIL_LOSS_PER_AREA"}));
    }
};

TEST_F(Summaries, ErosionWorkLiftsEachSegmentsLossToItsSectionBottom) {
    // Segment 0 loses soil and segment 1 gains it; the negative loss must carry through as
    // negative work.
    FillInput(slope, "SEG_SOIL_LOSS", [](int s, int) { return s == 0 ? 4.0 : -1.0; }, "U_TON_P_AC_YR");
    FillInput(slope, "SEG_LENGTH_TO_TOP", [](int s, int) { return s == 0 ? 0.0 : 50.0; }, "U_FOOT");
    FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int s, int) { return s == 0 ? 50.0 : 150.0; }, "U_FOOT");
    FillInput(slope, "SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM", [](int s, int) { return s == 0 ? 6.0 : 2.0; },
              "U_FOOT");
    catalog.Run();
    // By hand in SI: ton/ac/yr to kg/m2/yr, feet to metres.
    const double perTonAcre = 907.18474 / 4046.8564224, ft = 0.3048;
    // In SI, segment 0 gives 0.897 kg/m2 * 9.80665 * 1.829 m = 16.08 J/m2 and segment 1 gives
    // -0.224 * 9.80665 * 0.610 = -1.34 J/m2.
    const double loss[] = {4 * perTonAcre, -1 * perTonAcre}, length[] = {50 * ft, 100 * ft},
                 height[] = {6 * ft, 2 * ft};
    double work = 0;
    for (int s = 0; s < 2; ++s) {
        EXPECT_NEAR(SlopeCore::Param(slope, "SEG_EROSION_WORK")->GetFloat(s, 0, kVariantInterval, "U_JOULE_P_M2"),
                    loss[s] * kGravity * height[s], 1e-9)
            << s;
        // The slope value is a mean weighted by length, not a plain sum: (16.08 * 50 - 1.34 * 100)
        // / 150 = 4.47 J/m2.
        work += loss[s] * length[s] * kGravity * height[s];
    }
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_EROSION_WORK", "U_JOULE_P_M2"), work / (150 * ft), 1e-9);

    // A segment without length gets 0; a slope without length 0 too.
    FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int s, int) { return s == 0 ? 0.0 : 150.0; }, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(SlopeCore::Param(slope, "SEG_EROSION_WORK")->GetFloat(0, 0, kVariantInterval, nullptr), 0);
    // Segment 0 now has no weight, so the slope's mean is the value of segment 1 alone.
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_EROSION_WORK", "U_JOULE_P_M2"), loss[1] * kGravity * height[1], 1e-9);
    // The bottom of segment 1 moves up to its top at 50 ft. Both lengths are then 0, and the
    // weighted mean would otherwise be 0 / 0.
    FillInput(slope, "SEG_LENGTH_TO_BOTTOM", [](int s, int) { return s == 0 ? 0.0 : 50.0; }, "U_FOOT");
    catalog.Run();
    EXPECT_EQ(SlopeCore::Value(slope, "SLOPE_EROSION_WORK", nullptr), 0);
    EXPECT_EQ(SlopeCore::Values(slope, "SEG_EROSION_WORK", nullptr), (std::vector<double>{0, 0}));
}

TEST_F(Summaries, TheTotalSoilLossAddsTheTillageTranslocation) {
    FillInput(slope, "SEG_SOIL_LOSS", [](int s, int) { return s == 0 ? 4.0 : -1.0; }, "U_TON_P_AC_YR");
    // The translocation is added with its sign: 4 + 0.5 = 4.5 and -1 - 2 = -3.
    FillInput(slope, "SEG_TILL_TRANS_PER_AREA", [](int s, int) { return s == 0 ? 0.5 : -2.0; }, "U_TON_P_AC_YR");
    catalog.Run();
    const std::vector<double> total = SlopeCore::Values(slope, "SEG_TOTAL_SOIL_LOSS_PER_AREA", "U_TON_P_AC_YR");
    // Checked fatally because the lines below index both segments.
    ASSERT_EQ(total.size(), 2u);
    EXPECT_NEAR(total[0], 4.5, 1e-12);
    EXPECT_NEAR(total[1], -3.0, 1e-12);
}

TEST_F(Summaries, TheErodingPartsLoseTheirWeightedDetachmentAndADepositingDayNothing) {
    for (const char* name : {"SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE", "SLOPE_EROD_FRAC_SOIL_LOSS"})
        SlopeCore::Param(slope, name);
    // Two years of 365 days, so that a sum over all days and an annual value differ by a factor of
    // 2.
    const int n = testenv::HoldDayAxis(slope, 730);
    // Segment 1 erodes over half its length: weights 50 and 50, detachment 3 and 1 -> 2.
    FillInput(slope, "SEG_SIM_DAY_ERODING_FRACTION", [](int, int s) { return s == 0 ? 1.0 : 0.5; });
    // The weighted day value is (50 * 15 + 50 * 5) / 100 / n = 10 / n. Weighting by the full
    // lengths of 50 and 100 ft would give 8.33 / n, so the check tells the two apart.
    FillInput(slope, "SEG_SIM_DAY_DETACH", [n](int, int s) { return (s == 0 ? 15.0 : 5.0) / n; }, "U_TON_P_AC");
    catalog.Run();
    EXPECT_NEAR(SlopeCore::Param(slope, "SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE")->GetFloat(3, 0, kVariantInterval,
                                                                                           "U_TON_P_AC"),
                10.0 / n, 1e-15);
    EXPECT_NEAR(SlopeCore::Value(slope, "SLOPE_EROD_FRAC_SOIL_LOSS", "U_TON_P_AC_YR"), 5, 1e-9)
        << "730 days summing to 10";
    // On day 0 no part of the slope erodes and the total weight is 0; the day must give 0 rather
    // than a division by it.
    FillInput(slope, "SEG_SIM_DAY_ERODING_FRACTION", [](int d, int s) { return d == 0 ? 0.0 : s == 0 ? 1.0 : 0.5; });
    catalog.Run();
    EXPECT_EQ(SlopeCore::Param(slope, "SLOPE_SIM_DAY_EROD_FRAC_SOIL_LOSS_RATE")->GetFloat(0, 0, kVariantInterval, nullptr),
              0)
        << "every segment deposits";
}

TEST_F(Summaries, TheDaySumOfASegmentLeavesTheNoValueOut) {
    testenv::HoldDayAxis(slope, 5);
    // The fourth value is -100005000, which is 5000 away from the no value and so inside the 0.01
    // % band of 10000. An exact comparison would let it into the sum.
    const double days[] = {1.0, kNoValue, 3.0, kNoValue * (1 + 5e-5), 0.5};
    CAttr* detach = FillInput(slope, "SEG_SIM_DAY_DETACH", [&](int d, int s) { return s == 1 ? days[d] : 7.0; },
                              "U_TON_P_AC");
    ASSERT_NE(detach, nullptr);
    // Only 1 + 3 + 0.5 remain. Segment 0 holds 7 on each day, so reading the wrong column would
    // show.
    EXPECT_DOUBLE_EQ(SegSimDayDetachPortion(1, 5, detach, "U_TON_P_AC"), 4.5)
        << "the no value and a value within 0.01 % of it are left out";
    // Five days are stored but three are asked for: 3 * 7 = 21, where all five would give 35.
    EXPECT_DOUBLE_EQ(SegSimDayDetachPortion(0, 3, detach, "U_TON_P_AC"), 21.0) << "the first count days";
    // A null parameter is accepted and counts as no detachment.
    EXPECT_EQ(SegSimDayDetachPortion(0, 3, nullptr, "U_TON_P_AC"), 0);
}

}  // namespace
