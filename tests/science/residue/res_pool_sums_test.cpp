// Daily pool sums of a residue list: buried residue and dead roots by depth, the live roots of
// the root depth curve, the per-position columns of the first segment, the soil pool records
// left out, and the buried normal residue kept for the equilibrium test.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "science/residue/res_day_outputs.h"
#include "science/residue/res_pool_sums.h"
#include "science/residue/soil_pools.h"
#include "science/common/seg_day_helpers.h"

namespace {

// Positions per record: 0 is standing mass, 1 flat mass, and 2 to 15 are fourteen one-inch soil
// layers, so position j spans the depths j - 2 to j - 1 inches. The expected sums below are
// written against this numbering.
constexpr int kLayers = 16;

struct ResPoolSumsTest : ::testing::Test {
    CSegStateVars state;
    CResiduePtrArray residues;
    double slots[kOutCount] = {};

    void SetUp() override {
        state.layerCount = kLayers;
        state.depthToSumRoots = 10;
        ResCarbonCallsReset();
    }
    // The masses are given as (position, mass) pairs, with positions below kLayers. Positions left
    // out keep what the constructor gives them, which the expected sums take as 0. The returned
    // reference lets a test set cover factors, or point the state at the record, after it has been
    // added.
    CResidue& Record(const char* kind, const char* density, std::vector<std::pair<int, double>> masses) {
        auto made = std::make_unique<CResidue>(kind, kLayers);
        made->densityClass = density;
        for (const auto& [position, mass] : masses) made->mass[position] = mass;
        // Taken before the move, which leaves made null. The record is on the heap, so handing its
        // pointer to the array does not change its address.
        CResidue& record = *made;
        residues.Add(std::move(made));
        return record;
    }
    // Clears the slots first, so a value left from an earlier call cannot satisfy a check. The
    // records stay, which lets one test sum the same list again under a changed state. A null
    // layers pointer asks for no per-position columns.
    void Sums(const ResPoolSumsDay& day, const ResLayerColumn* layers = nullptr) {
        std::fill(std::begin(slots), std::end(slots), 0);
        ResDailyPoolSums(state, residues, layers, day, slots);
    }
};

TEST_F(ResPoolSumsTest, OrdinaryRecordsSumByClassAndDepth) {
    CResidue& straw = Record("NORMAL", "RES_DEN_NORMAL", {{0, 300}, {1, 700}, {2, 50}, {5, 20}, {14, 9}});
    straw.coverFactor[2] = 0.8;
    Record("NORMAL", "RES_DEN_HUMUS", {{2, 100}, {3, 100}});
    CResidue& roots = Record("NORMAL", "RES_DEN_ROOTS_ACTIVE", {{2, 40}, {11, 30}, {13, 25}});
    roots.coverFactor[2] = 0.5;
    Record("NORMAL", "RES_DEN_ROOTS_WOODY", {{3, 10}});
    Sums(ResPoolSumsDay());
    EXPECT_DOUBLE_EQ(slots[kOutStandMassSum], 300);
    // Position 2 alone enters this sum: 0.8 * 50 = 40 of the normal class plus 100 of humus give
    // 140. The 20 at position 5 and the humus at position 3 stay out.
    EXPECT_DOUBLE_EQ(slots[kOutBuriedResSum], 0.8 * 50 + 100);
    // Positions 2 .. 11 are the ten inches; roots at 12 and 13 inches (positions 13, 14) count
    // in the full depth only.
    EXPECT_DOUBLE_EQ(slots[kOutPluDepthDeadRoots], 40 + 30 + 10);
    EXPECT_DOUBLE_EQ(slots[kOutFullDepthDeadRoots], 40 + 30 + 25 + 10);
    // Per inch of the summing depth, with the cover factor applied: (20 + 30 + 10) / 10 = 6. The
    // two depth sums above take the 40 at position 2 whole.
    EXPECT_DOUBLE_EQ(slots[kOutDeadRootsSum], (0.5 * 40 + 30 + 10) / 10);
    EXPECT_DOUBLE_EQ(slots[kOutTotalMassSum], 300 + 700 + (50 + 20 + 9) + 200 + 105);
    for (int slot : {kOutLiveRootsSum, kOutPluDepthLiveRoots, kOutFullDepthLiveRoots})
        EXPECT_EQ(slots[slot], 0) << "no live vegetation: " << ResDayOutName(slot);
    EXPECT_DOUBLE_EQ(ResBuriedNormalSum(state, residues), 50 + 20) << "positions 2 .. 11 of the normal class";
}

TEST_F(ResPoolSumsTest, LiveRootsFollowTheRootDepthCurve) {
    ResPoolSumsDay day;
    day.liveVegetation = 1;
    day.liveRoots = day.liveRootsSimDay = 600;
    const int days = 2;
    // -5 marks cells that nothing has written. No sum here can be negative, so a surviving -5
    // proves the cell was left alone.
    std::vector<std::vector<double>> data(kLayerCount, std::vector<double>(static_cast<size_t>(days * kLayers), -5));
    ResLayerColumn layers[kLayerCount];
    for (int slot = 0; slot < kLayerCount; ++slot) layers[slot] = ResLayerColumn{data[slot].data(), days};
    state.dayIndex = 1;
    Sums(day, layers);
    EXPECT_DOUBLE_EQ(slots[kOutFullDepthLiveRoots], 1.65 * 600);
    EXPECT_DOUBLE_EQ(slots[kOutPluDepthLiveRoots], 1.65 * 600 * CumulativeDepthFraction(10));
    EXPECT_DOUBLE_EQ(slots[kOutLiveRootsSum], 1.65 * 600 * CumulativeDepthFraction(10) / 10);
    double sum = 0;
    for (int j = 2; j < kLayers; ++j) {
        const double expected = 1.65 * 600 * (CumulativeDepthFraction(j - 1) - CumulativeDepthFraction(j - 2));
        EXPECT_NEAR(layers[kLayerLiveRoots].At(1, j), expected, 1e-9) << j;
        sum += layers[kLayerLiveRoots].At(1, j);
    }
    // Neighbouring terms cancel in the sum, leaving the curve at 14 inches. The full-depth slot
    // above takes the whole 1.65 * 600 = 990 instead, without cutting it at the last layer.
    EXPECT_NEAR(sum, 1.65 * 600 * CumulativeDepthFraction(kLayers - 2), 1e-9);
    EXPECT_EQ(layers[kLayerLiveRoots].At(1, 0), 0);
    EXPECT_EQ(layers[kLayerLiveRoots].At(0, 3), -5) << "the other day is untouched";
    EXPECT_EQ(layers[kLayerMascFreeClay].At(1, 3), -5) << "MASC columns are MASC's";
}

TEST_F(ResPoolSumsTest, ThePerPositionColumnsAreTheFirstSegmentsAndLeaveOutThePoolRecordsOfModelsThatAreOn) {
    state.rothc = 1;
    state.cqestr = 1;
    Record("NORMAL", "RES_DEN_NORMAL", {{1, 100}, {2, 30}});
    Record("NORMAL", "RES_DEN_ROOTS_ACTIVE", {{2, 12}});
    CResidue& hum = Record("ROTH_C", "RES_DEN_HUMUS", {{2, 1000}, {3, 900}});
    CResidue& bio = Record("ROTH_C", "RES_DEN_HUMUS", {{2, 70}});
    state.rothcHumusRecord = &hum;
    state.rothcBiomassRecord = &bio;
    CResidue& som = Record("CQESTR", "RES_DEN_HUMUS", {{2, 5000}});
    state.cqestrRecord = &som;
    // The state has no pointer to this record. Its kind is what sets it apart from the first
    // record, which has the same density class, and its masses belong in the CQESTR residue
    // column.
    Record("CQESTR", "RES_DEN_NORMAL", {{1, 100}, {2, 44}});
    const int days = 1;
    std::vector<std::vector<double>> data(kLayerCount, std::vector<double>(static_cast<size_t>(days * kLayers), -5));
    ResLayerColumn layers[kLayerCount];
    for (int slot = 0; slot < kLayerCount; ++slot) layers[slot] = ResLayerColumn{data[slot].data(), days};
    Sums(ResPoolSumsDay(), layers);
    // Humus at position 2 counts as buried residue when it is ordinary, as the first test shows,
    // so a pool record let through would add 1000, 70 or 5000 to this 30.
    EXPECT_DOUBLE_EQ(slots[kOutBuriedResSum], 30) << "no pool record counts as ordinary";
    EXPECT_DOUBLE_EQ(slots[kOutTotalMassSum], 100 + 30 + 12);
    EXPECT_EQ(layers[kLayerBuried].At(0, 2), 30);
    EXPECT_EQ(layers[kLayerDeadRoots].At(0, 2), 12);
    EXPECT_EQ(layers[kLayerTotal].At(0, 1), 100);
    EXPECT_EQ(layers[kLayerTotal].At(0, 2), 42);
    EXPECT_EQ(layers[kLayerRothcHum].At(0, 3), 900);
    EXPECT_EQ(layers[kLayerRothcBio].At(0, 2), 70);
    EXPECT_EQ(layers[kLayerCqestrSom].At(0, 2), 5000);
    EXPECT_EQ(layers[kLayerCqestrRes].At(0, 1), 100);
    EXPECT_EQ(layers[kLayerCqestrRes].At(0, 2), 44);
    EXPECT_EQ(layers[kLayerLiveRoots].At(0, 2), 0) << "no live vegetation";

    // Models off: the same records are ordinary, the model columns 0.
    state.rothc = state.cqestr = 0;
    Sums(ResPoolSumsDay(), layers);
    EXPECT_EQ(layers[kLayerRothcHum].At(0, 3), 0);
    EXPECT_EQ(layers[kLayerCqestrSom].At(0, 2), 0);
    EXPECT_EQ(layers[kLayerTotal].At(0, 2), 30 + 12 + 1000 + 70 + 5000 + 44);

    // Another segment writes no column.
    state.segment = 2;
    for (auto& column : data) std::fill(column.begin(), column.end(), -5);
    Sums(ResPoolSumsDay(), layers);
    for (int slot = 0; slot < kLayerCount; ++slot) EXPECT_EQ(layers[slot].At(0, 2), -5) << ResLayerOutName(slot);
}

TEST_F(ResPoolSumsTest, TheRootSummingDepthIsAtLeastOneLayerAndWithinTheRecord) {
    Record("NORMAL", "RES_DEN_NORMAL", {{2, 8}, {3, 4}});
    Record("NORMAL", "RES_DEN_ROOTS_ACTIVE", {{2, 6}, {kLayers - 1, 3}});
    // Depth 0.2 or 0 is raised to one layer: buried 8, roots 6 / 1. Depth 2 gives 8 + 4 = 12 and 6
    // / 2 = 3. Depth 40 is cut to the fourteen layers, which brings in the 3 at the last position:
    // (6 + 3) / 14.
    const struct {
        double depth;
        double buried, perInch;
    } cases[] = {{0.2, 8, 6}, {0, 8, 6}, {1, 8, 6}, {2, 12, 3}, {40, 12, 9.0 / (kLayers - 2)}};
    for (const auto& c : cases) {
        state.depthToSumRoots = c.depth;
        Sums(ResPoolSumsDay());
        EXPECT_DOUBLE_EQ(ResBuriedNormalSum(state, residues), c.buried) << c.depth;
        EXPECT_DOUBLE_EQ(slots[kOutDeadRootsSum], c.perInch) << c.depth;
        // There are no live roots here, so an unadjusted depth of 0 would divide 0 by 0 and give
        // NaN.
        EXPECT_TRUE(std::isfinite(slots[kOutLiveRootsSum])) << c.depth;
    }
}

}  // namespace
