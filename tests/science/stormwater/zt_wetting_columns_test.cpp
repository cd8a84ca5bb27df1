// The wetting-column engine on hand-built profiles: the layer at a depth on and between
// boundaries, the intake inverses with the coefficients of the silt-loam and sand families (and
// a family without basic rate or without coefficients), the column records and the advance a
// sub-step allows a column, and the split of a text list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

/// One layer of a hand-built profile: top and bottom (in), saturated, field-capacity and
/// starting water contents, intake coefficients a, k, f0, suction, and its flags.
struct Layer {
    double top, bottom;
    double sat = 0.5, fc = 0.3, start = 0.1;
    double a = 0.458, k = 0.008302, f0 = 0.0006161, suction = 0.547244094;
    bool open = false, restrictive = false;
};

/// The silt-loam and sand families' intake coefficients.
constexpr double kSiltLoam[] = {0.458, 0.008302, 0.0006161};
constexpr double kSand[] = {0.601, 0.017131, 0.0012078};

void Build(CZtInfilAreaLayersObj& layers, const std::vector<Layer>& profile) {
    const int n = static_cast<int>(profile.size());
    layers.SetLayerCount(n);
    for (int j = 0; j < n; ++j) {
        const Layer& p = profile[j];
        layers.layerTop[j] = p.top;
        layers.layerBottom[j] = p.bottom;
        layers.layerThickness[j] = p.bottom - p.top;
        layers.voidStore[j] = p.sat * (p.bottom - p.top);
        layers.fcStore[j] = p.fc * (p.bottom - p.top);
        layers.minStore[j] = p.start * (p.bottom - p.top);
        layers.intakeExp[j] = p.a;
        layers.intakeCoef[j] = p.k;
        layers.basicIntake[j] = p.f0;
        layers.suction[j] = p.suction;
        layers.isVoidLayer[j] = p.open;
        layers.isRestrictive[j] = p.restrictive;
    }
    for (int j = 0; j + 1 < n; ++j) layers.onOpenStorage[j] = profile[j + 1].open;
    layers.DeriveFractions();
}

/// Surface (0-2, open), soil (2-8), stone (8-20, open), soil (20-40), restrictive (40-50).
std::vector<Layer> StorageProfile() {
    return {{0, 2, 1, 0, 0, 0, 0, 0, 0, true}, {2, 8}, {8, 20, 0.4, 0.05, 0.05, 0, 0, 0, 0, true}, {20, 40},
            {40, 50, 0.45, 0.4, 0.3, 0.458, 0.008302, 0.0001, 0.5, false, true}};
}

TEST(ZtWettingColumns, TheLayerAtADepthOnAndBetweenBoundaries) {
    CZtInfilAreaLayersObj layers;
    Build(layers, StorageProfile());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* mode;
        double z;
        int layer;
    };
    const Case cases[] = {
        {"TOP", 0, 0},     {"TOP", 2, 1},     {"TOP", 5, 1},     {"TOP", 50, 4},     {"TOP", 60, 4},
        {"BOT", 0, 0},     {"BOT", 2, 1},     {"BOT", 5, 1},     {"BOT", 20, 3},     {"BOT", 50, 4},
        {"BOT", 60, 4},    {"BOT", 8, 1},     {"BOT_UP", 2, 0},  {"BOT_UP", 8, 1},   {"BOT_UP", 20, 2},
        {"BOT", -1, 0},    {"TOP", nan, 0},   {"BOT", nan, 0},   {"MIDDLE", 5, 0},   {"", 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LayerAtDepth(layers, c.mode, c.z), c.layer) << c.mode << " " << c.z;
    EXPECT_TRUE(IsLayerBottom(layers, 20));
    EXPECT_FALSE(IsLayerBottom(layers, 20.0001));
    EXPECT_FALSE(IsLayerBottom(layers, -2));
    EXPECT_TRUE(IsOpenStorageLayer(layers, 2));
    EXPECT_FALSE(IsOpenStorageLayer(layers, 3));
    EXPECT_FALSE(IsOpenStorageLayer(layers, 5)) << "beyond the profile";
}

