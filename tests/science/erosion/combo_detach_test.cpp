// The design-storm detachment of a combination on the real catalog: the five rates of an
// eroding day worked by hand, none on a day without erosivity, the point rate at a top of no
// length, the portions of the first eroding day or none with the sorting off, a signed
// steepness, an external combination and the one-day form.
#include "science/erosion/design_storm_detach.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/science/erosion/combo_day_fixture.h"

namespace {

constexpr int kDays = 4;
constexpr double kK = 0.3, kEI = 150, kC = 0.4, kM = 0.5;
constexpr const char* kRates[] = {"SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_TOP",
                                  "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM", "SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                                  "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG"};
constexpr const char* kPortions[] = {"COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION",
                                     "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION", "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};

/// The five rates of a day by hand, lb per ft of width.
std::vector<double> HandRates(double steep, double top, double bottom) {
    const double s = std::sin(std::atan(steep / 100));
    const double fs = s < 0.0896377 ? 10.8 * s + 0.0319128 : 16.8 * s - 0.505913, pi = 3 * std::pow(s, 0.8) + 0.564374;
    const double a = kK * kEI * kC, l = a * fs, x = l / std::pow(72.6, kM), length = bottom - top;
    const double w = length * 2000 / 43560;
    return {(std::pow(bottom, kM + 1) - std::pow(top, kM + 1)) * x / length * w,
            top > 0 ? std::pow(top, kM) * x * w : 0, std::pow(bottom, kM) * x * w, a * 0.5 * pi * w, l * 72.6 * w};
}

struct ComboDetach : testenv::ComboDayTest {
    CSubObj* combo = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build(kDays, kDays));
        combo = Prepared(Combo(100, 9));
        ASSERT_NE(combo, nullptr);
    }
    CSubObj* Prepared(CSubObj* c) {
        if (!c) return nullptr;
        Hold(c, "SIM_DAY_EROSIVITY_COMBO", {0, 10, 10, 10}, nullptr);
        Hold(c, "SIM_DAY_STEEP", Every(kDays, 9), "U_PERCENT_SLOPE");
        Hold(c, "SIM_DAY_EROSION_LENGTH_TO_TOP", {0, 0, 20, 50}, "U_FOOT");
        Hold(c, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", {100, 100, 120, 150}, "U_FOOT");
        Hold(c, "SIM_DAY_SLOPE_LENGTH_EXPON", Every(kDays, kM), nullptr);
        Hold(c, "SIM_DAY_C_PLUS", Every(kDays, kC), "U_FRACTION");
        Hold(c, "MAN_DAY_ERODIBILITY", Every(kDays, kK), "U_ENGLISH_EROD");
        return c;
    }
    std::vector<double> Rate(CSubObj* c, int k) { return Values(c, kRates[k], "U_POUND_P_FT"); }
    double Portion(CSubObj* c, int k) { return Values(c, kPortions[k], nullptr).at(0); }
};

TEST_F(ComboDetach, EachErodingDaysRatesAndTheFirstErodingDaysPortions) {
    HoldText(control, "SIM_CNTRL_USE_NEW_SED_ENRICHMENT", "Yes");
    FnSimDayDetachmentRateAvg(nullptr, combo);
    for (int k = 0; k < 5; ++k) {
        const std::vector<double> days = Rate(combo, k);
        ASSERT_EQ(days.size(), static_cast<size_t>(kDays)) << kRates[k];
        EXPECT_EQ(days[0], 0) << kRates[k] << " no erosivity";
        for (int d = 1; d < kDays; ++d) {
            const double tops[] = {0, 0, 20, 50};
            const double expected = HandRates(9, tops[d], tops[d] + 100)[k];
            EXPECT_NEAR(days[d], expected, 1e-9 * std::max(1.0, expected)) << kRates[k] << " day " << d;
        }
    }
    EXPECT_EQ(Rate(combo, 1)[1], 0) << "the point rate at a top of no length";
    // The portions of day 1, whose bottom is 100 ft.
    const double s = std::sin(std::atan(0.09)), fs = 10.8 * s + 0.0319128, pi = 3 * std::pow(s, 0.8) + 0.564374;
    const double total = std::pow(100, 1.5) * fs / std::sqrt(72.6);
    EXPECT_NEAR(Portion(combo, 0), 0.5 * pi * 100 / total, 1e-12);
    EXPECT_NEAR(Portion(combo, 1), 1 - 0.5 * pi * 100 / total, 1e-12);
    const double plot = std::pow(72.6, 1.5) * fs / std::sqrt(72.6);
    EXPECT_NEAR(Portion(combo, 2), 0.5 * pi * 72.6 / plot, 1e-12);
    // With the sorting off the portions are 0; a steepness stored signed gives the same rates.
    HoldText(control, "SIM_CNTRL_USE_NEW_SED_ENRICHMENT", "No");
    Hold(combo, "SIM_DAY_STEEP", Every(kDays, -9), "U_PERCENT_SLOPE");
    const std::vector<double> before = Rate(combo, 0);
    FnSimDayDetachmentRateAvg(nullptr, combo);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Portion(combo, k), 0) << kPortions[k];
    EXPECT_EQ(Rate(combo, 0), before);
}

TEST_F(ComboDetach, AnExternalCombinationHoldsZeroInAllNine) {
    CSubObj* external = Prepared(Combo(100, 9, "COMBO_TYPE_EXTERNAL"));
    ASSERT_NE(external, nullptr);
    FnSimDayDetachmentRateAvg(nullptr, external);
    for (int k = 0; k < 5; ++k)
        for (double v : Rate(external, k)) EXPECT_EQ(v, 0) << kRates[k];
    for (int k = 0; k < 4; ++k) EXPECT_EQ(Portion(external, k), 0) << kPortions[k];
}

TEST_F(ComboDetach, AOneDayCombinationWritesIndexZeroOfTheAverageAndInterrillRates) {
    HoldText(combo, "COMBO_SIM_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", {10}, "U_FOOT");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", {110}, "U_FOOT");
    FnSimDayDetachmentRateAvg(nullptr, combo);
    // No cover-plus factor and no length factor: the rates per unit length.
    const std::vector<double> hand = HandRates(9, 10, 110);
    const double perLength = 1 / kC / (100 * 2000.0 / 43560) * (2000.0 / 43560);
    EXPECT_NEAR(Values(combo, kRates[0], nullptr)[0], hand[0] * perLength, 1e-9);
    EXPECT_NEAR(Values(combo, kRates[3], nullptr)[0], hand[3] * perLength, 1e-9);
}

}  // namespace
