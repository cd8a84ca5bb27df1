// The tillage intensity of an operation, alone and at management rows, and OP_STIR calculated
// by the engine after edits through the function API.
#include "science/indices/stir.h"

#include <gtest/gtest.h>

#include "framework/api/orvix.h"
#include "framework/util/text_helpers.h"
#include "tests/framework/catalog/data_items.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::OperationCore;

// Checks tillage scores against hand-computed products: half the speed, times 3.25, a weight for
// the tillage type, the depth in inches and the disturbed share, summed over an operation's
// disturbances. The first tests store inputs directly and call OpStirValue or ManSTIRSum, with no
// engine run in between. The later ones read calculated attributes, so the engine has to run after
// the edits and before the reads. The expected numbers rest on weights of 0.7 for mixing, 1.0 for
// inversion, 0.4 for lift and 0.8 for TILLAGE_TYPE_MIX_INV.
struct Stir : ::testing::Test {
    OperationCore catalog;
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// Sets the type, depth (in) and disturbed share (%) of a disturbance.
    static void Disturbance(CSubObj* operation, int index, const char* type, double depth, double percent) {
        // The index counts the operation's processes of whatever kind, not just its disturbances,
        // so a disturbance after another process keeps its place in the full list.
        CSubObj* process = OperationCore::Process(operation, index);
        OperationCore::Param(process, "OP_TILLAGE_TYPE")->SetStr(type, 0, 0, kVariantInterval, nullptr);
        OperationCore::Set(process, "OP_INCORP_DEPTH", depth, "U_INCH");
        OperationCore::Set(process, "OP_PERC_SURF_DIST", percent, "U_PERCENT");
    }
};

// The score here is a flat 0.15 that does not grow with speed: 0.01 mph earns as much as 4 mph.
TEST_F(Stir, WithoutADisturbanceOnlyAMovingOperationScores) {
    CFileObj* operation = catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"});
    ASSERT_NE(operation, nullptr);
    struct Case {
        double speed, stir;
    };
    // A missing speed counts as moving, while a stored 0 means standing still and scores 0.
    // Treating the two alike would break one of these cases.
    for (const Case& c : {Case{4, 0.15}, Case{0, 0}, Case{kNoValueFloat, 0.15}, Case{0.01, 0.15}}) {
        OperationCore::Set(operation, "OP_SPEED", c.speed, "U_MILES_P_HR");
        EXPECT_DOUBLE_EQ(OpStirValue(operation, nullptr, 0), c.stir) << c.speed;
    }
}