/// A one-layer profile of a family's coefficients, its void store given.
CZtInfilAreaLayersObj Family(const double (&family)[3], double voidStore = 10) {
    CZtInfilAreaLayersObj layers;
    Layer layer{0, 20};
    layer.a = family[0];
    layer.k = family[1];
    layer.f0 = family[2];
    Build(layers, {layer});
    layers.voidStore[0] = voidStore;
    return layers;
}

TEST(ZtWettingColumns, TheIntakeInversesGiveBackTheirRateAndDepth) {
    for (const auto* family : {&kSiltLoam, &kSand}) {
        const CZtInfilAreaLayersObj layers = Family(*family);
        const double f0 = (*family)[2];
        for (double rate : {f0 * 1.5, f0 * 10, 0.01, 0.1}) {
            const double t = IntakeTimeForRate(layers, 0, rate);
            EXPECT_GT(t, 0);
            EXPECT_NEAR(IntakeRate(layers, 0, t), rate, rate * 1e-9) << rate;
        }
        EXPECT_NEAR(IntakeRate(layers, 0, IntakeTimeForRate(layers, 0, f0 / 2)), f0 * 1.001, f0 * 1e-9)
            << "a rate below f0 is raised to 1.001 f0";
        for (double depth : {0.5, 1.0, 2.0}) {
            const double t = IntakeTimeForDepth(layers, 0, depth);
            EXPECT_NEAR(IntakeDepth(layers, 0, t), depth, 0.0001) << depth;
        }
        EXPECT_EQ(IntakeTimeForDepth(layers, 0, 0), 0);
    }
    // An intake so steep and a bracket so wide that 20 rounds do not reach the depth within
    // 0.0001 in: the last trial, finite and near.
    const double steep[] = {0.9, 1000, 1};
    const CZtInfilAreaLayersObj wide = Family(steep, 1e12);
    const double t = IntakeTimeForDepth(wide, 0, 10);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_GT(t, 0);
    EXPECT_GT(std::fabs(IntakeDepth(wide, 0, t) - 10), 0.0001) << "the rounds ran out";
    EXPECT_LT(std::fabs(IntakeDepth(wide, 0, t) - 10), 1);
}

