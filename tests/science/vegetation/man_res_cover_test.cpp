// The cover of the residue a management's rows add, through the edit road and the engine on the
// built-in catalog, checked against the published residue-cover relation 1 - exp(-alpha M).
#include "science/vegetation/man_res_cover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;

// Two rows stand ready when SetUp ends: row 0 spreads straw and row 1 disks, with 1000 lb/ac typed
// on row 0. A test then has only to pick how straw turns mass into cover through Choose, and read
// the result through Cover.
struct ResCover : testenv::ManagementTest {
    CFileObj* straw = nullptr;
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        straw = catalog.File("residues\\straw");
        ASSERT_NE(straw, nullptr);
        CAttr* coefficient = ManagementCore::Param(straw, "RES_COVER_MASS_COEFF");
        coefficient->SetCalcFn("");
        // At 1000 lb/ac this coefficient gives an exponent of 0.0005 * 1000 = 0.5, so the cover by
        // mass is 1 - exp(-0.5), or 39.35 %.
        catalog.Set(straw, "RES_COVER_MASS_COEFF", 0.0005, nullptr);
        CFileObj* spread = catalog.Operation("operations\\spread", {"OP_PROCESS_ADD_OTHER_RES"});
        ASSERT_NE(spread, nullptr);
        CSubObj* process = ManagementCore::Process(spread, 0);
        ASSERT_NE(process, nullptr);
        ASSERT_GE(AttrSetStr(ManagementCore::Param(process, "OP_ADD_OTHER_RES_PTR"), "residues\\straw", 0, 0, ""), 0);
        ASSERT_GE(AttrSetStr(ManagementCore::Param(process, "OP_PERC_EXT_RES_SURF"), "100", 0, 0, "U_PERCENT"), 0);
        ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
        ManagementCore::Rows(management, {100, 120}, {"operations\\spread", "operations\\disk"}, {"", ""});
        catalog.Run();
        // The row takes its residue from the operation during the run above. The check comes
        // before the typed amount, so that a missing residue fails here and not later as a wrong
        // cover.
        ASSERT_EQ(ManagementCore::Param(management, "EXT_RES_PTR")->GetStr(0), "residues\\straw");
        ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "RES_ADDED"), "1000", 0, 0, "U_POUND_P_AC"), 1);
        catalog.Run();
    }
    // The engine runs before the value is read, so an edit just made is included. A row without
    // cover gives kNoValueFloat, which the tests compare exactly.
    double Cover(int row) {
        CAttr* covers = ManagementCore::Param(management, "RES_ADDED_COVER");
        catalog.Run();
        return covers->GetFloat(row, 0, kVariantInterval, "U_PERCENT");
    }
    // Pass name and value together, or neither for a choice that needs no entry; the value is
    // taken as a percentage. A failed ASSERT here leaves only this helper, and the test body goes
    // on.
    void Choose(const char* choice, const char* name = nullptr, const char* value = nullptr) {
        ASSERT_GE(AttrSetStr(ManagementCore::Param(straw, "RES_MASS_COVER_CHOICE"), choice, 0, 0, ""), 0);
        catalog.Run();  // the residue's start function opens the chosen value for entry
        if (name) ASSERT_GE(AttrSetStr(ManagementCore::Param(straw, name), value, 0, 0, "U_PERCENT"), 0);
        catalog.Run();
    }
};

TEST_F(ResCover, AddedResidueCoversByItsResiduesChoice) {
    Choose("RES_MASS_COVER_CHOICE_BY_MASS");
    EXPECT_NEAR(Cover(0), 39.35, 0.01) << "the published 1 - exp(-alpha M), alpha 0.0005 ac/lb, M 1000 lb/ac";
    EXPECT_NEAR(Cover(0), 100 * (1 - std::exp(-0.5)), 1e-6);
    EXPECT_EQ(Cover(1), kNoValueFloat) << "a tillage row adds no residue";
    // An effect of 99.99 % leaves 0.0001, and -ln of that is 9.21. Divided by 3.5 this is more
    // than full cover, so the 99.99 expected below is the upper limit and not the entry handed
    // back.
    Choose("RES_MASS_COVER_CHOICE_BY_EFFECT", "RES_COVER_MASS_EFFECT_VAL", "99.99");
    EXPECT_NEAR(Cover(0), 99.99, 1e-6) << "-ln(0.0001) / 3.5 = 2.63 is limited to 0.9999";
    Choose("RES_MASS_COVER_CHOICE_BY_COVER", "RES_COVER_MASS_COVER_VAL", "30");
    EXPECT_NEAR(Cover(0), 30, 1e-6);
}

TEST_F(ResCover, ATypedAmountWithoutAddedResidueCoversByTheCropInEffect) {
    CFileObj* corn = catalog.Vegetation("corn", 56, 150);
    ASSERT_NE(corn, nullptr);
    // The harvest row names no residue of its own; straw, and with it the coefficient 0.0005,
    // reaches the row through the crop.
    ASSERT_GE(AttrSetStr(ManagementCore::Param(corn, "VEG_RES"), "residues\\straw", 0, 0, ""), 0);
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    ASSERT_TRUE(catalog.Operation("operations\\harvest", {"OP_PROCESS_BIOMASS_REMOVAL"}));
    // The harvest comes before the planting: a rotation's crop in effect is the last one planted.
    ManagementCore::Rows(management, {100, 200}, {"operations\\harvest", "operations\\plant"}, {"", "vegetations\\corn"});
    catalog.Run();
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "RES_ADDED"), "2000", 0, 0, "U_POUND_P_AC"), 1);
    catalog.Run();
    // The exponent is 0.0005 * 2000 = 1, so about 63.21 % is expected. Choose is not called in
    // this test, which therefore depends on straw starting out with cover by mass.
    EXPECT_NEAR(Cover(0), 100 * (1 - std::exp(-0.0005 * 2000)), 1e-6);
}

TEST_F(ResCover, ARowWithoutItsResidueKeepsItsCoverAndTheLaterRowsAreWritten) {
    // With the cover entered directly, the expected 30 does not depend on the mass of a row, so
    // the test turns only on which rows get written.
    Choose("RES_MASS_COVER_CHOICE_BY_COVER", "RES_COVER_MASS_COVER_VAL", "30");
    ASSERT_TRUE(catalog.Operation("operations\\spread nothing", {"OP_PROCESS_ADD_OTHER_RES"}));
    ManagementCore::Rows(management, {100, 120, 140}, {"operations\\spread", "operations\\spread nothing", "operations\\spread"},
                         {"", "", ""});
    catalog.Run();
    ASSERT_TRUE(testenv::ClearRowResidue(management, 1));
    catalog.Run();
    EXPECT_NEAR(Cover(0), 30, 1e-6);
    EXPECT_EQ(Cover(1), kNoValueFloat) << "never written";
    EXPECT_NEAR(Cover(2), 30, 1e-6) << "the row after the one without residue";
}

}  // namespace
