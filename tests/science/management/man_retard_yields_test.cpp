// The retardance and yield columns of a management's rows through the edit road and the engine
// on the built-in catalog.
#include "science/management/man_retard_yields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/api/orvix.h"
#include "science/common/outputs.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using testenv::MessageCapture;

// Checks that the yield typed for a planting row is kept as a mass, and that the row's units,
// retardance class and slope follow from it. The fixture gives the management a tillage row 0
// without vegetation and a planting row 1 of corn, at 56 lb a unit and 10 units an acre. Value and
// Text ask for a column, run the engine and then read one cell, so a reading reflects the edits
// made before it.
struct RetardYields : testenv::ManagementTest {
    void SetUp() override {
        testenv::ManagementTest::SetUp();
        ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
        ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
        ASSERT_TRUE(catalog.Vegetation("corn", 56, 10));
        ASSERT_TRUE(catalog.Vegetation("wheat", 60, 40));
        ManagementCore::Rows(management, {100, 130}, {"operations\\disk", "operations\\plant"}, {"", "vegetations\\corn"});
        catalog.Run();
    }
    double Value(const char* name, int row, const char* unit) {
        CAttr* attr = ManagementCore::Param(management, name);
        catalog.Run();
        return attr->GetFloat(row, 0, kVariantInterval, unit);
    }
    std::string Text(const char* name, int row) {
        CAttr* attr = ManagementCore::Param(management, name);
        catalog.Run();
        return attr->GetStr(row);
    }
};

TEST(RetardClassName, KeysOfTheEightIndexesAndNoRetardOutsideThem) {
    // The pairs include both ends of the index range, 0 and 7, and the first index past each end,
    // -1 and 8, which fall back to NO_RETARD.
    const std::pair<int, const char*> cases[] = {{0, "NO_RETARD"}, {1, "LOW_RETARD"}, {5, "HIGH_RETARD"},
                                                 {7, "EXTREME_RETARD"}, {8, "NO_RETARD"}, {-1, "NO_RETARD"}};
    for (const auto& [index, key] : cases) EXPECT_EQ(RetardClassName(index), key) << index;
}

TEST_F(RetardYields, TypedUnitsLiveOnThroughTheStoredYieldMass) {
    CAttr* units = ManagementCore::Param(management, "MAN_OP_VEG_NUM_HARV_UNITS");
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_NUM_HARV_UNITS", 1, "U_NUM_P_ACRE"), 10) << "the vegetation's own";
    EXPECT_EQ(Value("MAN_OP_VEG_NUM_HARV_UNITS", 0, "U_NUM_P_ACRE"), kNoValueFloat) << "a row without vegetation";
    // 5 units of 56 lb store 280 lb/ac. Later runs start from that mass and work the unit count
    // out from it again.
    ASSERT_EQ(AttrSetStr(units, "5", 1, 0, "U_NUM_P_ACRE"), 1);
    catalog.Run();
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_STORE_YIELD_MASS", 1, "U_POUND_P_AC"), 280);
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_NUM_HARV_UNITS", 1, "U_NUM_P_ACRE"), 5);

    // A heavier unit keeps the yield mass: fewer units.
    CSubObj* corn = catalog.Open("vegetations\\corn");
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(corn, "VEG_MASS_PER_HARV_UNIT"), "60", 0, 0, "U_POUND"), 1);
    catalog.Run();
    EXPECT_NEAR(Value("MAN_OP_VEG_NUM_HARV_UNITS", 1, "U_NUM_P_ACRE"), 280 / 60.0, 1e-9) << "4.67 units";
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_STORE_YIELD_MASS", 1, "U_POUND_P_AC"), 280);

    // Another vegetation: its own units.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "VEG_PTR"), "vegetations\\wheat", 1, 0, ""), 1);
    // The stored mass holds only for the vegetation named in MAN_OP_VEG_STORE_CORRES_VEG. With
    // wheat in the row, corn's 280 lb/ac is dropped and wheat's own 40 units of 60 lb give 2400.
    catalog.Run();
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_NUM_HARV_UNITS", 1, "U_NUM_P_ACRE"), 40);
    EXPECT_EQ(Text("MAN_OP_VEG_STORE_CORRES_VEG", 1), "vegetations\\wheat");
    EXPECT_DOUBLE_EQ(Value("MAN_OP_VEG_STORE_YIELD_MASS", 1, "U_POUND_P_AC"), 2400);
}