TEST(ZtWettingColumns, ConstantOrMissingIntakeGivesATimeOf0OrTheClosedForm) {
    const double noBasic[] = {0.458, 0.008302, 0};
    const CZtInfilAreaLayersObj withoutBasic = Family(noBasic);
    EXPECT_EQ(IntakeTimeForRate(withoutBasic, 0, 0.01), 0);
    const double t = IntakeTimeForDepth(withoutBasic, 0, 1.5);
    EXPECT_NEAR(t, std::pow(1.5 / (12 * 0.008302), 1 / 0.458), 1e-9);
    EXPECT_NEAR(IntakeDepth(withoutBasic, 0, t), 1.5, 1e-9);

    struct Case {
        const char* what;
        double a, k, f0;
    };
    const Case cases[] = {
        {"the engineered-void family (no values)", kNoValueFloat, kNoValueFloat, kNoValueFloat},
        {"a constant rate (k 0)", 0.458, 0, 0.0006},
        {"an exponent of 1", 1, 0.008, 0.0006},
        {"no coefficients at all", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const double family[] = {c.a, c.k, c.f0};
        const CZtInfilAreaLayersObj layers = Family(family);
        const double rateTime = IntakeTimeForRate(layers, 0, 0.01);
        const double depthTime = IntakeTimeForDepth(layers, 0, 1);
        EXPECT_TRUE(std::isfinite(rateTime)) << c.what;
        EXPECT_TRUE(std::isfinite(depthTime)) << c.what;
        EXPECT_EQ(rateTime, 0) << c.what;
    }
    EXPECT_EQ(IntakeTimeForDepth(Family({kNoValueFloat, kNoValueFloat, kNoValueFloat}), 0, 1), 0);
}

/// An element on a profile of one uniform soil layer 0-30 in (fillFromFc 0.2, fillFromMin 0.4).
class ZtColumns : public ::testing::Test {
protected:
    CElementValsObj elem;
    int numCols = 0;

    void SetUp() override { Build(elem.ownLayers, {{0, 30}}); }
    int Insert(double top, double bottom, int position) {
        InsertColumn(elem, numCols, 0, 0, top, position);
        elem.cols.zBot[position] = bottom;
        return position;
    }
};

TEST_F(ZtColumns, InsertedColumnsTakeNewNumbersAndCopyingRestoresThem) {
    EXPECT_EQ(InsertColumn(elem, numCols, 0, 0, 5, 0), 1);
    EXPECT_EQ(InsertColumn(elem, numCols, 0, 0, 2, 0), 2);
    EXPECT_EQ(numCols, 2);
    EXPECT_EQ(elem.cols.colId[0], 1) << "inserted before the first";
    EXPECT_EQ(elem.cols.colId[1], 0);
    EXPECT_EQ(elem.cols.rateLimit[0], kZtHuge);
    EXPECT_EQ(elem.cols.layerRate[0].GetSize(), 1);
    EXPECT_EQ(elem.savedCols.Count(), 2);
    EXPECT_EQ(elem.cols.maxCount, 2);

    CElemWCValsObj saved;
    CElemWCValsObj::CopyTo(elem.cols, saved);
    elem.cols.zTop[1] = 7;
    RemoveColumn(elem, 0, numCols);
    EXPECT_EQ(numCols, 1);
    EXPECT_EQ(elem.cols.maxCount, 2);
    CElemWCValsObj::CopyTo(saved, elem.cols);
    ASSERT_EQ(elem.cols.Count(), 2);
    EXPECT_EQ(elem.cols.zTop[1], 5);
    EXPECT_EQ(elem.cols.colId[0], 1);
    EXPECT_EQ(elem.cols.lastId, 1);

    EXPECT_THROW(RemoveColumn(elem, 5, numCols), CInvalidArgException);
    EXPECT_THROW(InsertColumn(elem, numCols, 0, 0, 1, 9), CInvalidArgException);
    ClearColumns(elem);
    EXPECT_EQ(elem.cols.Count(), 0);
    EXPECT_EQ(elem.savedCols.Count(), 0);
}

TEST_F(ZtColumns, TheAdvanceOfAColumnIsCutByEachLimit) {
    std::string name;
    // Alone and far from every boundary: the whole wanted amount.
    Insert(2, 4, 0);
    EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 0.1, 2, 4, 0), 0.1, 1e-12);
    EXPECT_EQ(name, "");
    EXPECT_NEAR(elem.lastFreeTop, 2 + 0.1 / 0.2, 1e-12);
    // The top would pass the bottom: exactly the water that meets them (h = l = 6).
    EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 5, 2, 4, 0), 0.8, 1e-12);
    EXPECT_EQ(name, "WC fizzle limit");
    // A front that would pass the next column's top stops there.
    Insert(10, 12, 1);
    EXPECT_NEAR(LimitColumnAdvance(elem, 2, name, 5, 2, 4, 0), 0.8, 1e-12) << "the fizzle still comes first";
    elem.cols.zTop[0] = 0.5;
    EXPECT_NEAR(LimitColumnAdvance(elem, 2, name, 2, 0.5, 8, 0), (10 - 8) * 0.4, 1e-12);
    EXPECT_EQ(name, "WCs merge limit");
}

