// The operation table beside a management's by-season irrigation inputs, chosen and filled
// through the edit road and the engine.
#include "science/management/irrig_by_season.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/api/orvix.h"
#include "framework/util/model_date.h"
#include "tests/science/management/management_core.h"

namespace {

using testenv::ManagementCore;
using Texts = std::vector<std::string>;

// Checks that the table beside a management's by-season inputs mirrors its operation rows. Each
// test shapes the management's rows, then Seasons picks the by-season type by an edit, runs the
// engine and hands back the object now held by MAN_IRRIG_SUB_OBJ_PTR. After a later edit to the
// management the engine is run again before the table is read.
struct IrrigBySeason : testenv::ManagementTest {
    /// The by-season sub-object, chosen through the edit road.
    CSubObj* Seasons(CSubObj* man) {
        CAttr* kind = ManagementCore::Param(man, "MAN_IRRIG_SUB_OBJ_PTR");
        EXPECT_EQ(AttrSetStr(kind, "MAN_IRRIG_SEASON_FREQ_DEPTH_SUB_OBJ", 0, 0, ""), 1);
        catalog.Run();
        return kind->GetObj(0);
    }
    static int Rows(CSubObj* seasons) {
        return ManagementCore::Param(seasons, "MAN_IRRIG_BY_SEASON_TABLE_ROWS")->Dims().GetSize(0);
    }
};

TEST_F(IrrigBySeason, TheTableHasOneLabelledRowPerOperationRowWithItsTexts) {
    // The operations and the vegetation are put in the catalog before the rows name them.
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}) &&
                catalog.Operation("operations\\spray", {"OP_PROCESS_ADD_PESTICIDE"}) && catalog.File("vegetations\\corn"));
    std::vector<int> days;
    Texts operations, vegetations;
    for (int i = 0; i < 12; ++i) {
        days.push_back(15 + 30 * i);
        // Row 3, day 105, is the one planting and the one row with a vegetation, so a copy that
        // shifted rows or skipped blanks would fail.
        operations.push_back(i == 3 ? "operations\\plant" : "operations\\spray");
        vegetations.push_back(i == 3 ? "vegetations\\corn" : "");
    }
    ManagementCore::Rows(management, days, operations, vegetations);
    CSubObj* seasons = Seasons(management);
    ASSERT_NE(seasons, nullptr);
    // Stops here on another size, since the loop below indexes twelve labels.
    ASSERT_EQ(Rows(seasons), 12);
    const std::vector<int> labels = ManagementCore::Ints(seasons, "MAN_IRRIG_BY_SEASON_TABLE_ROWS");
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(labels[i], i + 1);
        EXPECT_EQ(ManagementCore::Param(seasons, "MAN_IRRIG_BY_SEASON_OP_DATE")->GetIntAt(i, 0), days[i]) << i;
        EXPECT_EQ(ManagementCore::Param(seasons, "MAN_IRRIG_BY_SEASON_OP_NAME")->GetStr(i), operations[i]) << i;
        EXPECT_EQ(ManagementCore::Param(seasons, "MAN_IRRIG_BY_SEASON_VEG_NAME")->GetStr(i), vegetations[i]) << i;
    }

    // A row's operation changed through the edit road follows into the table.
    ASSERT_EQ(AttrSetStr(ManagementCore::Param(management, "OP_PTR"), "operations\\plant", 7, 0, ""), 1);
    catalog.Run();
    // The object chosen before the edit is read again: the run updates its table in place.
    EXPECT_EQ(ManagementCore::Param(seasons, "MAN_IRRIG_BY_SEASON_OP_NAME")->GetStr(7), "operations\\plant");
}

TEST_F(IrrigBySeason, AManagementWithoutRowsGivesAnEmptyTable) {
    // Takes out the management's one row before the table is made.
    ASSERT_EQ(ManagementCore::Param(management, "OP_DATE")->Remove(0, 0), 1);
    CSubObj* seasons = Seasons(management);
    ASSERT_NE(seasons, nullptr);
    EXPECT_EQ(Rows(seasons), 0);
}

}  // namespace
