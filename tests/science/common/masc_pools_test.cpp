// MASC aggregate pools: set-up by class name, clearing, component reads of large and small classes,
// portion moves, conservation under random moves, and refused moves that change nothing.
#include "science/common/masc_pools.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/util/exceptions.h"

namespace {

// Layer 0 lies above the soil, so the soil is layers 1 to 3. The fixture fills only layer 2, and
// layers 1 and 3 serve as empty neighbours.
constexpr int kLayers = 4;

// The pools are handed out by pointer, so callers can both read and fill them. A small class has
// no sand, and its organic matter sits in one pool, omOO.
std::vector<CFloatArray*> SmallPools(CMascSAClass& sa) {
    return {&sa.clay, &sa.silt, &sa.omOO};
}

/// Every pool of a large class and of its small classes, in a fixed order.
std::vector<CFloatArray*> AllPools(CMascLAClass& la) {
    // The first eight entries must keep this order: the set-up test matches them by index against
    // its expected sizes, and Snapshot compares values by position.
    std::vector<CFloatArray*> pools = {&la.clay, &la.silt, &la.sand,         &la.omOA,
                                       &la.omOB, &la.omOY, &la.omDecomposed, &la.omOAChange};
    // A variable-length class has no small classes, so both pointers are null there and the list
    // ends after eight pools. With small classes it has 8 + 2 * 3 = 14.
    for (CMascSAClass* sa : {la.excessSmall, la.freeSmall})
        if (sa)
            for (CFloatArray* pool : SmallPools(*sa)) pools.push_back(pool);
    return pools;
}

/// Every value of the three classes, to show that a refused move changed nothing.
std::vector<double> Snapshot(CResMASCValsObj& masc) {
    // Pools of size 0 add nothing, so the length of the result depends on the pool sizes. Two
    // snapshots compare equal only if no pool was resized between them, and a test that resizes a
    // pool has to take a new one.
    std::vector<double> values;
    for (CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass})
        for (CFloatArray* pool : AllPools(*la))
            for (double v : *pool) values.push_back(v);
    return values;
}

class MascPoolsTest : public ::testing::Test {
protected:
    // The amounts are sums of powers of two, so they are exact in a double and easy to add by
    // hand. In layer 2 the free class holds 10 of mineral itself and 2 in each small class, 14 in
    // all, with organic matter 0.875 + 2 * 0.0625 = 1.
    void SetUp() override {
        masc.Init(kLayers);
        CMascLAClass& free = *masc.freeClass;
        free.clay[2] = 2, free.silt[2] = 3, free.sand[2] = 5;
        free.omOA[2] = 0.5, free.omOB[2] = 0.25, free.omOY[2] = 0.125;
        for (CMascSAClass* sa : {free.excessSmall, free.freeSmall}) {
            sa->clay[2] = 1, sa->silt[2] = 1, sa->omOO[2] = 0.0625;
        }
        CMascLAClass& excess = *masc.excessClass;
        excess.clay[2] = 4, excess.silt[2] = 1, excess.sand[2] = 1, excess.omOB[2] = 0.75,
        excess.omOY[2] = 0.5;
        // The excess class's freeSmall stays at zero, so whatever a test later finds there was
        // brought by a move.
        excess.excessSmall->clay[2] = 2, excess.excessSmall->omOO[2] = 0.25;
        CMascLAClass& varLen = *masc.varLenClass;
        varLen.clay[2] = 1, varLen.silt[2] = 2, varLen.sand[2] = 3, varLen.omOY[2] = 0.375;
    }
    CResMASCValsObj masc;
};