TEST_F(ZtColumns, AColumnBottomInsideALayerStopsAtItsBottom) {
    // Soils 0-10 and 10-30 (fillable pores 0.2 above field capacity, 0.4 above the start), a
    // column 2-d taking 2 in: its top would reach 2 + 2 / 0.2 = 12, past the layer bottom 10, so
    // it takes (10 - 2) x 0.2 = 1.6; its bottom would reach d + 1.6 / 0.4. Inside the layer
    // (d = 8) that passes 10, and the bottom stops there: (10 - 8) x 0.4 = 0.8 in. On the layer
    // bottom (d = 10) it goes on.
    Build(elem.ownLayers, {{0, 10}, {10, 30}});
    struct Case {
        double bottom, taken;
        const char* limit;
    };
    for (const Case& c : {Case{8, 0.8, "WCZBot limit"}, Case{10, 1.6, "WCZTop limit"}}) {
        numCols = 0;
        ClearColumns(elem);
        Insert(2, c.bottom, 0);
        std::string name;
        EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 2, 2, c.bottom, 0), c.taken, 1e-12) << c.bottom;
        EXPECT_EQ(name, c.limit) << c.bottom;
    }
}

TEST_F(ZtColumns, AShortenedSubstepKeepsTheMovesOfTheLimitedColumnAndOfTheOneItMeets) {
    // Silt loam 0-30, columns 2-4 and 10-12 that the sub-step moved 0.5 and 0.7 in at the
    // opportunity time 5 min; the first column's limit cuts the sub-step from 10 to 5 min. A
    // column that takes its intake again takes F(10) - F(5) = 0.1147591 in of the silt loam.
    struct Case {
        const char* limit;
        double nextMove;
    };
    for (const Case& c : {Case{"WCs merge limit", 0.7}, Case{"WC dump limit", 0.7},
                          Case{"WCZTop limit", 0.1147591258454353}}) {
        numCols = 0;
        ClearColumns(elem);
        Insert(2, 4, 0);
        Insert(10, 12, 1);
        CElemWCValsObj::CopyTo(elem.cols, elem.savedCols);
        elem.cols.stepMove[0] = 0.5;
        elem.cols.stepMove[1] = 0.7;
        elem.cols.oppTime[0] = elem.cols.oppTime[1] = 5;
        double subMinutes = 10;
        ZtSubstepWater water;
        ApplyLimitedSubstep(elem, 0, c.limit, subMinutes, water, 10, 5, 1, 0, 0, numCols);
        EXPECT_EQ(subMinutes, 5);
        ASSERT_EQ(numCols, 2);
        EXPECT_EQ(elem.cols.stepMove[0], 0.5) << c.limit;
        EXPECT_NEAR(elem.cols.stepMove[1], c.nextMove, 1e-9) << c.limit;
        if (c.nextMove < 0.7) EXPECT_EQ(elem.cols.oppTime[1], 5) << "the sub-step's opportunity time, not the restored one";
    }
}

TEST_F(ZtColumns, LayersWithoutFillablePoresTakeNoWaterAndNameNoLimit) {
    elem.ownLayers.fcStore[0] = elem.ownLayers.voidStore[0];  // saturated at field capacity
    elem.ownLayers.DeriveFractions();
    Insert(2, 4, 0);
    std::string name = "stale";
    const double w = LimitColumnAdvance(elem, 1, name, 1, 2, 4, 0);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(elem.lastFreeTop, 2);
}

TEST_F(ZtColumns, TheRateLimitIsFiniteOverAnEngineeredVoidBelowSoil) {
    // Soil 0-10 over an engineered void 10-30 flagged as fast intake (its coefficients missing).
    Layer soil{0, 10};
    Layer voidLayer{10, 30, 0.99, 0.01, 0.01, kNoValueFloat, kNoValueFloat, kNoValueFloat, 0.0001};
    Build(elem.ownLayers, {soil, voidLayer});
    elem.ownLayers.isFastIntake[1] = 1;
    InsertColumn(elem, numCols, 0, 1, 0, 0);
    elem.cols.zBot[0] = 15;
    ColumnRateLimit(elem, 0);
    EXPECT_TRUE(std::isfinite(elem.cols.rateLimit[0]));
    EXPECT_GE(elem.cols.rateLimit[0], 0.0006161 * 1.001);
    EXPECT_LT(elem.cols.rateLimit[0], kZtHuge);
    EXPECT_EQ(elem.cols.layerRate[0][1], kZtHuge) << "open storage has no intake limit";
}

