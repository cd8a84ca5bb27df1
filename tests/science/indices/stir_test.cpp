// The tillage intensity of an operation, alone and at management rows, and OP_STIR calculated
// by the engine after edits through the function API.
#include "science/indices/stir.h"

#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "tests/science/management/operation_core.h"

namespace {

using testenv::OperationCore;

struct Stir : ::testing::Test {
    OperationCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// Sets the type, depth (in) and disturbed share (%) of a disturbance.
    static void Disturbance(CSubObj* operation, int index, const char* type, double depth, double percent) {
        CSubObj* process = OperationCore::Process(operation, index);
        OperationCore::Param(process, "OP_TILLAGE_TYPE")->SetStr(type, 0, 0, kVariantInterval, nullptr);
        OperationCore::Set(process, "OP_INCORP_DEPTH", depth, "U_INCH");
        OperationCore::Set(process, "OP_PERC_SURF_DIST", percent, "U_PERCENT");
    }
};

TEST_F(Stir, WithoutADisturbanceOnlyAMovingOperationScores) {
    CFileObj* operation = catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"});
    ASSERT_NE(operation, nullptr);
    struct Case {
        double speed, stir;
    };
    for (const Case& c : {Case{4, 0.15}, Case{0, 0}, Case{kNoValueFloat, 0.15}, Case{0.01, 0.15}}) {
        OperationCore::Set(operation, "OP_SPEED", c.speed, "U_MILES_P_HR");
        EXPECT_DOUBLE_EQ(OpStirValue(operation, nullptr, 0), c.stir) << c.speed;
    }
}

TEST_F(Stir, DisturbancesAddAndNegativeSpeedOrDepthAddsNothing) {
    CFileObj* operation = catalog.Operation(
        "operations\\twice", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP", "OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(operation, nullptr);
    OperationCore::Set(operation, "OP_SPEED", 5, "U_MILES_P_HR");
    Disturbance(operation, 0, "TILLAGE_TYPE_MIXING", 4, 100);
    Disturbance(operation, 2, "TILLAGE_TYPE_INVERSION", 2, 50);
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 22.75 + 8.125, 1e-9);

    Disturbance(operation, 2, "TILLAGE_TYPE_INVERSION", -2, 50);
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 22.75, 1e-9) << "a negative depth adds 0";
    OperationCore::Set(operation, "OP_SPEED", -3, "U_MILES_P_HR");
    EXPECT_DOUBLE_EQ(OpStirValue(operation, nullptr, 0), 0) << "a negative speed adds 0";
}

TEST_F(Stir, ARowTakesTheManagementsSpeedAndDepthUnlessItsDepthIsMissing) {
    CFileObj* chisel = catalog.Operation("operations\\chisel", {"OP_PROCESS_DISTURB_SURF"});
    CFileObj* spray = catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"});
    CFileObj* management = catalog.File("managements\\corn");
    ASSERT_TRUE(chisel && spray && management);
    Disturbance(chisel, 0, "TILLAGE_TYPE_LIFT", 6, 100);
    OperationCore::Set(chisel, "OP_SPEED", 9, "U_MILES_P_HR");
    OperationCore::Param(management, "OP_DATE")->SetDimSize(3);
    CAttr* rows = OperationCore::Param(management, "OP_PTR");
    const char* names[] = {"operations\\chisel", "operations\\chisel", "operations\\spray"};
    const double depths[] = {kNoValueFloat, 0, 2};
    for (int i = 0; i < 3; ++i) {
        rows->SetStr(names[i], i, 0, kVariantInterval, nullptr);
        OperationCore::Set(management, "MAN_OP_DEPTH", depths[i], "U_INCH", i);
        OperationCore::Set(management, "MAN_OP_SPEED", 4, "U_MILES_P_HR", i);
    }
    const double row0 = 0.5 * 4 * 3.25 * 0.4 * 6;  // the process's own depth
    EXPECT_NEAR(OpStirValue(chisel, management, 0), row0, 1e-9);
    EXPECT_DOUBLE_EQ(OpStirValue(chisel, management, 1), 0) << "depth 0 at the row";
    EXPECT_DOUBLE_EQ(OpStirValue(spray, management, 2), 0.15) << "the operation's own speed, 0.15";
    EXPECT_NEAR(ManSTIRSum(management), row0 + 0.15, 1e-9);
}

TEST_F(Stir, TheEngineCalculatesOpStirAfterEditsThroughTheFunctionApi) {
    CFileObj* operation = catalog.Operation("operations\\disk", {"OP_PROCESS_NO_EFFECT"});
    ASSERT_NE(operation, nullptr);
    CAttr* stir = OperationCore::Param(operation, "OP_STIR");
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(operation, "OP_SPEED"), "5", 0, 0, ""), 1);
    OrvixEngineRun(engine);
    EXPECT_DOUBLE_EQ(stir->GetFloat(0, 0, kVariantInterval, nullptr), 0.15);

    ASSERT_EQ(AttrSetStr(OperationCore::Processes(operation), "OP_PROCESS_DISTURB_SURF", 0, 0, ""), 1);
    CSubObj* process = OperationCore::Process(operation, 0);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(process, "OP_TILLAGE_TYPE"), "TILLAGE_TYPE_MIXING", 0, 0, ""), 1);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(process, "OP_INCORP_DEPTH"), "4", 0, 0, ""), 1);
    OrvixEngineRun(engine);
    EXPECT_NEAR(stir->GetFloat(0, 0, kVariantInterval, nullptr), 22.75, 1e-9);
    EXPECT_TRUE(stir->GetFn() != nullptr);
}

}  // namespace
