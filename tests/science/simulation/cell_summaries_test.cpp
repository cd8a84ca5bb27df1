// The soil conditioning index and tillage intensity of a cell through the engine on the real
// catalog: the cells of a stored profile of two segments switched to cells, the combinations'
// indices held and edited through the edit road.
#include "science/simulation/cell_summaries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void HoldValue(CSubObj* object, const char* name, double value) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    attr->SetFloat(value, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(attr);
}

double Value(CSubObj* object, const char* name) { return Param(object, name)->GetFloat(0, 0, kVariantInterval, nullptr); }

struct CellSummaries : testenv::CellChain {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("index", {100, 80}, {6, 9}));
        for (CSubObj* cell : cells)
            for (const char* output : {"CELL_SCI_RESULT", "CELL_SCI_STIR_VAL"}) Param(cell, output);
    }
};

TEST_F(CellSummaries, ACellTakesItsCombinationsMeanAndFollowsAnEdit) {
    HoldValue(combos[0], "COMBO_SCI_RESULT", 0.3);
    HoldValue(combos[0], "COMBO_SCI_STIR_VAL", 12);
    HoldValue(combos[1], "COMBO_SCI_RESULT", 0.4);
    HoldValue(combos[1], "COMBO_SCI_STIR_VAL", 30);
    catalog.Run();
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), 0.3, 1e-9);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_STIR_VAL"), 12, 1e-9);
    EXPECT_NEAR(Value(cells[1], "CELL_SCI_RESULT"), 0.4, 1e-9) << "each cell its own combination's";
    ASSERT_EQ(Param(combos[0], "COMBO_SCI_RESULT")->DoCmdSetStr("-0.2", 0, 0, -2, nullptr), 1);
    catalog.Run();
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), -0.2, 1e-9) << "after the edit";

    // A cell of two combinations, -0.2 and 0.4: their mean.
    CAttr* pointers = Param(cells[0], "CELL_COMBO_PTR");
    pointers->SetCalcFn("");
    pointers->SetDimSize(2);
    for (int i = 0; i < 2; ++i) pointers->SetStr(CSubObj::GetFilename(combos[i]).c_str(), i, 0, kVariantInterval, "");
    AnnounceChange(pointers);
    catalog.Run();
    ASSERT_EQ(pointers->GetObj(1), combos[1]);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_RESULT"), 0.1, 1e-9);
    EXPECT_NEAR(Value(cells[0], "CELL_SCI_STIR_VAL"), 21, 1e-9);
    EXPECT_NEAR(CellComboAverage("COMBO_SCI_RESULT", cells[0]), 0.1, 1e-9);
    EXPECT_EQ(CellComboAverage("NO_SUCH_PARAMETER", cells[0]), kNoValueFloat) << "a value that cannot be had";
}

TEST_F(CellSummaries, AnExternalCellHoldsZero) {
    CSubObj* external = nullptr;
    for (int k = 0; k < GetParamSize("SIM_CELL_NAME", simulation) && !external; ++k) {
        CSubObj* cell = SimFindCellByName(simulation, GetParamStr("SIM_CELL_NAME", simulation, k).c_str(), false);
        if (cell && GetParamStr("CELL_TYPE", cell, 0) == "CELL_TYPE_EXTERNAL") external = cell;
    }
    ASSERT_NE(external, nullptr) << "the outlet of the slope";
    Param(external, "CELL_SCI_RESULT")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    Param(external, "CELL_SCI_STIR_VAL")->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    EXPECT_EQ(Value(external, "CELL_SCI_RESULT"), 0);
    EXPECT_EQ(Value(external, "CELL_SCI_STIR_VAL"), 0);
}

struct CellSummariesNotReady : testenv::CellBuildTest {};

TEST_F(CellSummariesNotReady, ACellNotReadyHoldsTheNoValue) {
    CFileObj* slope = catalog.Slope("index", {{100, 6, "A"}, {80, 9, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = catalog.Open("simulations\\index");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = testenv::SimNetworkCore::Cell(simulation, 0);
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(SimObjReadyToCalc(top, 0, 0));
    for (const char* name : {"CELL_SCI_RESULT", "CELL_SCI_STIR_VAL"})
        testenv::SimNetworkCore::Param(top, name)->SetFloat(5, 0, 0, kVariantInterval, nullptr);
    catalog.Run();
    for (const char* name : {"CELL_SCI_RESULT", "CELL_SCI_STIR_VAL"})
        EXPECT_EQ(testenv::SimNetworkCore::Param(top, name)->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\index"), 1);
}

}  // namespace
