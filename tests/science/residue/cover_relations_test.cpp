// The relations of the daily cover functions on their own: net canopy and the canopy subfactor,
// the density curve and its inverse, the roughness model's operations and the soil moisture day.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

#include "science/residue/consolidation.h"
#include "science/residue/roughness.h"
#include "science/residue/seg_canopy.h"
#include "science/residue/soil_moisture.h"

namespace {

TEST(NetCanopy, CoverHeightAndSubfactorCases) {
    struct Case {
        const char* what;
        double cc, hc, sc, hs;
        double cover, height;
    };
    const Case cases[] = {
        {"nothing standing", 0, 0, 0, 0, 0, 0},
        {"live only", 0.4, 2, 0, 0, 40, 2},
        {"equal heights weigh the residue by its cover squared", 0.5, 2, 0.5, 2, 75, 1.5},
        {"residue only", 0, 0, 0.5, 3, 50, 1.5},
        {"covers of 1e-5 or less have no height", 0.000004, 5, 0.000004, 5, 0.0008 - 1.6e-9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(NetCanopyCover(c.cc, c.sc), c.cover, 1e-9);
        EXPECT_NEAR(NetCanopyHeight(c.cc, c.hc, c.sc, c.hs), c.height, 1e-9);
    }
}

TEST(CanopySubfactor, MethodsAndLimits) {
    struct Case {
        const char* what;
        double n, h, f;
        bool newMethod;
        double expected;
    };
    const Case cases[] = {
        {"no canopy", 0, 0, 0, true, 1},
        {"1e-4 percent or less is no canopy", 1e-4, 0, 0, false, 1},
        {"the old method: full cover on the ground", 100, 0, 0, false, 0},
        {"the old method: 50 percent at 10 ft", 50, 10, 0.3, false, 1 - 0.5 * std::exp(-1.03632)},
        {"the new method over a fully covered soil", 100, 0, 1, true, 1},
        {"the new method counts the canopy over bare soil", 100, 0, 0.5, true, 0.5},
        {"the new method's floor", 100, 0, 0, true, std::exp(-3.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(CanopySubfactor(c.n, c.h, c.f, c.newMethod), c.expected, 1e-12);
    }
}

TEST(ConsolDensity, CurveAndInverse) {
    EXPECT_NEAR(ConsolDensity(0, 2555), 1.0, 1e-6);
    EXPECT_NEAR(ConsolDensity(10000, 2555), 0.45, 1e-3);
    EXPECT_GT(ConsolDensity(100, 2555), ConsolDensity(200, 2555));
    // A consolidation time of 0 days counts as 1 day: finite, settled after a day.
    EXPECT_TRUE(std::isfinite(ConsolDensity(5, 0)));
    EXPECT_NEAR(ConsolDensity(0, 0), 1.0, 1e-6);

    ConsolState state;
    state.tc = 2555;
    ConsolDisturb(state, 1.0);
    EXPECT_EQ(state.days, 0);
    EXPECT_EQ(state.multiplier, 1);
    // A half disturbance of a settled soil: the days where the curve gives the mixed density.
    state.days = 10000;
    const double mixed = ConsolDensity(10000, 2555) * 0.5 + 0.5;
    ConsolDisturb(state, 0.5);
    EXPECT_NEAR(ConsolDensity(state.days, 2555), mixed, 1e-3);
    // A share that leaves the density at the curve's start: the base rounds below 0, held at 0.
    state.days = 0;
    ConsolDisturb(state, 0.99);
    EXPECT_EQ(state.days, 0);
    // A soil with no time to consolidate is fully settled: nothing to disturb, days kept.
    ConsolState settled;
    settled.tc = 1;
    settled.days = 10000;
    ConsolDisturb(settled, 0);
    EXPECT_EQ(settled.days, 10000);
}

class RoughnessModel : public ::testing::Test {
protected:
    void SetUp() override {
        RoughStateInit(state, 6, 1, 1);
        context.years = 7;
        context.nwrrFraction = 0.8;
    }
    CRoughnessStuff state;
    RoughContext context;
};

TEST_F(RoughnessModel, TextureAdjustAndSubfactor) {
    // Not above the final roughness: unchanged.
    EXPECT_EQ(RoughTextureAdjust(state, context, 5), 5);
    // Without clay and silt the texture factor is its floor 0.6, and without biomass the adjusted
    // rise keeps the fifth the biomass share leaves: (0.6 x 20 - 6) x 0.2 + 6.
    EXPECT_NEAR(RoughTextureAdjust(state, context, 20), 7.2, 1e-12);
    state.biomassAdjust = 0;
    EXPECT_NEAR(RoughTextureAdjust(state, context, 20), 12, 1e-12);
    context.clay = 0.2;
    context.silt = 0.6;
    const double t = 1.47 * std::pow(0.2, 0.27) + 0.16 * std::pow(0.6, 0.25);
    EXPECT_NEAR(RoughTextureAdjust(state, context, 20), t * 20, 1e-12);

    EXPECT_NEAR(RoughSubfactor(state, 6), 1, 1e-12);
    EXPECT_NEAR(RoughSubfactor(state, 16), std::exp(-0.26), 1e-12);
    state.cycleRoughness = 5;
    EXPECT_NEAR(RoughSubfactor(state, 16), 1.17 * std::exp(-0.13), 1e-12);
    EXPECT_EQ(RoughFromSubfactor(state, 1.1), 5);
    state.cycleRoughness = 6;
    EXPECT_NEAR(RoughFromSubfactor(state, std::exp(-0.26)), 16, 1e-9);
    EXPECT_TRUE(std::isfinite(RoughFromSubfactor(state, 0)));
    EXPECT_TRUE(std::isfinite(RoughFromSubfactor(state, -1)));
}

TEST_F(RoughnessModel, TheTextureFactorFollowsTheClayAndSiltOfEachCall) {
    // The clay alone, the silt alone and an earlier soil again: each call's own soil.
    state.biomassAdjust = 0;
    const struct {
        double clay, silt;
    } soils[] = {{0.2, 0.6}, {0.3, 0.6}, {0.3, 0.4}, {0.2, 0.6}, {0, 0}, {0.2, 0.6}};
    for (const auto& soil : soils) {
        context.clay = soil.clay;
        context.silt = soil.silt;
        const double t = std::max(0.6, 1.47 * std::pow(soil.clay, 0.27) + 0.16 * std::pow(soil.silt, 0.25));
        EXPECT_EQ(RoughTextureAdjust(state, context, 20), t * 20) << soil.clay << " " << soil.silt;
    }
}

TEST_F(RoughnessModel, ConsolidationCurveItsInverseAndTheirEnds) {
    state.longTermRoughness = 20;
    state.biomassAdjust = 0;  // adjusted long-term roughness 12 mm
    state.daysSinceDisturbance = 0;
    const double start = RoughConsolCurve(state, context);
    EXPECT_NEAR(start, 6 + 6 / (std::exp(5.0) + 1), 1e-12);
    state.daysSinceDisturbance = 2555 / 2;
    const double middle = RoughConsolCurve(state, context);
    EXPECT_NEAR(middle, 9, 0.01);
    EXPECT_NEAR(RoughConsolDays(state, context, middle), 2555 / 2, 1);
    // At or beyond the adjusted long-term roughness: the curve's end, not the log of a
    // non-positive number.
    EXPECT_EQ(RoughConsolDays(state, context, 12), 2555);
    EXPECT_EQ(RoughConsolDays(state, context, 50), 2555);
    // Not above the base: 0.
    EXPECT_EQ(RoughConsolDays(state, context, 6), 0);
    // No time to consolidate: the adjusted long-term roughness at once.
    context.years = 0;
    state.daysSinceDisturbance = 0;
    EXPECT_EQ(RoughConsolCurve(state, context), 12);
    EXPECT_EQ(RoughConsolDays(state, context, 9), 0);
}

TEST_F(RoughnessModel, DecayByRainErosivityCanopyAndCover) {
    state.currentRoughness = 20;
    context.canopy = {1, 0};
    context.flatCover = {40, 0};
    context.initialFlatCover = 0;
    const double day0 = RoughDecay(state, context, 0, 10, 5);
    EXPECT_NEAR(day0, 6 + 14 * std::exp(-0.5 * (0.012 * 5 * 1 + 0.0057 * 10)), 1e-12);
    // The flat cover of the day before shelters the soil.
    context.canopy = {1, 1};
    const double day1 = RoughDecay(state, context, 1, 10, 5);
    EXPECT_NEAR(day1, 6 + 14 * std::exp(-0.5 * (0.012 * 5 * std::exp(-1.0) + 0.0057 * 10)), 1e-12);
    // A full canopy (subfactor 0) without rain: no decay.
    context.canopy = {0, 0};
    EXPECT_EQ(RoughDecay(state, context, 1, 0, 50), 20);
    state.decay = 0;
    EXPECT_EQ(RoughDecay(state, context, 1, 100, 50), 20);
    state.decay = -1;
    EXPECT_LT(RoughDecay(state, context, 1, 100, 50), 20);
}

TEST_F(RoughnessModel, AFullDisturbanceRestartsTheClockAPartialOneMixes) {
    state.longTermRoughness = 6;
    state.daysSinceDisturbance = 300;
    state.finalRoughness = 6;
    state.biomassAdjust = 0;
    RoughOperationDisturb(state, context, 1.0, 50, 0.6);
    const double h = 0.4 * 6.1 + 0.6 * 30;  // texture factor 0.6 on the initial 50 mm
    EXPECT_NEAR(state.currentRoughness, h, 1e-12);
    EXPECT_NEAR(state.cycleRoughness, h, 1e-12);
    EXPECT_EQ(state.daysSinceDisturbance, 0);
    EXPECT_EQ(state.roughnessFraction, 1);
    EXPECT_EQ(state.savedFraction, 1);

    CRoughnessStuff partial;
    RoughStateInit(partial, 6, 0, 1);
    RoughOperationDisturb(partial, context, 0.5, 50, 0.6);
    EXPECT_GT(partial.currentRoughness, 6.1);
    EXPECT_LT(partial.currentRoughness, h);
    EXPECT_GT(partial.roughnessFraction, 0);
    EXPECT_LE(partial.roughnessFraction, 1);
    EXPECT_TRUE(std::isfinite(partial.consolidatedRoughness));
}

TEST(SoilMoisture, RechargeSeasonsAndLimits) {
    EXPECT_NEAR(SoilMoistureRecharge(14), 0.75 / 182, 1e-15);
    EXPECT_NEAR(SoilMoistureRecharge(10), 0.5 / 182, 1e-15);
    EXPECT_NEAR(SoilMoistureRecharge(18), 1.0 / 182, 1e-15);
    EXPECT_NEAR(SoilMoistureRecharge(30), 1.0 / 182, 1e-15);
    const double r = 0.01, d = 0.5 / 92;
    struct Case {
        int k;
        double w, expected;
    };
    const Case cases[] = {{1, 0.5, 0.51},   {91, 0.5, 0.51},  {92, 0.5, 0.5},     {121, 0.5, 0.5},
                          {122, 0.5, 0.5 - d}, {213, 0.5, 0.5 - d}, {214, 0.5, 0.5}, {274, 0.5, 0.5},
                          {275, 0.5, 0.51}, {365, 0.995, 1},  {150, 0.001, 0}};
    for (const Case& c : cases) EXPECT_NEAR(SoilMoistureDay(c.w, c.k, r, d), c.expected, 1e-12) << "day " << c.k;
}

}  // namespace
