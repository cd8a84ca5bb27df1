// Soil pool records: their fixed identity, the buried-residue effect coefficient chosen by the
// owner and its redistribution method and multiplied unless the climate says not, the MASC
// classes of a "MASC" record, the two RothC records, and the root depth curve.
#include <gtest/gtest.h>

#include <string>

#include "science/residue/soil_pools.h"
#include "tests/science/residue/residue_core.h"
#include "science/common/seg_day_helpers.h"

namespace {

using testenv::ResidueCore;

// The two values of the redistribution method lead to different stored coefficients: with the old
// one the tests expect a result built on 0.002, with the new one a result built on 0.003.
constexpr const char* kNew = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr const char* kOld = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";

// The slope and the combination carry the same coefficients, so a difference between the expected
// results comes from the method and the climate alone. The climate object doubles as an owner of
// the wrong kind in one test.
struct SoilPools : ::testing::Test {
    ResidueCore catalog;
    CSubObj* slope = nullptr;
    CSubObj* combo = nullptr;
    CSubObj* climate = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        slope = catalog.Obj("SLOPE", "slopes\\pools");
        combo = catalog.Obj("COMBO_OBJ", "combos\\pools");
        climate = catalog.Obj("CLIMATE", "climates\\pools");
        ASSERT_TRUE(slope && combo && climate);
        for (CSubObj* owner : {slope, combo}) {
            ResidueCore::SetCoeff(owner, "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF", 0.002);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_SLOPE_BUR_RES_EFF_COEFF_NEW", 0.003);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_NWRR_BURIED_RES_EFF_MULT", 2);
            ResidueCore::SetCoeff(owner, "ERV_COEFF_RES_DEN_COEFF", 0.7);
        }
    }
    // Needed for the combination, whose method is read from its own coefficient; for a slope the
    // cases put the method into the state instead.
    static void Method(CSubObj* owner, const char* method) {
        ResidueCore::Coeff(owner, "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD")->StoreStr(method, 0);
    }
    /// The climate with CHOOSE_FROZEN_EI stored (1 or 0), or without the climate (-1).
    CSubObj* Climate(int frozen) {
        if (frozen < 0) return nullptr;
        // The one climate object serves all cases, so the flag is stored again on each call and a
        // value left by an earlier case cannot leak into the next.
        CAttr::SetIntAt(ResidueCore::Param(climate, "CHOOSE_FROZEN_EI"), frozen, 0, 0);
        return climate;
    }
};

