// The day arithmetic of the surface-cover effect, of the surface-cover subfactor and of the
// cover-management factor: published limits of the effect, the guards against a flat segment,
// a negative distance and a negative A2, the interpolation along the segment, and the critical
// rules of both subfactors.
#include "science/residue/surf_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "science/residue/c_factor.h"

namespace {

const double kSine6 = std::sin(std::atan(0.06));

/// Cover 40 %, density subfactor 0.6, roots 300, rill exponent 0.055, cover length 0.5 at 6 %
/// on a soil of rill ratio 1.2.
SurfCoverTerms Typical(double soilRatio = 1.2) {
    return SurfCoverTerms(40, 0.6, 300, 0.055, 0.5, kSine6, soilRatio);
}

TEST(SurfCoverEffectCalc, AgreesWithTheRelationWorkedOutByHand) {
    // Worked out in double precision from the relation, step by step, outside this code.
    struct Case {
        double x, b, r, a2, a4;
    };
    const Case cases[] = {
        {100, 0.042367131153630423, 3.329942996232623, 3.1837572371218386, 0.87159676136900299},
        {150, 0.042229510193706646, 3.266168058897561, 3.1837572371218386, 0.85490397446525135},
    };
    for (const Case& c : cases) {
        double r = 0, a2 = 0, a4 = 0;
        EXPECT_NEAR(SurfCoverEffectCalc(40, 0.6, 300, 0.055, 0.5, kSine6, 1.2, c.x, r, a2, a4), c.b, 1e-15) << c.x;
        EXPECT_NEAR(r, c.r, 1e-13) << c.x;
        EXPECT_NEAR(a2, c.a2, 1e-13) << c.x;
        EXPECT_NEAR(a4, c.a4, 1e-14) << c.x;
    }
    // No cover: A' = 1 and the length term 1 (E = 0), so A4 = 1 and r = A2 F.
    double r = 0, a2 = 0, a4 = 0;
    EXPECT_NEAR(SurfCoverEffectCalc(0, 0.45, 0, 0.05, 0, kSine6, 1, 50, r, a2, a4), 0.035713788445772401, 1e-15);
    EXPECT_EQ(a4, 1);
    EXPECT_DOUBLE_EQ(r, 1);
}

TEST(SurfCoverEffectCalc, TheRillShareRunsFromTheInterrillEffectToTheRillExponent) {
    double r = 0, a2 = 0, a4 = 0;
    EXPECT_DOUBLE_EQ(Typical(0).At(100, r, a2, a4), 0.025) << "no rill share";
    EXPECT_EQ(r, 0);
    EXPECT_NEAR(Typical(1e15).At(100, r, a2, a4), 0.055, 1e-9) << "all rill";
    const double some = Typical(1.2).At(100, r, a2, a4);
    EXPECT_GT(some, 0.025);
    EXPECT_LT(some, 0.055);
}

TEST(SurfCoverEffectCalc, AFlatSegmentANegativeDistanceAndANegativeA2StayFinite) {
    struct Case {
        const char* what;
        double rillExp, sine, x;
    };
    const Case cases[] = {
        {"steepness 0", 0.055, 0, 100},
        {"a sine below FLT_MIN", 0.055, 1e-39, 100},
        {"a slightly negative top distance", 0.055, kSine6, -1e-6},
        {"A2 far below 0", -2.0, kSine6, 100},
    };
    for (const Case& c : cases) {
        double r = -1, a2 = -1, a4 = -1;
        const double b = SurfCoverEffectCalc(40, 0.6, 300, c.rillExp, 0.5, c.sine, 1.2, c.x, r, a2, a4);
        EXPECT_TRUE(std::isfinite(b)) << c.what;
        EXPECT_GE(r, 0) << c.what;
        EXPECT_GE(a2, 0) << c.what;
        EXPECT_TRUE(std::isfinite(a4)) << c.what;
    }
    // The length term tends to 1 as the slope flattens and as the distance shrinks to 0.
    double r, a2, a4;
    SurfCoverEffectCalc(40, 0.6, 300, 0.055, 0.5, 0, 1.2, 100, r, a2, a4);
    EXPECT_EQ(a4, 1);
    SurfCoverEffectCalc(40, 0.6, 300, 0.055, 0.5, kSine6, 1.2, -5, r, a2, a4);
    EXPECT_EQ(a4, 1);
    // A negative A2 makes no rill share: the interrill effect.
    EXPECT_DOUBLE_EQ(SurfCoverEffectCalc(40, 0.6, 300, -2.0, 0.5, kSine6, 1.2, 100, r, a2, a4), 0.025);
    EXPECT_EQ(a2, 0);
    // A2 is capped at 8.
    SurfCoverEffectCalc(40, 0.6, 300, 0.2, 0.5, kSine6, 1.2, 100, r, a2, a4);
    EXPECT_EQ(a2, 8);
}

TEST(SurfCoverTerms, ASegmentsSineRemembersDistancesAndGivesWhatAFreshSineGives) {
    // Distances that repeat, and more distinct ones than the sine remembers, on days whose
    // covers differ: every value equals that of terms formed afresh.
    const SurfCoverSine sine(kSine6);
    std::vector<double> distances = {100, 150, 100, 150, 120, 80, 60, 100, 150, 150, 40, 120};
    // Twenty distinct distances twice over, each in turn: the first ones are forgotten by then.
    for (int k = 0; k < 40; ++k) distances.push_back(30 + 7.5 * (k % 20));
    int day = 0;
    for (double x : distances) {
        const double cover = 20 + 3 * day, roots = 200 + 17 * day, length = 0.3 + 0.01 * day;
        ++day;
        const SurfCoverTerms terms(cover, 0.6, roots, 0.055, length, sine, 1.2);
        double r, a2, a4, freshR, freshA2, freshA4;
        const double b = terms.At(x, r, a2, a4);
        EXPECT_EQ(b, SurfCoverEffectCalc(cover, 0.6, roots, 0.055, length, kSine6, 1.2, x, freshR, freshA2, freshA4))
            << "day " << day << " at " << x;
        EXPECT_EQ(r, freshR);
        EXPECT_EQ(a4, freshA4);
    }
}

TEST(SurfCoverEffectsOfDay, InterpolatesAtTheRepresentativeDistance) {
    const SurfCoverTerms terms = Typical();
    double r, a2, a4;
    const double top = terms.At(100, r, a2, a4), bottom = terms.At(150, r, a2, a4);
    const SurfCoverEffects day = SurfCoverEffectsOfDay(terms, 100, 150, 0.5, 120);
    EXPECT_EQ(day.top, top);
    EXPECT_EQ(day.bottom, bottom);
    const double xm = std::pow((std::pow(100, 1.5) + std::pow(150, 1.5)) / 2, 1 / 1.5);
    const double w = (xm - 100) / 50;
    EXPECT_GT(w, 0.5) << "the representative distance lies below the middle";
    EXPECT_NEAR(day.effect, top + (bottom - top) * w, 1e-15);
    EXPECT_NEAR(day.crit, 0.04230461727534586, 1e-15) << "the effect at the critical length, between both ends";

    // Top and bottom together: the plain means.
    const SurfCoverEffects same = SurfCoverEffectsOfDay(terms, 150, 150 + 5e-5, 0.5, 150);
    EXPECT_DOUBLE_EQ(same.effect, (same.top + same.bottom) / 2);
    // A slightly negative top distance still interpolates.
    EXPECT_TRUE(std::isfinite(SurfCoverEffectsOfDay(terms, -1e-6, 50, 0.5, 20).effect));
}

TEST(SurfCoverEffectsOfDay, TheCriticalEffectNeedsACriticalLengthInsideAwayFromTheEnds) {
    const SurfCoverTerms terms = Typical();
    for (double lc : {100.0, 150.0, 99.0, 151.0, -1.0}) EXPECT_EQ(SurfCoverEffectsOfDay(terms, 100, 150, 0.5, lc).crit, 0) << lc;
    EXPECT_GT(SurfCoverEffectsOfDay(terms, 100, 150, 0.5, 100.5).crit, 0);
    EXPECT_GT(SurfCoverEffectsOfDay(terms, 100, 150, 0.5, 100.0002).crit, 0);
    // The top of an edited segment, 149.527 - 50 by the day's rounding, and the critical length
    // that starts there: on the edge whichever way the rounding falls.
    const double lc = 99.526989761039516;
    for (double lb : {149.52698976103949, 149.52698976103952, 149.52698976103955})
        EXPECT_EQ(SurfCoverEffectsOfDay(terms, lb - 50, lb, 0.5, lc).crit, 0) << lb - lc;
    EXPECT_EQ(SurfCoverEffectsOfDay(terms, 100, 150, 0.5, 150 - 5e-5).crit, 0) << "at the bottom";
}

TEST(SurfCoverSubfactorsOfDay, NetCoverRoughnessNonErodibleCoverAndTheMean) {
    // Flat 0.3, live 0.2, rock 0.1: c = 0.44, n = 0.496.
    SurfCoverSubfactors day = SurfCoverSubfactorsOfDay(0.3, 0.2, 0.1, 0.25, 10, 12, 0.03, 0.04, 0.035, 100, 150);
    EXPECT_NEAR(day.netCover, 0.496, 1e-15);
    EXPECT_NEAR(day.top, std::exp(-100 * 0.03 * 0.496) * 0.75, 1e-15) << "Re above R: no roughness adjustment";
    EXPECT_NEAR(day.bottom, std::exp(-100 * 0.04 * 0.496) * 0.75, 1e-15);
    EXPECT_NEAR(day.crit, std::exp(-100 * 0.035 * 0.496) * 0.75, 1e-15);
    EXPECT_NEAR(day.sc, (150 * day.bottom + 100 * day.top) / 250, 1e-15);
    EXPECT_EQ(SurfCoverSubfactorsOfDay(0.3, 0.2, 0.1, 0.25, 10, 10, 0.03, 0.04, 0.035, 100, 150).top, day.top)
        << "Re equal to R";

    day = SurfCoverSubfactorsOfDay(0.3, 0.2, 0.1, 0.25, 12, 6, 0.03, 0.04, 0.035, 100, 150);
    EXPECT_NEAR(day.top, std::exp(-100 * 0.03 * 0.496 * std::pow(0.5, 0.08)) * 0.75, 1e-15) << "(Re/R)^0.08";

    day = SurfCoverSubfactorsOfDay(0.3, 0.2, 0.1, 1, 10, 12, 0.03, 0.04, 0.035, 100, 150);
    EXPECT_EQ(day.top, 0);
    EXPECT_EQ(day.bottom, 0);
    EXPECT_EQ(day.crit, 0);
    EXPECT_EQ(day.sc, 0) << "full non-erodible cover";

    day = SurfCoverSubfactorsOfDay(0.3, 0.2, 0.1, 0, 10, 12, 0.03, 0.04, 1e-6, 0, 1e-39);
    EXPECT_EQ(day.crit, 0) << "100 b_crit not above 1e-4";
    EXPECT_DOUBLE_EQ(day.sc, (day.top + day.bottom) / 2) << "lb + lt about 0: the mean";

    day = SurfCoverSubfactorsOfDay(0, 0, 0, 0.2, 10, 12, 0.03, 0.04, 0.035, 100, 150);
    EXPECT_DOUBLE_EQ(day.sc, 0.8) << "no cover: 1 - non-erodible cover";
}

TEST(CoverManagementFactorsOfDay, TheProductOfTheSubfactorsAndTheCriticalRule) {
    const double o = 0.9 * 0.8 * 0.95 * 0.7;
    CoverManagementFactors day = CoverManagementFactorsOfDay(0.9, 0.8, 0.95, 0.7, 0.5, 0.4, 0.45, 100, 150);
    EXPECT_NEAR(day.top, 0.5 * o, 1e-15);
    EXPECT_NEAR(day.bottom, 0.4 * o, 1e-15);
    EXPECT_NEAR(day.crit, 0.5 * o, 1e-15) << "C_TOP above SC_CRIT x O: C_TOP";
    EXPECT_NEAR(day.c, (150 * 0.4 * o + 100 * 0.5 * o) / 250, 1e-15);

    day = CoverManagementFactorsOfDay(0.9, 0.8, 0.95, 0.7, 0.3, 0.6, 0.45, 100, 150);
    EXPECT_NEAR(day.crit, 0.45 * o, 1e-15) << "else the smaller of C_BOTTOM and SC_CRIT x O";
    day = CoverManagementFactorsOfDay(0.9, 0.8, 0.95, 0.7, 0.3, 0.4, 0.45, 100, 150);
    EXPECT_NEAR(day.crit, 0.4 * o, 1e-15);

    for (double crit : {1e-4, 0.0, -1.0})
        EXPECT_EQ(CoverManagementFactorsOfDay(0.9, 0.8, 0.95, 0.7, 0.3, 0.4, crit, 100, 150).crit, 0) << crit;

    day = CoverManagementFactorsOfDay(0.9, 0.8, 0.95, 0.7, 0.3, 0.4, 0.45, 0, 0);
    EXPECT_NEAR(day.c, 0.35 * o, 1e-15) << "lt = lb = 0: the mean of top and bottom";
}

}  // namespace