TEST_F(RetardYields, APlantingsClassFollowsItsYieldMassOnTheVegetationsLine) {
    CSubObj* corn = catalog.Open("vegetations\\corn");
    CSubObj* adjust = ManagementCore::Param(corn, "VEG_ADJUST_RETARDANCE_PTR")->GetObj(0);
    ASSERT_NE(adjust, nullptr);
    // LOW_RETARD at no yield to HIGH_RETARD at 100 units of 56 lb.
    ASSERT_GE(AttrSetStr(ManagementCore::Param(adjust, "VEG_ADJ_RET_MAX_YIELD_CLASS"), "HIGH_RETARD", 0, 0, ""), 0);
    ASSERT_GE(AttrSetStr(ManagementCore::Param(adjust, "VEG_ADJ_RET_MAX_YIELD"), "100", 0, 0, "U_NUM_P_ACRE"), 0);
    // 50 units of 56 lb are 2800 lb/ac, half of the 5600 lb/ac at the maximum yield, so the class
    // lies halfway between index 1 and index 5, at 3.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "MAN_OP_VEG_NUM_HARV_UNITS"), "50", 1, 0, "U_NUM_P_ACRE"), 1);
    catalog.Run();
    EXPECT_NEAR(Value("MAN_OP_VEG_RETARD_Y_INT", 1, nullptr), 1, 1e-9);
    EXPECT_EQ(Text("MAN_OP_VEG_RETARD_CLASS", 1), "MOD_RETARD") << "1 + 4 x 2800 / 5600";
    EXPECT_NEAR(Value("MAN_OP_VEG_RETARD_SLOPE", 1, nullptr), (3 - 1) / 2800.0, 1e-12);
    EXPECT_EQ(Value("MAN_OP_VEG_RETARD_Y_INT", 0, nullptr), kNoValueFloat) << "a tillage row";
    EXPECT_EQ(Text("MAN_OP_VEG_RETARD_CLASS", 0), "");
    // At the full 100 units the line reaches its upper end, 1 + 4 x 5600 / 5600 = 5, the index of
    // HIGH_RETARD.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "MAN_OP_VEG_NUM_HARV_UNITS"), "100", 1, 0, "U_NUM_P_ACRE"), 1);
    catalog.Run();
    EXPECT_EQ(Text("MAN_OP_VEG_RETARD_CLASS", 1), "HIGH_RETARD");
}

TEST_F(RetardYields, TheSlopeRunsThroughTheRowsInterceptAndItsClassAtItsMass) {
    // HIGH_RETARD with intercept 1 at 2000 lb/ac: (5 - 1) / 2000.
    CSubObj* corn = catalog.Open("vegetations\\corn");
    // At 40 lb a unit, the 50 units typed next make the 2000 lb/ac that the slope is divided by.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(corn, "VEG_MASS_PER_HARV_UNIT"), "40", 0, 0, "U_POUND"), 1);
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "MAN_OP_VEG_NUM_HARV_UNITS"), "50", 1, 0, "U_NUM_P_ACRE"), 1);
    catalog.Run();
    CAttr* classes = ManagementCore::Param(management, "MAN_OP_VEG_RETARD_CLASS");
    CAttr* intercepts = ManagementCore::Param(management, "MAN_OP_VEG_RETARD_Y_INT");
    // Without their functions the class and the intercept keep the values set below through the
    // next run, while the slope is still calculated from them.
    for (CAttr* held : {classes, intercepts}) held->SetCalcFn("");
    classes->SetStr("HIGH_RETARD", 1, 0, kVariantInterval, nullptr);
    intercepts->SetFloat(1, 1, 0, kVariantInterval, nullptr);
    AnnounceChange(classes);
    AnnounceChange(intercepts);
    catalog.Run();
    EXPECT_NEAR(Value("MAN_OP_VEG_RETARD_SLOPE", 1, nullptr), 0.002, 1e-12);
}

}  // namespace