TEST(MascPoolsInit, NameSizesPoolsAndSmallClasses) {
    struct Case {
        const char* name;
        // The sizes follow the order of AllPools. A 0 means that the class does not have that pool
        // at all, which differs from a pool of zeros.
        std::vector<int> sizes;  // clay, silt, sand, OA, OB, OY, decomposed, OA change
        bool small;
    };
    const Case cases[] = {
        {"MASC_LA_FREE", {3, 3, 3, 3, 3, 3, 3, 3}, true},
        {"MASC_LA_EXCESS", {3, 3, 3, 0, 3, 3, 3, 0}, true},
        {"MASC_LA_VARLEN", {3, 3, 3, 0, 0, 3, 3, 0}, false},
        {"SOMETHING_ELSE", {3, 3, 3, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMascLAClass la;
        // The first set-up is the one with all pools, small classes and more layers, so anything
        // left over from it shows as a wrong size or as a small class that should be gone.
        la.Init("MASC_LA_FREE", 5);  // a former set-up must not survive
        la.omOB[4] = 7;
        la.Init(c.name, 3);
        EXPECT_EQ(la.Name(), c.name);
        std::vector<CFloatArray*> pools = AllPools(la);
        for (size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(pools[i]->GetSize(), c.sizes[i]) << "pool " << i;
        // These two are ASSERTs because the lines below dereference the pointers; a missing small
        // class has to end the test here.
        ASSERT_EQ(la.excessSmall != nullptr, c.small);
        ASSERT_EQ(la.freeSmall != nullptr, c.small);
        if (!c.small) continue;
        EXPECT_EQ(la.excessSmall->name, std::string("MASC_ESA[") + c.name + "]");
        EXPECT_EQ(la.freeSmall->name, std::string("MASC_FSA[") + c.name + "]");
        for (CMascSAClass* sa : {la.excessSmall, la.freeSmall})
            for (CFloatArray* pool : SmallPools(*sa)) EXPECT_EQ(pool->GetSize(), 3);
    }
}

TEST(MascPoolsInit, ValuesObjectSetsTheThreeReferences) {
    CResMASCValsObj masc;
    EXPECT_EQ(masc.freeClass, nullptr);
    masc.Init(26);
    EXPECT_EQ(masc.freeClass->Name(), "MASC_LA_FREE");
    EXPECT_EQ(masc.excessClass->Name(), "MASC_LA_EXCESS");
    EXPECT_EQ(masc.varLenClass->Name(), "MASC_LA_VARLEN");
    EXPECT_EQ(masc.varLenClass->omOY.GetSize(), 26);
}

TEST_F(MascPoolsTest, ComponentsOfEachClass) {
    struct Case {
        const CMascLAClass* la;
        const char* name;
        double expected;
    };
    const CMascLAClass* free = masc.freeClass;
    const CMascLAClass* excess = masc.excessClass;
    const CMascLAClass* varLen = masc.varLenClass;
    // The plain names read the large class's own pools and the _ALL names add both small classes:
    // MINERAL of the free class is 2 + 3 + 5 = 10, MINERAL_ALL 10 + 2 + 2 = 14. A pool the class
    // lacks and an unknown name both read 0 and do not throw.
    const Case cases[] = {
        {free, "MINERAL", 10},       {free, "MINERAL_ALL", 14},  {free, "CLAY_ALL", 4},
        {free, "SILT_ALL", 5},       {free, "SAND_ALL", 5},      {free, "OM_OY_ALL", 0.125},
        {free, "OM_OA", 0.5},        {free, "OM_SUM", 0.875},    {free, "OM_SUM_ALL", 1.0},
        {free, "OM_OO", 0},          {free, "OM_OO_ALL", 0.125}, {free, "UNKNOWN", 0},
        {excess, "OM_OA", 0},        {excess, "OM_OB", 0.75},    {excess, "OM_SUM", 1.25},
        {excess, "OM_SUM_ALL", 1.5}, {excess, "MINERAL_ALL", 8}, {varLen, "OM_SUM", 0.375},
        {varLen, "OM_OB", 0},        {varLen, "MINERAL_ALL", 6}, {varLen, "OM_SUM_ALL", 0.375},
    };
    // One expected value serves four reads, by name, by parsed component, over all layers and over
    // the soil, because every layer but 2 is empty. Filling another layer in SetUp would break the
    // two sums.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.la->Name() + " " + c.name);
        EXPECT_DOUBLE_EQ(MascLAComponentAt(*c.la, 2, c.name), c.expected);
        EXPECT_DOUBLE_EQ(MascLAComponentAt(*c.la, 2, MascComponentFromName(c.name)), c.expected);
        EXPECT_DOUBLE_EQ(MascLAComponentSum(*c.la, 0, kLayers - 1, c.name), c.expected);
        EXPECT_DOUBLE_EQ(MascLAComponentSumSoil(*c.la, c.name), c.expected);
    }
}

TEST_F(MascPoolsTest, ComponentsOfASmallClass) {
    const CMascSAClass& sa = *masc.freeClass->excessSmall;
    // For a small class the plain and the _ALL names give the same value, since nothing lies below
    // it. CLAY_X reads 0, so a name has to match as a whole and not just by its beginning.
    const std::pair<const char*, double> cases[] = {
        {"CLAY", 1}, {"MINERAL", 2},   {"MINERAL_ALL", 2}, {"OM_OO", 0.0625}, {"OM_SUM_ALL", 0.0625},
        {"SAND", 0}, {"OM_OY_ALL", 0}, {"OM_OY", 0},       {"CLAY_X", 0},     {"SILT_ALL", 1},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_DOUBLE_EQ(MascSAComponentAt(sa, 2, name), expected);
        EXPECT_DOUBLE_EQ(MascSAComponentSum(sa, 1, 3, name), expected);
        EXPECT_DOUBLE_EQ(MascSAComponentSumSoil(sa, name), expected);
    }
}

TEST_F(MascPoolsTest, SumsRunOverTheGivenLayers) {
    CMascLAClass& free = *masc.freeClass;
    free.clay[0] = 100;  // above the soil: not in the soil sum
    free.clay[3] = 7;
    // Both ends of the range count: 2 + 7 = 9. Starting at layer 0 adds the 100 there and gives
    // 109, while a range whose first layer is after its last is empty and gives 0 without
    // throwing.
    EXPECT_DOUBLE_EQ(MascLAComponentSum(free, 2, 3, "CLAY"), 9);
    EXPECT_DOUBLE_EQ(MascLAComponentSumSoil(free, "CLAY"), 9);
    EXPECT_DOUBLE_EQ(MascLAComponentSum(free, 0, 3, "CLAY"), 109);
    EXPECT_DOUBLE_EQ(MascLAComponentSum(free, 3, 2, "CLAY"), 0);
    EXPECT_DOUBLE_EQ(MascSAComponentSum(*free.freeSmall, 3, 2, "CLAY"), 0);
}

TEST_F(MascPoolsTest, ReadOutsideThePoolsThrows) {
    // kLayers is one past the last valid index. The sum below takes its last layer inclusively, so
    // kLayers is out of range there too, even though layers 1 to 3 could be read.
    EXPECT_THROW(MascLAComponentAt(*masc.freeClass, kLayers, "CLAY"), CInvalidArgException);
    EXPECT_THROW(MascLAComponentAt(*masc.freeClass, -1, "OM_SUM_ALL"), CInvalidArgException);
    EXPECT_THROW(MascLAComponentSum(*masc.freeClass, 1, kLayers, "MINERAL"), CInvalidArgException);
    EXPECT_THROW(MascSAComponentAt(*masc.freeClass->freeSmall, kLayers, "OM_OO"), CInvalidArgException);
}

TEST_F(MascPoolsTest, AmountAboveTheMineralMovesTheWholeLayer) {
    CMascLAClass& free = *masc.freeClass;
    CMascLAClass& excess = *masc.excessClass;
    double freeOrganic = MascLAComponentAt(free, 2, "OM_SUM_ALL");
    double excessOrganic = MascLAComponentAt(excess, 2, "OM_SUM_ALL");
    // The amount is 28 where the layer holds 14, so the portion has to stop at 1. Without that
    // limit the source would go negative and the target would gain matter that never existed.
    MascLATransferLayer(2, free, 2 * MascLAComponentAt(free, 2, "MINERAL_ALL"), excess);
    EXPECT_DOUBLE_EQ(MascLAComponentAt(free, 2, "MINERAL_ALL"), 0);
    EXPECT_DOUBLE_EQ(MascLAComponentAt(free, 2, "OM_SUM_ALL"), 0);
    EXPECT_DOUBLE_EQ(MascLAComponentAt(excess, 2, "MINERAL_ALL"), 14 + 8);
    EXPECT_DOUBLE_EQ(MascLAComponentAt(excess, 2, "OM_SUM_ALL"), freeOrganic + excessOrganic);
    // The excess class has no OA: the free class's OA and OB both went to its OB.
    EXPECT_EQ(excess.omOA.GetSize(), 0);
    EXPECT_DOUBLE_EQ(excess.omOB[2], 0.75 + 0.5 + 0.25);
    // Small classes move along with their large class, each into its counterpart: excessSmall into
    // excessSmall and freeSmall into freeSmall.
    EXPECT_DOUBLE_EQ(excess.excessSmall->clay[2], 2 + 1);
    EXPECT_DOUBLE_EQ(excess.freeSmall->omOO[2], 0.0625);
}

TEST_F(MascPoolsTest, PortionMovesEveryPoolAlike) {
    CMascLAClass& free = *masc.freeClass;
    CMascLAClass& excess = *masc.excessClass;
    // A quarter of every pool moves, organic matter included: clay 4 gives 1 and omOB 0.75 gives
    // 0.1875. The free class's omOA stays at 0.5, because the incoming OB goes to OB.
    MascLATransferLayer(2, excess, 2, free);  // excess MINERAL_ALL is 8: p = 1/4
    EXPECT_DOUBLE_EQ(excess.clay[2], 3);
    EXPECT_DOUBLE_EQ(free.clay[2], 3);
    EXPECT_DOUBLE_EQ(excess.omOB[2], 0.5625);
    EXPECT_DOUBLE_EQ(free.omOB[2], 0.25 + 0.1875);
    EXPECT_DOUBLE_EQ(free.omOA[2], 0.5);
    EXPECT_DOUBLE_EQ(excess.excessSmall->clay[2], 1.5);
    EXPECT_DOUBLE_EQ(free.excessSmall->clay[2], 1.5);
    EXPECT_DOUBLE_EQ(excess.excessSmall->omOO[2], 0.1875);

    CMascSAClass& small = *free.freeSmall;
    // A small class moving into a large one puts its omOO into omOY, here half of 0.0625. The
    // moves in this test build on each other, so their order matters to the numbers.
    MascSATransferLayer(2, small, 1, *masc.varLenClass);  // small MINERAL_ALL is 2: p = 1/2
    EXPECT_DOUBLE_EQ(small.clay[2], 0.5);
    EXPECT_DOUBLE_EQ(masc.varLenClass->clay[2], 1.5);
    EXPECT_DOUBLE_EQ(masc.varLenClass->omOY[2], 0.375 + 0.03125);

    // The first move left 3/4 of the excess class, so MINERAL_ALL is 6 and all the clay leaves.
    // The small class has no sand pool, which is why the sand stays behind. The OB (0.5625) and OY
    // (0.5 * 0.75 = 0.375) left in the class both end in omOO, on top of the 0.03125 already
    // there.
    MascLAToSATransferLayer(2, excess, MascLAComponentAt(excess, 2, "MINERAL_ALL"), small);
    EXPECT_DOUBLE_EQ(excess.clay[2], 0);
    EXPECT_DOUBLE_EQ(excess.sand[2], 0.75);  // sand stays
    EXPECT_DOUBLE_EQ(small.omOO[2], 0.03125 + 0.5625 + 0.375);
}

TEST_F(MascPoolsTest, NothingMovesForZeroAmountOrAnEmptyLayer) {
    // The portion is taken from the mineral of the layer, and layer 1 has none, so there is
    // nothing to divide by. Such a move does nothing and does not throw, as do a zero and a
    // negative amount.
    masc.freeClass->freeSmall->omOO[1] = 3;  // organic matter without mineral does not move
    std::vector<double> before = Snapshot(masc);
    MascLATransferLayer(2, *masc.freeClass, 0, *masc.excessClass);
    MascLATransferLayer(1, *masc.freeClass, 5, *masc.excessClass);
    MascSATransferLayer(1, *masc.freeClass->freeSmall, 5, *masc.freeClass);
    MascSAToSATransferLayer(1, *masc.freeClass->freeSmall, 5, *masc.excessClass->freeSmall);
    MascLAToSATransferLayer(2, *masc.freeClass, -1, *masc.excessClass->freeSmall);
    EXPECT_EQ(Snapshot(masc), before);
}

TEST_F(MascPoolsTest, RefusedMovesChangeNothing) {
    std::vector<double> before = Snapshot(masc);
    // The three refusals have different causes: a pair of classes that may not exchange matter, a
    // layer past the end and a negative layer.
    EXPECT_THROW(MascLATransferLayer(2, *masc.freeClass, 1, *masc.varLenClass), CInvalidArgException);
    EXPECT_THROW(MascLATransferLayer(kLayers, *masc.freeClass, 1, *masc.excessClass), CInvalidArgException);
    EXPECT_THROW(MascSATransferLayer(-1, *masc.freeClass->freeSmall, 1, *masc.excessClass),
                 CInvalidArgException);
    EXPECT_EQ(Snapshot(masc), before);
    // Only one pool of the target is too short: the pools before it in the move must not move.
    masc.excessClass->omOY.SetSize(2);
    // The shorter pool has dropped values, so the snapshot is taken again. The move has to check
    // every target pool before it changes the first one; a check made pool by pool would already
    // have moved clay, silt and sand when it reached omOY.
    before = Snapshot(masc);
    EXPECT_THROW(MascLATransferLayer(2, *masc.freeClass, 1, *masc.excessClass), CInvalidArgException);
    EXPECT_EQ(Snapshot(masc), before);
    // With omOY back at full length, the short omOO of the small class is the only cause left for
    // a refusal. The large move has to look into the target's small classes to find it.
    masc.excessClass->omOY.SetSize(kLayers);
    masc.excessClass->freeSmall->omOO.SetSize(2);
    before = Snapshot(masc);
    EXPECT_THROW(MascLATransferLayer(2, *masc.freeClass, 1, *masc.excessClass), CInvalidArgException);
    EXPECT_THROW(MascLAToSATransferLayer(2, *masc.freeClass, 1, *masc.excessClass->freeSmall),
                 CInvalidArgException);
    EXPECT_EQ(Snapshot(masc), before);
}

TEST_F(MascPoolsTest, ClearKeepsOnlyOB) {
    CMascLAClass& free = *masc.freeClass;
    free.ratio = 2;
    free.omDecomposed[3] = 1;
    free.omOAChange[1] = 1;
    free.excessSmall->ratio = 3;
    free.Clear();
    EXPECT_EQ(free.ratio, 0);
    EXPECT_EQ(free.excessSmall->ratio, 0);
    EXPECT_DOUBLE_EQ(free.omOB[2], 0.25);
    // OB has just been shown to survive Clear. It is zeroed by hand so that the loop below can
    // demand 0 of every pool without an exception for it.
    free.omOB[2] = 0;
    for (CFloatArray* pool : AllPools(free))
        for (double v : *pool) EXPECT_EQ(v, 0);
}

// Random pools and random moves between random classes conserve, per layer, the clay, silt and
// sand and the organic matter summed over every class.
TEST(MascPoolsProperty, MovesConserveMineralsAndOrganicMatter) {
    // The fixed seed makes each run draw the same pools and moves, so a failure can be repeated.
    std::mt19937 random(20261216);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 50; ++round) {
        CResMASCValsObj masc;
        masc.Init(kLayers);
        std::vector<CMascLAClass*> large = {masc.freeClass, masc.excessClass, masc.varLenClass};
        std::vector<CMascSAClass*> small;
        for (CMascLAClass* la : large) {
            for (CFloatArray* pool : AllPools(*la))
                for (double& v : *pool) v = 10 * unit(random);
            // Only the free and the excess class have small classes, so this list ends with four
            // entries.
            for (CMascSAClass* sa : {la->excessSmall, la->freeSmall})
                if (sa) small.push_back(sa);
        }
        auto totals = [&](int layer) {
            std::vector<double> sums(4, 0);  // clay, silt, sand, organic
            for (CMascLAClass* la : large) {
                sums[0] += la->clay[layer], sums[1] += la->silt[layer], sums[2] += la->sand[layer];
                // OM_SUM leaves out the small classes, whose omOO is added in the loop below.
                // OM_SUM_ALL here would count that matter twice.
                sums[3] += MascLAComponentAt(*la, layer, "OM_SUM");
            }
            for (CMascSAClass* sa : small) {
                sums[0] += sa->clay[layer], sums[1] += sa->silt[layer];
                sums[3] += sa->omOO[layer];
            }
            return sums;
        };
        std::vector<std::vector<double>> before;
        for (int layer = 0; layer < kLayers; ++layer) before.push_back(totals(layer));
        for (int move = 0; move < 40; ++move) {
            int layer = static_cast<int>(unit(random) * kLayers);
            double amount = 20 * unit(random);
            int kind = static_cast<int>(unit(random) * 4);
            // The classes are drawn independently, so source and target can be the same class, or
            // a small class can belong to the large one it trades with. The totals have to hold in
            // those cases too.
            CMascLAClass& la1 = *large[static_cast<size_t>(unit(random) * large.size())];
            CMascLAClass& la2 = *large[static_cast<size_t>(unit(random) * large.size())];
            CMascSAClass& sa1 = *small[static_cast<size_t>(unit(random) * small.size())];
            CMascSAClass& sa2 = *small[static_cast<size_t>(unit(random) * small.size())];
            if (kind == 0) {
                // Free to variable-length is the one pair refused here. The refused move stays in
                // the sequence, and the totals at the end also cover that it changed nothing.
                if (la1.Kind() == MascLAKind::Free && la2.Kind() == MascLAKind::VarLen) {
                    EXPECT_THROW(MascLATransferLayer(layer, la1, amount, la2), CInvalidArgException);
                } else {
                    MascLATransferLayer(layer, la1, amount, la2);
                }
            } else if (kind == 1) {
                MascSAToSATransferLayer(layer, sa1, amount, sa2);
            } else if (kind == 2) {
                MascSATransferLayer(layer, sa1, amount, la1);
            } else {
                MascLAToSATransferLayer(layer, la1, amount, sa1);
            }
        }
        for (int layer = 0; layer < kLayers; ++layer) {
            std::vector<double> after = totals(layer);
            // Up to 40 moves each round a little, so the totals are compared within 1e-9 and not
            // exactly.
            for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(after[i], before[layer][i], 1e-9) << i;
        }
    }
}

}  // namespace