TEST_F(SoilPools, ThePoolRecordHasItsFixedIdentityAndTheOwnersCoefficients) {
    struct Case {
        const char* label;
        bool onCombo;
        const char* method;
        int frozen;
        double effect, density;
    };
    // The multiplier is 2. Old method without a climate: 0.002 x 2 = 0.004. New method with the
    // flag at 1: 0.003 x 2 = 0.006. New method with the flag at 0: no multiplication, so 0.003
    // stays.
    const Case cases[] = {
        {"slope, old method, no climate", false, kOld, -1, 0.004, 0.7},
        {"slope, new method, frozen", false, kNew, 1, 0.006, 0.7},
        {"slope, new method, not frozen", false, kNew, 0, 0.003, 0.7},
        {"combination, new method, not frozen", true, kNew, 0, 0.003, 0.7},
        {"combination, old method, frozen", true, kOld, 1, 0.004, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CSegStateVars state;
        state.layerCount = 12;
        state.owner = c.onCombo ? combo : slope;
        state.climate = Climate(c.frozen);
        if (c.onCombo)
            Method(combo, c.method);
        else
            state.tillageRedistMethod = c.method;
        // A fresh list for each case, so the new record must be its single element at index 0.
        CResiduePtrArray residues;
        CResidue* record = AddHumusPoolRecord(residues, state, "NORMAL");
        ASSERT_EQ(residues.GetSize(), 1);
        ASSERT_EQ(residues[0], record);
        EXPECT_EQ(record->name, "NORMAL");
        EXPECT_EQ(record->residue, nullptr);
        EXPECT_EQ(record->densityClass, "RES_DEN_HUMUS");
        EXPECT_EQ(record->residueClass, "RES_GRAVEL");
        EXPECT_EQ(record->classIndex, 4);
        EXPECT_EQ(record->surfaceDecomp, 0.0046);
        EXPECT_EQ(record->subsurfaceDecomp, 0.0046);
        EXPECT_EQ(record->standingDecompFraction, 0.1);
        // The mass array takes its size from the state's layer count, 12 here, so that count must
        // be set before the record is added.
        EXPECT_EQ(record->mass.GetSize(), 12);
        EXPECT_EQ(record->masc, nullptr);
        EXPECT_NEAR(record->buriedEffectCoeff, c.effect, 1e-12);
        EXPECT_NEAR(record->densityCoeff, c.density, 1e-12);
    }
}

// With the climate as owner, neither source of coefficients applies: the record is still made and
// named, but both coefficients stay 0.
TEST_F(SoilPools, AnOwnerThatIsNeitherKeepsTheConstructorsCoefficients) {
    CSegStateVars state;
    state.owner = climate;
    CResiduePtrArray residues;
    CResidue* record = AddHumusPoolRecord(residues, state, "CQESTR");
    EXPECT_EQ(record->name, "CQESTR");
    EXPECT_EQ(record->buriedEffectCoeff, 0);
    EXPECT_EQ(record->densityCoeff, 0);
}

TEST_F(SoilPools, AMascRecordHasItsThreeClassesSizedToTheLayers) {
    CSegStateVars state;
    state.owner = slope;
    state.layerCount = 9;
    CResiduePtrArray residues;
    CResidue* record = AddHumusPoolRecord(residues, state, "MASC");
    ASSERT_NE(record->masc, nullptr);
    const CResMASCValsObj& masc = *record->masc;
    ASSERT_TRUE(masc.freeClass && masc.excessClass && masc.varLenClass);
    EXPECT_EQ(masc.freeClass->Name(), "MASC_LA_FREE");
    EXPECT_EQ(masc.excessClass->Name(), "MASC_LA_EXCESS");
    EXPECT_EQ(masc.varLenClass->Name(), "MASC_LA_VARLEN");
    for (const CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass}) {
        EXPECT_EQ(la->clay.GetSize(), 9) << la->Name();
        EXPECT_EQ(la->omOY.GetSize(), 9) << la->Name();
    }
    // The arrays clay and omOY are sized in all three classes, but omOA is checked as filled only
    // in the free class and empty in the excess class. Code that indexes these arrays by layer
    // must know which class it holds.
    EXPECT_EQ(masc.freeClass->omOA.GetSize(), 9);
    EXPECT_EQ(masc.excessClass->omOA.GetSize(), 0);
    EXPECT_EQ(masc.varLenClass->omOB.GetSize(), 0);
    // The small classes cross over: the free class holds an excess one, the excess class a free
    // one, and the variable-length class has no excess one. The owning class's name stands in the
    // brackets.
    ASSERT_NE(masc.freeClass->excessSmall, nullptr);
    EXPECT_EQ(masc.freeClass->excessSmall->name, "MASC_ESA[MASC_LA_FREE]");
    EXPECT_EQ(masc.excessClass->freeSmall->name, "MASC_FSA[MASC_LA_EXCESS]");
    EXPECT_EQ(masc.freeClass->excessSmall->clay.GetSize(), 9);
    EXPECT_EQ(masc.varLenClass->excessSmall, nullptr);
}

TEST_F(SoilPools, TheRothCRecordsAreAppendedInOrderAndKeptInTheState) {
    CSegStateVars state;
    state.owner = slope;
    CResiduePtrArray residues;
    // The humus record goes in first to show that the RothC pair is appended behind it, at 1 and
    // 2. Both share one name, so the state's two pointers are what tells them apart.
    CResidue* humus = AddHumusPoolRecord(residues, state, "NORMAL");
    AddRothCPoolRecords(state, residues);
    ASSERT_EQ(residues.GetSize(), 3);
    EXPECT_EQ(residues[0], humus);
    EXPECT_EQ(state.rothcHumusRecord, residues[1]);
    EXPECT_EQ(state.rothcBiomassRecord, residues[2]);
    EXPECT_EQ(residues[1]->name, "ROTH_C");
    EXPECT_EQ(residues[2]->name, "ROTH_C");
    // The state has neither a method nor a climate here, and 0.002 x 2 = 0.004 is still expected.
    EXPECT_NEAR(residues[2]->buriedEffectCoeff, 0.004, 1e-12);
}

TEST(CumulativeDepthFraction, FollowsBothPiecesAsWritten) {
    // Depths 0 and 31 have tolerance 0: the curve must give exactly 0 and 1 there, while at 30 it
    // is still a hair below 1. Depth 8 already belongs to the second piece.
    const struct {
        double depth, fraction, tolerance;
    } cases[] = {
        {0, 0, 0},
        {1, 0.1265302428, 1e-9},
        {8, 0.7833910, 1e-7},
        {15, 0.8523120347, 1e-9},
        {30, 0.99999996, 1e-8},
        {31, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CumulativeDepthFraction(c.depth), c.fraction, c.tolerance) << c.depth;
    // The first piece ends a step of 0.0015 below the second: kept as written.
    EXPECT_NEAR(CumulativeDepthFraction(7.9999999), 0.78188, 1e-5);
    // The step goes upwards, from about 0.78188 to 0.78339, so the curve does not fall where the
    // pieces meet.
    EXPECT_GT(CumulativeDepthFraction(8), CumulativeDepthFraction(7.9999999));
}

}  // namespace