TEST_F(ZtColumns, ARestrictiveLayerReachesDownToTheColumnAndTheFrontsSuctionCapsTheRate) {
    // Surface 0-1 (open) over a restrictive layer 1-11 with F = 12 (0.01 t^0.5 + 0.001 t) in,
    // fillable pores 0.1 above field capacity and at the start, suction 0.5 ft. By hand: the
    // overlap gives the depth F to take, F = 0.1 x overlap; t1 solves F(t1) = F, the layer's rate
    // is u = 0.005 / sqrt(t1) + 0.001 ft/min; the front's suction over F / 12 ft lowers it by
    // 0.001 x 0.5 x 0.1 / (F / 12), not below 0.001.
    Build(elem.ownLayers, {{0, 1, 1, 0, 0, 0, 0, 0, 0, true}, {1, 11, 0.3, 0.2, 0.2, 0.5, 0.01, 0.001, 0.5, false, true}});
    struct Case {
        double bottom;  // the column reaches below the layer's own bottom
        double layerRate, limit;
    };
    for (const Case& c : {Case{21, 0.0015653311931459, 0.0012653311931459},
                          Case{11, 0.0019244997998398, 0.0013244997998398}}) {
        numCols = 0;
        ClearColumns(elem);
        InsertColumn(elem, numCols, 1, 1, 1, 0);
        elem.cols.zBot[0] = c.bottom;
        ColumnRateLimit(elem, 0);
        EXPECT_NEAR(elem.cols.layerRate[0][1], c.layerRate, c.layerRate * 1e-4) << c.bottom << ": to the time search's precision";
        EXPECT_NEAR(elem.cols.rateLimit[0], c.limit, c.limit * 1e-4) << c.bottom;
    }
}

TEST_F(ZtColumns, AColumnAboveOpenStorageDumpsIntoItsRoom) {
    // Surface 0-1, soil 1-10, stone 10-12 (fillFromMin 0.35, room 0.7 in), soil 12-30.
    Build(elem.ownLayers, {{0, 1, 1, 0, 0, 0, 0, 0, 0, true},
                           {1, 10},
                           {10, 12, 0.4, 0.05, 0.05, 0, 0, 0, 0, true},
                           {12, 30}});
    InsertColumn(elem, numCols, 1, 1, 2, 0);
    elem.cols.zBot[0] = 10;
    ASSERT_TRUE(WcOnDumpBoundary(elem, 0));
    EXPECT_NEAR(DumpCapacityBelow(elem, 1, 0, 1), 2 * 0.35, 1e-12) << "the last column: the whole storage";
    EXPECT_EQ(DumpCapacityBelow(elem, 1, 0, 2), 0) << "the layer below the storage is soil";
    EXPECT_EQ(DumpCapacityBelow(elem, 0, 0, 1), 0) << "no columns";
    std::string name;
    EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 1, 2, 10, 0), 0.7, 1e-12);
    EXPECT_EQ(name, "WC dump limit");
    EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 0.5, 2, 10, 0), 0.5, 1e-12) << "room enough";
    EXPECT_EQ(name, "");
}

TEST_F(ZtColumns, AMoveAdvancesTheTopOverFieldCapacityAndTheBottomOverTheStartingContent) {
    Insert(2, 4, 0);
    elem.cols.stepMove[0] = 0.2;
    CFloatArray flow(1);
    ZtStepOutflow outflow;
    MoveColumns(elem, flow, -1, outflow, -1, -1, "", -1, 15, numCols);
    EXPECT_NEAR(elem.cols.zTop[0], 2 + 0.2 / 0.2, 1e-12);
    EXPECT_NEAR(elem.cols.zBot[0], 4 + 0.2 / 0.4, 1e-12);
    EXPECT_NEAR(elem.cols.waterPassed[0], 0.2, 1e-12) << "the top's travel times fillFromFc";
    EXPECT_NEAR(flow[0], 0.2, 1e-12);
    EXPECT_NEAR(elem.deepestWet, 4.5, 1e-12);
}

