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