TEST_F(Stir, DisturbancesAddAndNegativeSpeedOrDepthAddsNothing) {
    // The kill process between the two disturbances shows that the sum skips other processes and
    // goes on to index 2.
    CFileObj* operation = catalog.Operation(
        "operations\\twice", {"OP_PROCESS_DISTURB_SURF", "OP_PROCESS_KILL_CROP", "OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(operation, nullptr);
    OperationCore::Set(operation, "OP_SPEED", 5, "U_MILES_P_HR");
    Disturbance(operation, 0, "TILLAGE_TYPE_MIXING", 4, 100);
    Disturbance(operation, 2, "TILLAGE_TYPE_INVERSION", 2, 50);
    // Mixing gives 0.5 x 5 x 3.25 x 0.7 x 4 = 22.75, and inversion over half the surface gives 0.5
    // x 5 x 3.25 x 1.0 x 2 x 0.5 = 8.125.
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 22.75 + 8.125, 1e-9);

    // Without the floor at 0 this disturbance would take 8.125 away from the first and leave
    // 14.625.
    Disturbance(operation, 2, "TILLAGE_TYPE_INVERSION", -2, 50);
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 22.75, 1e-9) << "a negative depth adds 0";
    // The depth of -2 is still stored, so speed and depth are both negative in the second
    // disturbance. Their plain product would be a positive 4.875, so a floor on the finished
    // product alone would not give 0.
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
    // Gives the management its three rows before the loop writes to rows 0 to 2.
    OperationCore::Param(management, "OP_DATE")->SetDimSize(3);
    CAttr* rows = OperationCore::Param(management, "OP_PTR");
    const char* names[] = {"operations\\chisel", "operations\\chisel", "operations\\spray"};
    // Row 0 has no depth of its own, row 1 has a real depth of 0, and row 2 holds an operation
    // that disturbs nothing.
    const double depths[] = {kNoValueFloat, 0, 2};
    for (int i = 0; i < 3; ++i) {
        rows->SetStr(names[i], i, 0, kVariantInterval, nullptr);
        OperationCore::Set(management, "MAN_OP_DEPTH", depths[i], "U_INCH", i);
        OperationCore::Set(management, "MAN_OP_SPEED", 4, "U_MILES_P_HR", i);
    }
    // The row's 4 mph replaces the chisel's 9 mph even though the depth falls back to the
    // process's 6 in: 15.6, where 9 mph would give 35.1.
    const double row0 = 0.5 * 4 * 3.25 * 0.4 * 6;  // the process's own depth
    EXPECT_NEAR(OpStirValue(chisel, management, 0), row0, 1e-9);
    EXPECT_DOUBLE_EQ(OpStirValue(chisel, management, 1), 0) << "depth 0 at the row";
    EXPECT_DOUBLE_EQ(OpStirValue(spray, management, 2), 0.15) << "the operation's own speed, 0.15";
    // The sum over the rows is 15.6 + 0 + 0.15 = 15.75.
    EXPECT_NEAR(ManSTIRSum(management), row0 + 0.15, 1e-9);
}

TEST_F(Stir, ATillageTypeOutsideTheChoicesIsRefusedAndAStoredOneReadsAsTheDefault) {
    CFileObj* operation = catalog.Operation("operations\\odd", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(operation, nullptr);
    OperationCore::Set(operation, "OP_SPEED", 5, "U_MILES_P_HR");
    Disturbance(operation, 0, "TILLAGE_TYPE_LIFT", 4, 100);
    CAttr* type = OperationCore::Param(OperationCore::Process(operation, 0), "OP_TILLAGE_TYPE");
    // A refused edit returns -1 and leaves the earlier type in place, as the next check shows.
    EXPECT_EQ(AttrSetStr(type, "TILLAGE_TYPE_FOO", 0, 0, ""), -1) << "the edit refuses it";
    EXPECT_EQ(type->GetStr(0), "TILLAGE_TYPE_LIFT");
    // A stored record can bring the text.
    CXmlDocument doc;
    // Reading from XML does not check the text against the choices, so the calculation itself has
    // to cope with an unknown type.
    type->ReadXmlData(testenv::DataItemsElement(doc, "Lst", {"'TILLAGE_TYPE_FOO'"}).get());
    ASSERT_EQ(type->GetStr(0), "TILLAGE_TYPE_FOO");
    // Read as "TILLAGE_TYPE_MIX_INV" (0.8), not weighed 0.5 (16.25).
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 0.5 * 5 * 3.25 * 0.8 * 4, 1e-9);
    EXPECT_NEAR(OpStirValue(operation, nullptr, 0), 26.0, 1e-9);
    EXPECT_EQ(OpStirValue(nullptr, nullptr, 0), 0) << "no operation";
    EXPECT_EQ(ManSTIRSum(nullptr), 0) << "no management";
}