TEST_F(ZtColumns, AMergeJoinsTheColumnsAndAFizzleRemovesOne) {
    Insert(2, 4, 0);
    Insert(10, 12, 1);
    elem.deepestWet = 12;  // above 12 the soil is at field capacity
    elem.cols.stepMove[0] = (10 - 4) * 0.2;
    CFloatArray flow(1);
    ZtStepOutflow outflow;
    MoveColumns(elem, flow, -1, outflow, -1, -1, "WCs merge limit", 0, 15, numCols);
    ASSERT_EQ(numCols, 1);
    EXPECT_EQ(elem.cols.zBot[0], 12);
    EXPECT_EQ(elem.savedCols.Count(), 1);

    ClearColumns(elem);
    elem.deepestWet = 4;
    Insert(2, 4, 0);
    numCols = 1;
    elem.cols.stepMove[0] = 0.8;  // the fizzle cap: top and bottom meet at 6
    MoveColumns(elem, flow, -1, outflow, -1, -1, "WC fizzle limit", 0, 15, numCols);
    EXPECT_EQ(numCols, 0);
}

TEST_F(ZtColumns, WaterAtTheSurfaceFillsTheStorageRunFromItsBottomUp) {
    // Surface 0-1, stone 1-5 and 5-10 (fillFromFc and fillFromMin 0.35), soil 10-30.
    const Layer stone{0, 0, 0.4, 0.05, 0.05, 0, 0, 0, 0, true};
    Layer upper = stone, lower = stone;
    upper.top = 1, upper.bottom = 5, lower.top = 5, lower.bottom = 10;
    Build(elem.ownLayers, {{0, 1, 1, 0, 0, 0, 0, 0, 0, true}, upper, lower, {10, 30}});
    bool drainMet = false;
    double water = 2;
    EXPECT_NEAR(AddWaterAtTop(elem, true, 0, numCols, 0, water, drainMet), 2, 1e-12);
    EXPECT_NEAR(water, 0, 1e-12);
    ASSERT_EQ(numCols, 1);
    EXPECT_NEAR(elem.ownLayers.flowDepthIn[2], 5 * 0.35, 1e-12) << "the deeper stone first, full";
    EXPECT_NEAR(elem.ownLayers.flowDepthIn[1], 2 - 5 * 0.35, 1e-12);
    EXPECT_EQ(elem.ownLayers.flowDepthIn[3], 0) << "no water in the soil yet";
    EXPECT_EQ(elem.cols.zBot[0], 10) << "the column stands on the storage bottom";
    EXPECT_NEAR(elem.cols.zTop[0], 10 - 5 - (2 - 5 * 0.35) / 0.35, 1e-12);
    EXPECT_EQ(elem.deepestWet, 10);

    // More water rises above the column's top.
    const double top = elem.cols.zTop[0];
    water = 0.5;
    EXPECT_NEAR(AddWaterAtTop(elem, true, 0, numCols, 0, water, drainMet), 0.5, 1e-12);
    EXPECT_EQ(numCols, 1);
    EXPECT_NEAR(elem.cols.zTop[0], top - 0.5 / 0.35, 1e-12);
}

