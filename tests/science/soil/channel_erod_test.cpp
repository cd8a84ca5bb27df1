// The channel methods of one soil layer (void-ratio correction of the critical shear, the
// density that stands in for a missing one, the void ratio from organic matter, the Wells
// equations) and the EPHGEE model: its published values, the inverse in days, and the walk
// that tills layers down to an operation's depth.
#include "science/soil/channel_erod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/util/text_helpers.h"
#include "science/soil/bulk_density.h"

namespace {

// The factor enters squared and falls linearly with the void ratio e: 1.48 - 0.57 e for CL and ML,
// 1.42 - 0.61 e for SM and GC, 1.38 - 0.373 e for CH and MH. SW, GP, OH and PT keep the base shear
// as it is.
TEST(ChannelErodibility, TheVoidRatioCorrectsTheBaseShearByClassGroup) {
    const struct {
        const char* unifiedClass;
        double e, factor;
    } cases[] = {
        {"SW", 1, 1},         {"GP", 0.4, 1},
        {"CL", 1, 0.91},      {"ML", 0.5, 1.48 - 0.285},
        {"SM", 0.8, 1.42 - 0.488}, {"GC", 0.8, 1.42 - 0.488},
        {"CH", 1.2, 1.38 - 0.4476}, {"MH", 1.2, 1.38 - 0.4476},
        {"OH", 1.2, 1},       {"PT", 0.7, 1},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CriticalShearVoidRatioAdjust(c.unifiedClass, 0.05, c.e), 0.05 * c.factor * c.factor, 1e-12)
            << c.unifiedClass;
    // A base shear of 1 leaves the squared factor alone: 1.48 - 0.57 = 0.91, and 0.91 x 0.91 =
    // 0.8281.
    EXPECT_NEAR(CriticalShearVoidRatioAdjust("CL", 1, 1), 0.8281, 1e-12);
    EXPECT_EQ(CriticalShearVoidRatioAdjust("CL", 0, 1), kNoValueFloat) << "no base shear, no value";
    EXPECT_EQ(CriticalShearVoidRatioAdjust("SW", kNoValueFloat, 1), kNoValueFloat);
}

TEST(ChannelErodibility, TheDensityOfALayerAndItsVoidRatio) {
    ChannelLayerSoil soil;
    soil.baseShear = 0.05;
    soil.organic = 2;
    soil.clay = 20;
    soil.silt = 60;
    const ChannelLayerValues v = ChannelLayerCalc("CL", soil, 0, 1.3, 1.25);
    // The particle density weights 2.65 by the 98 % that is not organic and 1 by the 2 % organic
    // matter; the void ratio is then 2.617 / 1.3 - 1 = 1.013.
    const double rho = 2.65 * 0.98 + 0.02;
    EXPECT_NEAR(rho, 2.617, 1e-12);
    EXPECT_NEAR(v.voidRatio, 1.013, 0.0005);
    EXPECT_NEAR(v.bd, 1.3, 1e-12);
    const double tau = 0.05 * std::pow(1.48 - 0.57 * (rho / 1.3 - 1), 2);
    EXPECT_NEAR(v.voskShear, tau, 1e-12);
    EXPECT_NEAR(v.voskErod, 0.030618 * std::exp(-0.226 * 47.88 * tau), 1e-12);
    // The Chen values take their own density, the last argument: 1.25 gives a larger void ratio,
    // about 1.094, and so a lower shear than 1.3 does.
    const double tauChen = 0.05 * std::pow(1.48 - 0.57 * (rho / 1.25 - 1), 2);
    EXPECT_NEAR(v.chenShear, tauChen, 1e-12);
    // The Wells equations use the void ratio of the first density, not the Chen one, and their
    // shear feeds their erodibility.
    const double e = rho / 1.3 - 1;
    const double wells = 0.056 * 60 + 2.319 - 2.522 * e;
    EXPECT_NEAR(v.wellsShear, wells, 1e-12);
    const double kg = std::exp(8.108 - 0.632 * wells - 0.1349 * 20 + 2.102 * e * e);
    EXPECT_NEAR(v.wellsErod, kg, 1e-9);
    EXPECT_NEAR(v.wellsGrav, kg * 1.3 / 1000, 1e-12);

    // Zero and the no-value marker both count as a missing density. The void ratio then rests on
    // 1.4, so 2.617 / 1.4 - 1 = 0.869, while the Chen pair gets no such substitute.
    for (double missing : {0.0, kNoValueFloat}) {
        const ChannelLayerValues none = ChannelLayerCalc("CL", soil, 0, missing, missing);
        EXPECT_EQ(none.bd, 1.4) << missing;
        EXPECT_NEAR(none.voidRatio, rho / 1.4 - 1, 1e-12);
        EXPECT_EQ(none.chenShear, kNoValueFloat) << "no Chen density, no Chen value";
        EXPECT_EQ(none.chenErod, kNoValueFloat);
    }
    // Without organic matter there is no particle density, so the void ratio and what builds on it
    // have no value even though both bulk densities are given.
    soil.organic = kNoValueFloat;
    const ChannelLayerValues noOrganic = ChannelLayerCalc("CL", soil, 0, 1.3, 1.3);
    EXPECT_EQ(noOrganic.voidRatio, kNoValueFloat);
    EXPECT_EQ(noOrganic.wellsErod, kNoValueFloat);
}

TEST(ChannelErodibility, EphgeeValuesFreshAndConsolidatedAtClay20) {
    EXPECT_NEAR(EphgeeCriticalShear(0, 20), 0.696, 0.0005);
    EXPECT_NEAR(EphgeeErodibility(0, 20), 0.0262, 0.00005);
    // Consolidation is complete at 300 days; longer times must give the same values within the
    // tolerance.
    for (double t : {300.0, 301.0, 1000.0}) {
        EXPECT_NEAR(EphgeeCriticalShear(t, 20), 5.64, 0.005) << t;
        EXPECT_NEAR(EphgeeErodibility(t, 20), 0.00856, 0.000005) << t;
    }
    EXPECT_EQ(EphgeeCriticalShear(0, 0), EphgeeCriticalShear(0, 1)) << "clay counts from 1 %";
}

// Erodibility falls as the days pass, so each value between the fresh and the consolidated one
// leads back to one time. Values outside that range are held at its ends.
TEST(ChannelErodibility, TheTimeForAnErodibilityInvertsItWithinADay) {
    for (double clay : {5.0, 20.0, 45.0})
        for (double t = 0; t <= 300; t += 7.5)
            EXPECT_NEAR(EphgeeTimeForErodibility(EphgeeErodibility(t, clay), clay), t, 1.0) << clay << " " << t;
    EXPECT_EQ(EphgeeTimeForErodibility(1.0, 20), 0) << "above the fresh value";
    EXPECT_EQ(EphgeeTimeForErodibility(EphgeeErodibility(300, 20), 20), 300);
}

/// One disturbance of the share (fraction) to the depth (inches), on walk day 0.
std::vector<BdOperation> Disturbance(double share, double depth) {
    BdOperation op;
    BdDisturbance d;
    d.share = share;
    d.depth = depth;
    op.disturbances.push_back(d);
    return {op};
}

// Eight layers of equal clay over a period of four days, so one clay value serves for each
// expected result. The rows start as no value, which lets a test tell an unwritten cell from a
// computed 0.
struct EphgeeWalk : ::testing::Test {
    static constexpr int kLayers = 8, kPeriod = 4;
    std::vector<double> clay = std::vector<double>(kLayers, 20.0);
    EphgeeRows rows;
    void SetUp() override {
        for (auto* r : {&rows.time, &rows.shear, &rows.erod})
            r->assign(kLayers, std::vector<double>(kPeriod, kNoValueFloat));
    }
};

TEST_F(EphgeeWalk, AFullDisturbanceTo2Point5InchesResetsTwoLayersAndHalfOfTheThird) {
    std::vector<double> T(kLayers, 300.0);
    EphgeeLayerDayWalk(false, 1, 0, kPeriod, Disturbance(1, 2.5), T, clay, rows, true);
    // The half-tilled layer mixes erodibilities, not days: the mean of the fresh and the
    // consolidated value is turned back into a time, which need not be 150.
    const double half = 0.5 * EphgeeErodibility(0, 20) + 0.5 * EphgeeErodibility(300, 20);
    const double layer4 = EphgeeTimeForErodibility(half, 20);
    // Day 0 holds the values after the day's growth; the walk's last day does not grow.
    EXPECT_EQ(rows.time[2][0], 0);
    EXPECT_EQ(rows.time[3][0], 0);
    EXPECT_NEAR(rows.time[4][0], layer4, 1e-12);
    EXPECT_GT(layer4, 5);
    EXPECT_LT(layer4, 295);
    // An undisturbed layer grows on day 0, and its stored time runs on past 300. The disturbed
    // layers do not grow on the day of their disturbance.
    EXPECT_EQ(rows.time[5][0], 301);
    EXPECT_EQ(rows.time[2][1], 0);
    EXPECT_NEAR(rows.erod[2][0], EphgeeErodibility(0, 20), 1e-15);
    EXPECT_NEAR(rows.shear[5][0], EphgeeCriticalShear(301, 20), 1e-15);
    // Soil layers start at index 2; the walk leaves rows 0 and 1 alone.
    EXPECT_EQ(rows.time[0][0], kNoValueFloat);
    EXPECT_EQ(rows.time[1][1], kNoValueFloat);
    EXPECT_EQ(rows.time[2][2], kNoValueFloat) << "the walk ends after its days";
}

// The single walked day is also the last, so it adds no growth: a reset would show 0 and a growth
// step 101.
TEST_F(EphgeeWalk, ADisturbanceOfDepthZeroTillsNothing) {
    std::vector<double> T(kLayers, 100.0);
    EphgeeLayerDayWalk(false, 0, 1, kPeriod, Disturbance(1, 0), T, clay, rows, true);
    for (int k = 2; k < kLayers; ++k) EXPECT_EQ(rows.time[k][1], 100) << k;
}

TEST_F(EphgeeWalk, AWrappingWalkWritesEachDayOnceAndASilentWalkNothing) {
    std::vector<double> T(kLayers, 0.0);
    EphgeeLayerDayWalk(true, kPeriod, 2, kPeriod, {}, T, clay, rows, false);
    EXPECT_EQ(rows.time[2][2], kNoValueFloat) << "nothing written without write";
    // The second argument is the last walk day counted from 0, so 4 means five days, of which four
    // grow. T carries the result into the next walk, which therefore starts at 4 and writes 5
    // first.
    EXPECT_EQ(T[2], kPeriod) << "the time grew over the walk's days";
    EphgeeLayerDayWalk(true, kPeriod, 2, kPeriod, {}, T, clay, rows, true);
    // Days 2, 3, 0, 1 are written once each: the walk's fifth day does not overwrite day 2.
    EXPECT_EQ(rows.time[2][2], 5);
    EXPECT_EQ(rows.time[2][3], 6);
    EXPECT_EQ(rows.time[2][0], 7);
    EXPECT_EQ(rows.time[2][1], 8);
}

}  // namespace
