// The daily bulk-density adjustment on plain arrays: the relaxation and freeze-thaw factors,
// traffic and tillage of one operation (the partial inch on the deepest tilled layer, the plow
// pan below), the days without operations, rotation passes that settle or do not, and the
// copy of the written cycle over the rest of the simulation.
#include "science/soil/bulk_density.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "science/common/layer_controls.h"

namespace {

constexpr int kLayers = 26;

/// Controls with round numbers: 15 % either way, the catalog's portions.
CBDControlsClass Controls() {
    CBDControlsClass bd;
    bd.doCalc = 1;
    bd.maxPositiveAdj = 0.15;
    bd.maxNegativeAdj = 0.15;
    bd.tillLoosenPortion = 0.8;
    bd.trafficCompPortion = 0.6;
    bd.trafficCompDieselUse = 2;
    bd.trafficPanTopLayer = 5;
    bd.trafficPanBottomLayer = 8;
    bd.plowCompPortion = 0.8;
    bd.compressMaxPortion = 0.8;
    bd.decreasePerMass = 5;
    bd.relaxHalfDepth = 6;
    bd.settlingPerInPpt = 0.07;
    bd.wetDryPerInPpt = 0.005;
    bd.increasePerUnitEI = 0.006;
    bd.aggregateCoeff = 6;
    bd.freezeThawRelaxFrac = 0.5;
    bd.freezeThawMinTemp = 23;
    bd.freezeThawOptimumTemp = 32;
    bd.freezeThawMaxTemp = 41;
    return bd;
}

BdOperation Tillage(double depth, const char* type = "TILLAGE_TYPE_MIXING", double intensity = 0) {
    BdOperation op;
    BdDisturbance d;
    d.share = 1;
    d.depth = depth;
    d.type = type;
    d.intensity = intensity;
    op.disturbances.push_back(d);
    return op;
}

/// The loosened ratio of layer k of a tillage to I layers with weight u, from 1.
double Loosened(int k, int deepest, double u, const CBDControlsClass& bd) {
    return 1 - (1 - (k - 2.0) / deepest) * u * bd.tillLoosenPortion * (1 - (1 - bd.maxNegativeAdj));
}

TEST(BulkDensityAdj, TheRelaxationFactorFallsToZeroFromAMidDepthOf24Inches) {
    struct Case {
        int layer;
        double halfDepth, want;
    } cases[] = {
        {2, 6, std::exp(std::log(0.5) / 6 * 0.5)},
        {8, 6, std::exp(std::log(0.5) / 6 * 6.5)},
        {25, 6, std::exp(std::log(0.5) / 6 * 23.5)},  // the deepest of 26 layers, 23 to 24 in
        {26, 6, 0},
        {40, 6, 0},
        {5, 0, 0},  // no half depth: no relaxation, no division by it
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BdRelaxFactor(c.layer, c.halfDepth), c.want) << c.layer << " " << c.halfDepth;
    EXPECT_GT(BdRelaxFactor(25, 6), 0.06);
}

TEST(BulkDensityAdj, FreezeThawActsOnlyFromTminToTmaxAndFullyAtTopt) {
    CBDControlsClass bd = Controls();
    const struct {
        double temp, want;
    } cases[] = {{10, 0}, {23, 0}, {27.5, 0.5}, {32, 1}, {36.5, 0.5}, {41, 0}, {60, 0}};
    for (const auto& c : cases) EXPECT_NEAR(BdFreezeThawShare(c.temp, bd), c.want, 1e-12) << c.temp;
    bd.freezeThawMinTemp = 32;
    EXPECT_EQ(BdFreezeThawShare(32, bd), 0) << "a span of 0 has no effect";
    bd.freezeThawMaxTemp = 32;
    EXPECT_EQ(BdFreezeThawShare(32, bd), 0);
}

TEST(BulkDensityAdj, TillageAtFourAndAHalfInchesTakesTheHalfInchOnTheDeepestTilledLayer) {
    const CBDControlsClass bd = Controls();
    std::vector<double> r(kLayers, 1.0);
    BdApplyOperation(Tillage(4.5), bd, r);
    // I = 5: layers 2 to 6 loosened, layer 6 (4 to 5 in) holds the depth and takes q = 0.5.
    for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(r[k], Loosened(k, 5, 1, bd)) << k;
    EXPECT_DOUBLE_EQ(r[6], Loosened(6, 5, 0.5, bd));
    EXPECT_DOUBLE_EQ(r[7], 1 + 0.8 * 0.15) << "the plow pan below the tilled depth";
    for (int k = 8; k < kLayers; ++k) EXPECT_EQ(r[k], 1.0) << k;
    EXPECT_EQ(r[0], 1.0);
    EXPECT_EQ(r[1], 1.0);
}

TEST(BulkDensityAdj, TillageAtFourInchesTillsFourLayersWhole) {
    const CBDControlsClass bd = Controls();
    std::vector<double> r(kLayers, 1.0);
    BdApplyOperation(Tillage(4), bd, r);
    for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(r[k], Loosened(k, 4, 1, bd)) << k;
    EXPECT_DOUBLE_EQ(r[6], 1.12);
    EXPECT_EQ(r[7], 1.0);

    std::vector<double> pressed(kLayers, 1.0);
    BdApplyOperation(Tillage(4, "TILLAGE_TYPE_COMPRESSION", 0.5), bd, pressed);
    for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(pressed[k], 1 + 0.5 * 0.8 * 0.15) << k;
    EXPECT_DOUBLE_EQ(pressed[6], 1.12);
}

TEST(BulkDensityAdj, TrafficCompactsThePanFullyAndTheLayersAboveByShare) {
    const CBDControlsClass bd = Controls();
    BdOperation op;
    op.diesel = 1;  // half the full-compaction use: f = 0.5 x 0.6
    std::vector<double> r(kLayers, 1.0);
    BdApplyOperation(op, bd, r);
    const double f = 0.3;
    for (int k = 2; k <= 5; ++k) EXPECT_DOUBLE_EQ(r[k], 1 + (k - 1) / 5.0 * f * 0.15) << k;
    for (int k = 6; k <= 9; ++k) EXPECT_DOUBLE_EQ(r[k], 1 + f * 0.15) << k;
    EXPECT_EQ(r[10], 1.0);

    op.noEffect = true;
    std::vector<double> untouched(kLayers, 1.0);
    BdApplyOperation(op, bd, untouched);
    EXPECT_EQ(untouched, std::vector<double>(kLayers, 1.0)) << "an operation without effect uses no diesel";

    CBDControlsClass deep = Controls();
    deep.trafficPanTopLayer = 20;
    deep.trafficPanBottomLayer = 24;
    deep.trafficCompDieselUse = 0;
    std::vector<double> shallow(8, 1.0), none(8, 1.0);
    BdApplyOperation(Tillage(12), deep, shallow);  // the pan and the tilled depth beyond 8 layers
    op.noEffect = false;
    BdApplyOperation(op, deep, none);
    EXPECT_EQ(none, std::vector<double>(8, 1.0)) << "a full-compaction use of 0 has no effect";
    EXPECT_LT(shallow[7], 1.0) << "a tillage deeper than the layers loosens all of them";
}

TEST(BulkDensityAdj, WithoutOperationsOnlyRaindropImpactMovesTheTopLayer) {
    const CBDControlsClass bd = Controls();
    std::vector<BdDay> days(40);
    std::vector<double> biomass(kLayers, 500.0);
    for (int t = 0; t < 40; ++t) {
        days[t].ppt = t % 3 == 0 ? 1.2 : 0;
        days[t].erosivity = t % 5 == 0 ? 20 : 0;
        days[t].temp = 20 + t;  // through the freeze-thaw range
        days[t].canopy = 0.8;
        days[t].surfCover = 0.3;
        days[t].biomass = biomass.data();
        days[t].largeAggTop = 0.1;
    }
    std::vector<double> relax(kLayers);
    for (int k = 0; k < kLayers; ++k) relax[k] = BdRelaxFactor(k, bd.relaxHalfDepth);
    const std::vector<BdOperation> noOps;
    BdCycle cycle;
    cycle.days = 40;
    cycle.ops = &noOps;
    cycle.simDays = &days;
    std::vector<double> r(kLayers, 1.0);
    std::vector<std::vector<double>> written(40);
    EXPECT_TRUE(BdWalkCycle(cycle, bd, relax, r, [&](int t, const std::vector<double>& v) { written[t] = v; }));
    double top = 1;
    for (int t = 0; t < 40; ++t) {
        ASSERT_EQ(written[t].size(), static_cast<size_t>(kLayers)) << t;
        for (int k = 3; k < kLayers; ++k) EXPECT_EQ(written[t][k], 1.0) << t << " " << k;
        EXPECT_GE(written[t][2], 1.0);
        top = written[t][2];
    }
    EXPECT_GT(top, 1.0) << "raindrop impact compacts the top layer";
    EXPECT_GT(written[0][2], 1.0) << "day 0 had erosivity";
}

/// The raindrop term reads the surface cover as a fraction in exp(-0.025 fsc), as the daily
/// processes state it: full cover lowers the top layer's compaction by 2.5 % only. Read in
/// percent, the same coefficient would lower it by 92 %; which unit it was fitted for is a
/// calibration question, and the fraction reading is the one kept. A change of that reading
/// changes this walk and every combination that reuses BdApplyDay.
TEST(BulkDensityAdj, RaindropCompactionReadsTheSurfaceCoverAsAFraction) {
    const CBDControlsClass bd = Controls();
    const std::vector<double> relax(kLayers, 0.0);
    const double start = 0.97;
    /// The top soil layer's ratio after one day at the erosivity and surface cover.
    auto topAfter = [&](double erosivity, double surfCover) {
        BdDay day;
        day.erosivity = erosivity;
        day.temp = 60;  // outside the freeze-thaw range, no precipitation: only the raindrops act
        day.canopy = 0.8;
        day.surfCover = surfCover;
        day.largeAggTop = 0.1;
        std::vector<double> r(kLayers, start);
        BdApplyDay(day, bd, relax, r);
        return r[2];
    };
    const double untouched = topAfter(0, 0);
    const double x1 = std::exp(-bd.aggregateCoeff * 0.1);
    double share[2];
    for (const double surfCover : {0.0, 1.0}) {
        const double x2 = std::exp(x1 * (-bd.increasePerUnitEI * 20 * 0.8 * std::exp(-0.025 * surfCover)));
        const double expected = untouched + (1 - x2) * (1 + bd.maxPositiveAdj - untouched);
        EXPECT_NEAR(topAfter(20, surfCover), expected, 1e-9) << "surface cover " << surfCover;
        share[surfCover > 0] = (topAfter(20, surfCover) - untouched) / (1 + bd.maxPositiveAdj - untouched);
    }
    EXPECT_NEAR(share[1] / share[0], 0.975, 0.001) << "full cover takes 2.5 %, not 92 %";
}

/// A loosening cycle of 10 dry days with the tillage on day 0.
struct LooseningRotation {
    CBDControlsClass bd = Controls();
    std::vector<BdDay> days = std::vector<BdDay>(10);
    std::vector<BdOperation> ops{Tillage(6)};
    std::vector<double> relax = std::vector<double>(kLayers, 0.0);
    BdCycle Cycle() {
        BdCycle cycle;
        cycle.days = 10;
        cycle.rotation = true;
        cycle.ops = &ops;
        cycle.simDays = &days;
        return cycle;
    }
    /// The top layer after n tillages from 1.
    double TopAfter(int n) {
        double v = 1;
        for (int i = 0; i < n; ++i) v *= 1 - 1.0 * bd.tillLoosenPortion * (v - (1 - bd.maxNegativeAdj));
        return v;
    }
};

TEST(BulkDensityAdj, ARotationSettlingOnTheSecondPassIsWrittenOnTheThird) {
    LooseningRotation rotation;
    // 1 -> 0.88 (12 %) on the first pass, 0.88 -> 0.859 (2.4 %) on the second.
    ASSERT_GT(std::fabs(rotation.TopAfter(1) - 1) * 100, 5);
    ASSERT_LT(std::fabs(rotation.TopAfter(2) / rotation.TopAfter(1) - 1) * 100, 5);
    std::vector<double> r(kLayers, 1.0);
    int writes = 0;
    double top = 0;
    EXPECT_TRUE(BdWalkCycle(rotation.Cycle(), rotation.bd, rotation.relax, r, [&](int, const std::vector<double>& v) {
        ++writes;
        top = v[2];
    }));
    EXPECT_EQ(writes, 10);
    EXPECT_DOUBLE_EQ(top, rotation.TopAfter(3));
}

TEST(BulkDensityAdj, ARotationThatNeverSettlesIsWrittenOnceOnASixthPass) {
    LooseningRotation rotation;
    rotation.bd.maxNegativeAdj = 0.9;  // each tillage loosens by more than 5 % for five passes
    for (int n = 1; n <= 5; ++n)
        ASSERT_GT(std::fabs(rotation.TopAfter(n) / rotation.TopAfter(n - 1) - 1) * 100, 5) << n;
    std::vector<double> r(kLayers, 1.0);
    int writes = 0;
    double top = 0;
    EXPECT_FALSE(BdWalkCycle(rotation.Cycle(), rotation.bd, rotation.relax, r, [&](int, const std::vector<double>& v) {
        ++writes;
        top = v[2];
    }));
    EXPECT_EQ(writes, 10) << "one written pass, not none";
    EXPECT_DOUBLE_EQ(top, rotation.TopAfter(6));
}

TEST(BulkDensityAdj, TheWrittenCycleIsCopiedOverTheRestOfTheSimulationWithItsLastPart) {
    // A cycle of 3 days from day 5 of 11: days 5, 6, 7 written; 8, 9, 10, 0, ... copied.
    std::vector<double> v(11, -1);
    v[5] = 50, v[6] = 60, v[7] = 70;
    CopyCycleForward(v.data(), 5, 3, 11);
    EXPECT_EQ(v, (std::vector<double>{50, 60, 70, 50, 60, 50, 60, 70, 50, 60, 70}));
    std::vector<double> whole{1, 2, 3};
    CopyCycleForward(whole.data(), 1, 3, 3);
    EXPECT_EQ(whole, (std::vector<double>{1, 2, 3})) << "a cycle as long as the simulation stays";
    CopyCycleForward(whole.data(), 1, 0, 3);
    EXPECT_EQ(whole, (std::vector<double>{1, 2, 3}));
}

}  // namespace