TEST_F(ZtColumns, ADumpIntoStorageCutByTheDeepestWetFrontPlacesAllOfIt) {
    // Soil 1-10 over stone 10-20 (fillFromFc 0.3, fillFromMin 0.35) over soil; the wet front
    // once reached 15, inside the stone; a second column stands in the stone from 16.
    Build(elem.ownLayers, {{0, 1, 1, 0, 0, 0, 0, 0, 0, true},
                           {1, 10},
                           {10, 20, 0.4, 0.1, 0.05, 0, 0, 0, 0, true},
                           {20, 30}});
    InsertColumn(elem, numCols, 1, 1, 2, 0);
    elem.cols.zBot[0] = 10;
    InsertColumn(elem, numCols, 2, 2, 16, 1);
    elem.cols.zBot[1] = 20;
    elem.deepestWet = 15;
    elem.cols.stepMove[0] = 1;
    CFloatArray flow(4);
    ZtStepOutflow outflow;
    MoveColumns(elem, flow, -1, outflow, -1, -1, "", -1, 15, numCols);
    EXPECT_NEAR(elem.ownLayers.flowDepthIn[2], 1, 1e-12) << "the storage takes the whole move";
    EXPECT_EQ(elem.cols.zBot[0], 10) << "the dumping column's bottom stays";
    EXPECT_NEAR(elem.cols.zTop[0], 2 + 1 / 0.2, 1e-12);
    // 0.35 in fills 15-16 at the starting content, 0.65 in rises over 10-15 at field capacity.
    EXPECT_NEAR(elem.cols.zTop[1], 16 - 1 - 0.65 / 0.3, 1e-12);
}

TEST_F(ZtColumns, TheDrainSpanReportsTheSumOfItsColumnsOnlyWhenTheStepEnds) {
    // Surface 0-1; stone 1-10 and 10-20 (fillFromFc 0.35), both drained, the outlet at 20.
    Build(elem.ownLayers, {{0, 1, 1, 0, 0, 0, 0, 0, 0, true},
                           {1, 10, 0.4, 0.05, 0.05, 0, 0, 0, 0, true},
                           {10, 20, 0.4, 0.05, 0.05, 0, 0, 0, 0, true}});
    elem.ownLayers.hasDrain[1] = elem.ownLayers.hasDrain[2] = 1;
    InsertColumn(elem, numCols, 1, 2, 5, 0);
    elem.cols.zBot[0] = 12;
    InsertColumn(elem, numCols, 2, 2, 14, 1);
    elem.cols.zBot[1] = 20;
    const double before = ColumnWaterDepth(elem, 0) + ColumnWaterDepth(elem, 1);
    CFloatArray flow(3);
    ZtStepOutflow outflow;
    MoveColumns(elem, flow, -1, outflow, 2, 2, "", -1, 15, numCols);
    EXPECT_EQ(outflow.spanDrained, 0) << "not before the sub-step that ends the step";
    EXPECT_EQ(elem.cols.zTop[0], 5);

    elem.stepDone = 1;
    MoveColumns(elem, flow, -1, outflow, 2, 2, "", -1, 15, numCols);
    EXPECT_NEAR(outflow.spanDrained, (5 + 2) * 0.35 + 6 * 0.35, 1e-12) << "both columns";
    EXPECT_EQ(outflow.outletLayer, 2);
    EXPECT_EQ(elem.cols.zTop[0], 12) << "drained down to its bottom, not past it";
    EXPECT_EQ(elem.cols.zTop[1], 20);
    const double heldAtFieldCapacity = (12 - 5) * 0.05 + (20 - 14) * 0.05;
    EXPECT_NEAR(ColumnWaterDepth(elem, 0) + ColumnWaterDepth(elem, 1) + heldAtFieldCapacity + outflow.spanDrained,
                before, 1e-12);
}

