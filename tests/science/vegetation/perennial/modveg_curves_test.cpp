// The perennial model's small functions: the three-point curve against its closed form, the
// removal-height coefficients, the asymptotic take and the last digit of an on/off code.
#include <gtest/gtest.h>

#include <cmath>

#include "science/vegetation/perennial/modveg_curves.h"

namespace {

/// The standing-stem curve through (0, 0), (0.5, 0.34), (1, 1) in closed form.
double StemCurve(double x) {
    if (x <= 0.5) return 0.34 * std::pow(2 * x, 3);
    double u = 2 * x - 1;
    return 0.34 + 1.02 * u - 0.06 * u * u - 0.3 * u * u * u;
}

TEST(PerennCurve, AgreesWithTheClosedFormAtElevenPoints) {
    for (int i = 0; i <= 10; ++i) {
        double x = i / 10.0;
        EXPECT_NEAR(PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, x), StemCurve(x), 1e-12) << x;
    }
    EXPECT_DOUBLE_EQ(PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, 0.5), 0.34);
    EXPECT_DOUBLE_EQ(PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, 1), 1);
}

TEST(PerennCurve, SeriesFormAndNegativesStoredAsZero) {
    CFloatArray xs, ys;
    for (double x : {0.0, 0.25, 0.75, 1.0}) xs.Add(x);
    // The juvenile limit through (0, w), (m, (w + 1) / 2), (1, 1) with w = 0.2, m = 0.4.
    CurveThreePointCubic(0, 0.4, 1, 0.2, 0.6, 1, xs, ys);
    ASSERT_EQ(ys.GetSize(), 4);
    EXPECT_DOUBLE_EQ(ys[0], 0.2);
    EXPECT_DOUBLE_EQ(ys[3], 1);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(ys[i], PerennCurveValue(0, 0.4, 1, 0.2, 0.6, 1, xs[i]));
    // A curve falling below 0 beyond its last point.
    EXPECT_EQ(PerennCurveValue(0, 0.5, 1, 1, 0.5, 0, 3), 0);
}

TEST(PerennRemovalHtImpact, Coefficients) {
    const std::pair<const char*, double> cases[] = {
        {"VEG_PERENN_REMOVAL_HT_IMPACT_NO_DEPENDENCE", 0}, {"VEG_PERENN_REMOVAL_HT_IMPACT_HIGH", 2.0},
        {"VEG_PERENN_REMOVAL_HT_IMPACT_MED", 1.5},         {"VEG_PERENN_REMOVAL_HT_IMPACT_LOW", 1.0},
        {"veg_perenn_removal_ht_impact_low", 0},           {"", 0}};
    for (const auto& [choice, coeff] : cases) EXPECT_EQ(PerennRemovalHtImpactCoeff(choice), coeff) << choice;
}

TEST(PerennAsymptoticTake, FreeAndSlowParts) {
    const struct {
        double take, available, below, floor, result;
    } cases[] = {
        {30, 100, 60, 20, 30},                             // within the free 40
        {60, 100, 60, 20, 40 + 20 * std::pow(0.75, 0.5)},  // 20 into a slow part of 40
        {30, 50, 60, 20, 30 * 0.75},                       // all slow: 30 above the floor
        {10, 20, 60, 20, 0},                               // at the floor
        {10, 5, 60, 20, 0},                                // below the floor
        {1100, 100, 60, 20, 40},                           // excess / slow of 26.5: the free part
    };
    for (const auto& c : cases) {
        double take = c.take;
        PerennAsymptoticTake(&take, c.available, c.below, c.floor);
        EXPECT_NEAR(take, c.result, 1e-6) << c.take << " of " << c.available;
    }
    double take = 60;
    PerennAsymptoticTake(&take, 100, 60, 20);
    EXPECT_NEAR(take, 57.32, 0.005);
}

TEST(ModVegLastDigit, Codes) {
    const std::pair<int, int> cases[] = {{0, 0},   {3, 3},    {10, 10}, {13, 3},
                                         {132, 2}, {1213, 3}, {101, 1}, {200, 10}};
    for (const auto& [code, digit] : cases) EXPECT_EQ(ModVegLastDigit(code), digit) << code;
}

}  // namespace