TEST_F(Stir, TheEngineCalculatesOpStirAfterEditsThroughTheFunctionApi) {
    CFileObj* operation = catalog.Operation("operations\\disk", {"OP_PROCESS_NO_EFFECT"});
    ASSERT_NE(operation, nullptr);
    // OP_STIR is fetched before the first engine run, and the same attribute is read again after
    // each run.
    CAttr* stir = OperationCore::Param(operation, "OP_STIR");
    CEngineBase* engine = OrvixGetEngine(&catalog.core);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(operation, "OP_SPEED"), "5", 0, 0, ""), 1);
    OrvixEngineRun(engine);
    // The only process disturbs nothing, so 5 mph earns the flat 0.15.
    EXPECT_DOUBLE_EQ(stir->GetFloat(0, 0, kVariantInterval, nullptr), 0.15);

    ASSERT_EQ(AttrSetStr(OperationCore::Processes(operation), "OP_PROCESS_DISTURB_SURF", 0, 0, ""), 1);
    // Fetched after the edit above has changed the process type, so that the parameters set below
    // belong to the disturbance.
    CSubObj* process = OperationCore::Process(operation, 0);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(process, "OP_TILLAGE_TYPE"), "TILLAGE_TYPE_MIXING", 0, 0, ""), 1);
    ASSERT_EQ(AttrSetStr(OperationCore::Param(process, "OP_INCORP_DEPTH"), "4", 0, 0, ""), 1);
    OrvixEngineRun(engine);
    // No disturbed share was set, and 22.75 = 0.5 x 5 x 3.25 x 0.7 x 4 holds only if it defaults
    // to the whole surface. The depth of 4 given without a unit is likewise taken as inches.
    EXPECT_NEAR(stir->GetFloat(0, 0, kVariantInterval, nullptr), 22.75, 1e-9);
    // The attribute still has its function after the edits, so it remains a calculated value.
    EXPECT_TRUE(stir->GetFn() != nullptr);
}

/// A management's STIR and its yearly average, calculated by the engine.
TEST(ManStir, RowsOf40And25And10GiveTheirSumAndItsYearlyAverage) {
    testenv::ManagementCore catalog;
    ASSERT_TRUE(catalog.Started());
    // Inversion passes at 4 mph: 0.5 x 4 x 3.25 x 1.0 x depth gives 40, 25 and 10.
    const double stirs[] = {40, 25, 10};
    std::vector<std::string> names;
    for (double stir : stirs) {
        names.push_back("operations\\plow" + std::to_string(static_cast<int>(stir)));
        CFileObj* plow = catalog.Operation(names.back(), {"OP_PROCESS_DISTURB_SURF"});
        ASSERT_NE(plow, nullptr);
        OperationCore::Set(plow, "OP_SPEED", 4, "U_MILES_P_HR");
        // At 4 mph an inch of inversion is worth 0.5 x 4 x 3.25 = 6.5, so dividing by 6.5 gives
        // the depth that yields the wanted score, such as 40 / 6.5 = 6.15 in.
        Stir::Disturbance(plow, 0, "TILLAGE_TYPE_INVERSION", stir / 6.5, 100);
    }
    const struct {
        std::vector<int> days;
        // Days 500 and 600 fall in a second year, so 75 is spread over two years as 37.5. With the
        // three days inside one year the average equals the sum.
        double stir, average;
    } cases[] = {{{100, 500, 600}, 75, 37.5}, {{100, 200, 300}, 75, 75}};
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case gives a fresh management, so no rows carry over from the case
        // before.
        CFileObj* man = catalog.File("managements\\stir" + std::to_string(n++));
        ASSERT_NE(man, nullptr);
        testenv::ManagementCore::Rows(man, c.days, names, {"", "", ""});
        catalog.Run();
        EXPECT_NEAR(OperationCore::Value(man, "MAN_STIR", nullptr), c.stir, 1e-9) << c.days.back();
        EXPECT_NEAR(OperationCore::Value(man, "AVG_ANNUAL_MAN_STIR", nullptr), c.average, 1e-9) << c.days.back();
    }
    CFileObj* empty = catalog.File("managements\\empty");
    ASSERT_NE(empty, nullptr);
    // Removing the one date row leaves no operations. Both results must then be 0, not the missing
    // value.
    ASSERT_EQ(OperationCore::Param(empty, "OP_DATE")->Remove(0, 0), 1);
    catalog.Run();
    EXPECT_EQ(OperationCore::Value(empty, "MAN_STIR", nullptr), 0);
    EXPECT_EQ(OperationCore::Value(empty, "AVG_ANNUAL_MAN_STIR", nullptr), 0);
}

}  // namespace