TEST_F(ZtColumns, ASubstepCutShortRestoresTheColumnsAndRecomputesTheOtherMoves) {
    Insert(2, 4, 0);
    Insert(10, 12, 1);
    CElemWCValsObj::CopyTo(elem.cols, elem.savedCols);
    elem.cols.oppTime[0] = 5;
    elem.cols.oppTime[1] = 20;
    elem.cols.stepMove[0] = 0.3;
    elem.cols.stepMove[1] = 0.5;
    elem.cols.zTop[1] = 9;  // moved since the sub-step began
    double subMinutes = 15;
    ZtSubstepWater water;
    ApplyLimitedSubstep(elem, 0, "WCZBot limit", subMinutes, water, 15, 15, 1, 0, 0, numCols);
    EXPECT_EQ(elem.cols.zTop[1], 9) << "the full sub-step: nothing to do";

    ApplyLimitedSubstep(elem, 0, "WCZBot limit", subMinutes, water, 15, 5, 1, 0, 0, numCols);
    EXPECT_EQ(subMinutes, 5);
    EXPECT_EQ(elem.cols.zTop[1], 10) << "restored";
    EXPECT_EQ(elem.cols.stepMove[0], 0.3) << "the limited column keeps its move";
    const double intake = IntakeDepth(elem.ownLayers, 0, 25) - IntakeDepth(elem.ownLayers, 0, 20);
    ASSERT_LT(intake, 0.5);
    EXPECT_NEAR(elem.cols.stepMove[1], intake, 1e-12) << "5 minutes of intake from 20 minutes on";
    EXPECT_EQ(elem.cols.oppTime[1], 20);
}

TEST_F(ZtColumns, AColumnStoppedAtABoundaryInThisStepTakesNothingMore) {
    // Soil 0-10 over soil 10-30: a column whose top the top limit stopped on the boundary (within
    // 0.01 percent of it) in this step.
    Build(elem.ownLayers, {{0, 10}, {10, 30}});
    const double top = 10 - 1e-5;
    InsertColumn(elem, numCols, 0, 1, top, 0);
    elem.cols.zBot[0] = 15;
    std::string name;
    EXPECT_EQ(LimitColumnAdvance(elem, 1, name, 0.5, top, 15, 0), 0);
    EXPECT_EQ(name, "");
    elem.cols.isNew[0] = 0;  // a later step: the top crosses the boundary in a sub-step of its own
    EXPECT_NEAR(LimitColumnAdvance(elem, 1, name, 0.5, top, 15, 0), 1e-5 * 0.2, 1e-12);
    EXPECT_EQ(name, "WCZTop limit");
}

TEST_F(ZtColumns, ReuseTakesWaterOnlyInTheSubstepThatEndsTheStep) {
    // Soil 0-10 over stone 10-20 (open, 0.35 of it fillable above field capacity) from which
    // 60 ft3/h are reused over an area of 100 ft2: 1.8 in of the column's height in 15 min.
    Build(elem.ownLayers, {{0, 10}, {10, 20, 0.4, 0.05, 0.05, 0, 0, 0, 0, true}});
    elem.ownLayers.reuseRate[1] = 60;
    elem.area = 100;
    InsertColumn(elem, numCols, 1, 1, 12, 0);
    elem.cols.zBot[0] = 20;
    CFloatArray flow(2);
    ZtStepOutflow outflow;
    MoveColumns(elem, flow, 1, outflow, -1, -1, "", -1, 15, numCols);
    EXPECT_EQ(outflow.reusedWater, 0);
    EXPECT_EQ(elem.cols.zTop[0], 12);
    elem.stepDone = 1;
    MoveColumns(elem, flow, 1, outflow, -1, -1, "", -1, 15, numCols);
    EXPECT_NEAR(outflow.reusedWater, 1.8 * 0.35, 1e-12);
    EXPECT_NEAR(elem.cols.zTop[0], 13.8, 1e-12);
}

TEST(ZtSplitNextToken, ThePartBeforeTheSeparatorIsTakenOff) {
    struct Case {
        const char* text;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {
        {"1:2|3:4", "1", "2|3:4"}, {":1:2", "", ":1:2"}, {"12", "", "12"}, {"", "", ""}, {"7:", "7", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ZtSplitNextToken(text, ':'), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
    std::string list = "1:2|3:4";
    EXPECT_EQ(ZtSplitNextToken(list, '|'), "1:2");
    EXPECT_EQ(list, "3:4");
}

}  // namespace
