// The ridge formulas: the contouring factor's bounds and cases, the ridge roughness factor and
// its inverse.
#include "science/slope/ridge_formulas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double Sine(double percent) {
    return std::sin(std::atan(percent / 100));
}

}  // namespace

TEST(ContourEffectCalc, BoundsAndTheCasesThatGiveNoBenefit) {
    const double cmin = 0.1;
    // Rows straight downhill, no runoff, or a slope steeper than the critical one: no benefit.
    for (double h : {0.5, 2.0, 6.0}) {
        EXPECT_EQ(ContourEffectCalc(h, 0.1, cmin, Sine(5), 5, 5), 1) << h;
        EXPECT_EQ(ContourEffectCalc(h, 0, cmin, Sine(5), 0, 5), 1) << h;
        EXPECT_EQ(ContourEffectCalc(h, 0.1, cmin, Sine(5), 7, 5), 1) << h;
    }
    EXPECT_EQ(ContourEffectCalc(2, 50, cmin, Sine(20), 0, 20), 1);
    // Over a grid the factor stays within [0.95 exp(-cmin H) + 0.05, 1]; above 8 in H is 8.
    for (double h : {0.0, 0.5, 1.0, 3.0, 8.0, 12.0}) {
        for (double q : {0.01, 0.1, 0.5, 1.0}) {
            for (double s : {0.5, 2.0, 4.0, 8.0, 15.0}) {
                for (double g : {0.0, 0.2 * s}) {
                    const double f = ContourEffectCalc(h, q, cmin, Sine(s), g, s);
                    const double floor = 0.95 * std::exp(-cmin * std::min(h, 8.0)) + 0.05;
                    EXPECT_LE(f, 1) << h << " " << q << " " << s;
                    EXPECT_GE(f, floor - 1e-15) << h << " " << q << " " << s;
                    if (h > 8) {
                        EXPECT_EQ(f, ContourEffectCalc(8, q, cmin, Sine(s), g, s));
                    }
                }
            }
        }
    }
    // A strong minimum coefficient lets the benefit show; a row grade takes part of it back.
    const double flat = ContourEffectCalc(4, 0.05, 2, Sine(3), 0, 3);
    const double graded = ContourEffectCalc(4, 0.05, 2, Sine(3), 0.75, 3);
    EXPECT_LT(flat, 0.9);
    EXPECT_NEAR(graded, flat + std::sqrt(0.25) * (1 - flat), 1e-12);
}

TEST(RidgeHeightFactor, ShallowSlopesIgnoreTheSlopeAndTheInverseFindsTheHeight) {
    EXPECT_NEAR(RidgeHeightFactor(5, Sine(5), 3), 1.2954, 5e-5);
    EXPECT_DOUBLE_EQ(RidgeHeightFactor(5, Sine(5), 3), 0.9 * (1 + 0.0582 * std::pow(3.0, 1.84)));
    EXPECT_DOUBLE_EQ(RidgeHeightFactor(2, 0.9, 3), RidgeHeightFactor(5, 0.01, 3));
    EXPECT_DOUBLE_EQ(RidgeHeightFactor(2, Sine(2), -1), 0.9);
    EXPECT_DOUBLE_EQ(RidgeHeightFactor(2, Sine(2), 5), 2.136 * (1 - std::exp(-0.484 * 5)) - 0.336);
    // From 6 % the factor fades towards 1 as the slope steepens; at sin 0.05989 it is whole.
    EXPECT_DOUBLE_EQ(RidgeHeightFactor(6, 0.05989, 4), RidgeHeightFactor(2, 0.05989, 4));
    EXPECT_LT(std::fabs(RidgeHeightFactor(20, Sine(20), 4) - 1),
              std::fabs(RidgeHeightFactor(2, Sine(2), 4) - 1));
    EXPECT_DOUBLE_EQ(
        RidgeHeightFactor(20, Sine(20), 12),
        1 + (2.136 * (1 - std::exp(-0.484 * 12)) - 0.336 - 1) * std::exp(-6.75 * (Sine(20) - 0.05989)));
    struct Case {
        double steepness, target;
    };
    const Case cases[] = {{2, 1.0}, {2, 1.2954}, {4, 1.6}, {10, 1.2}, {20, 1.05}};
    for (const Case& c : cases) {
        const double h = RidgeHeightFactorInverse(c.steepness, Sine(c.steepness), c.target);
        EXPECT_NEAR(RidgeHeightFactor(c.steepness, Sine(c.steepness), h), c.target, 0.001)
            << c.steepness << " " << c.target;
    }
    EXPECT_NEAR(RidgeHeightFactorInverse(2, Sine(2), 1.2954), 3, 0.01);
}
