// A cell's inputs from its simulation and its combination settings on the built-in catalogs,
// through the edit road: the members' own rules, the run started by the cell's type, values
// marked custom kept through a rerun, the channel steepness, the single combination group and the
// combination a ready cell points at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/combo_key.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/cell_inputs.h"
#include "tests/science/simulation/cell_fixture.h"

namespace {

using testenv::SimNetworkCore;

// Adds nothing to the base fixture. It gives these tests a suite name of their own and lets them
// reach catalog, Cell, Edit, Number and Text unqualified. gtest builds a new fixture object for
// each test, so no test may count on what another one left behind.
struct CellInputs : testenv::CellFixture {};

// Walks one cell from external to hillslope. An external cell holds none of the inputs. The type
// change alone brings in the soil and the wind erosion, while the other five members wait until
// their own source on the simulation changes.
TEST_F(CellInputs, AnExternalCellMadeAHillslopeTakesOnlyTheMembersWithoutTheTypeRule) {
    catalog.File("soils\\silt");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 2);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_WIDTH", "3"));
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_SCI_WIND_EROSION", "2.5"));
    CSubObj* cell = Cell(simulation, 0);
    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
    catalog.Run();
    const char* numbers[] = {"CELL_INITIAL_WIDTH", "CELL_INITIAL_LENGTH", "CELL_INITIAL_STEEP", "CELL_INITIAL_ROW_GRADE",
                             "CELL_INITIAL_ROCK_COVER", "CELL_SCI_WIND_EROSION"};
    // The no-value marker is compared exactly and read without a unit, while real quantities below
    // are read in the unit they were entered in.
    for (const char* name : numbers) EXPECT_EQ(Number(cell, name), kNoValueFloat) << name;
    EXPECT_EQ(Text(cell, "CELL_INITIAL_SOIL_PTR"), "");

    // The soil reaches the simulation while the cell is still external, so the text checked
    // further down has to come from the run after the type change.
    SimNetworkCore::Store(simulation, "SIM_CELL_INITIAL_SOIL_PTR", "soils\\silt");
    catalog.Run();
    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    catalog.Run();
    // The simulation has held a width of 3 since before the cell became external, yet the new type
    // does not pull it in.
    for (const char* name : {"CELL_INITIAL_WIDTH", "CELL_INITIAL_LENGTH", "CELL_INITIAL_STEEP", "CELL_INITIAL_ROW_GRADE",
                             "CELL_INITIAL_ROCK_COVER"})
        EXPECT_EQ(Number(cell, name), kNoValueFloat) << name << " waits for another change";
    EXPECT_EQ(Text(cell, "CELL_INITIAL_SOIL_PTR"), "soils\\silt");
    // The 2.5 was entered before the cell was external and has not been touched since, so this
    // member does catch up on the type change.
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_SCI_WIND_EROSION", "U_TON_P_AC_YR"), 2.5);

    // The next change of a source reaches its member.
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_WIDTH", "4"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_WIDTH", "U_FOOT"), 4);
}

// The row grade is the smaller of the simulation's row grade and the cell's own steepness. With 12
// and 15 it is 12. Once the cell's steepness is 8 it becomes 8, although the simulation still says
// 12.
TEST_F(CellInputs, TheRowGradeNeverPassesTheCellsSteepness) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_STEEP", "15"));
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "12"));
    catalog.Run();
    CSubObj* cell = Cell(simulation, 0);
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 12);
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_STEEP", "8"));
    catalog.Run();
    // The cell's own entry has to survive the run, because the simulation still holds 15 and the
    // row grade below is limited by the cell's value.
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 8);
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 8);
}

TEST_F(CellInputs, WithoutASimulationOnlyTheRowGradeIsStored) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_WIDTH", "3"));
    catalog.Run();
    CSubObj* cell = Cell(simulation, 0);
    // Fixes the starting point: the width did follow the simulation while the pointer was set, so
    // finding 3 again after the edit to 5 means that nothing was copied.
    ASSERT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_WIDTH", "U_FOOT"), 3);
    const std::string soil = Text(cell, "CELL_INITIAL_SOIL_PTR");
    // The cell's simulation pointer emptied: it names no simulation, not the type's default one.
    SimNetworkCore::Param(cell, "CELL_SIM_PTR")->StoreStr("", 0);
    ASSERT_EQ(Text(cell, "CELL_SIM_PTR"), "");
    ASSERT_TRUE(Edit(simulation, "SIM_CELL_INITIAL_WIDTH", "5"));
    // Changes an input of the row grade, which is worked out even though the cell has no
    // simulation to read from.
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_STEEP", "7"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_WIDTH", "U_FOOT"), 3);
    EXPECT_EQ(Text(cell, "CELL_INITIAL_SOIL_PTR"), soil);
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 0) << "the smaller of 0 and the steepness";
}

TEST_F(CellInputs, ASoilTextOfTheNullEntryOrADefaultIsNotCopied) {
    catalog.File("soils\\loam");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = Cell(simulation, 0);
    CAttr* source = SimNetworkCore::Param(simulation, "SIM_CELL_INITIAL_SOIL_PTR");
    CAttr* target = SimNetworkCore::Param(cell, "CELL_INITIAL_SOIL_PTR");
    // The text put on the simulation, and the text the cell must hold after the function has run.
    struct Case {
        const char* simulation;
        const char* cell;
    };
    // The order matters. The first case copies the loam into the cell, and the other three must
    // leave that text standing. The last one has "default" inside a longer name and is held back
    // as well.
    for (const Case& c : {Case{"soils\\loam", "soils\\loam"}, Case{"#ENTRY_NULL", "soils\\loam"},
                          Case{"soils\\default", "soils\\loam"}, Case{"soils\\my default loam", "soils\\loam"}}) {
        source->StoreStr(c.simulation, 0);
        // Called directly instead of through a run, so each case checks this one function straight
        // after its source text was stored.
        FnCellInitialSoilPtr(nullptr, cell);
        EXPECT_EQ(target->GetStr(0), c.cell) << c.simulation;
    }
}

TEST_F(CellInputs, TheChannelSteepnessAndTheSingleComboGroup) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 2);
    ASSERT_NE(simulation, nullptr);
    CSubObj* channel = Cell(simulation, 0);
    ASSERT_TRUE(Edit(channel, "CELL_TYPE", "CELL_TYPE_CHANNEL"));
    ASSERT_TRUE(Edit(channel, "CELL_INITIAL_STEEP", "6"));
    catalog.Run();
    CAttr* steep = SimNetworkCore::Param(channel, "CELL_INITIAL_CHANNEL_STEEP");
    // Wipes what the run left, so the 6 read below must be filled in by the direct call from the
    // cell's steepness.
    steep->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    FnCellInitialChannelSteep(nullptr, channel);
    EXPECT_DOUBLE_EQ(Number(channel, "CELL_INITIAL_CHANNEL_STEEP", "U_PERCENT_SLOPE"), 6) << "the cell's steepness";
    CSubObj* hillslope = Cell(simulation, 1);
    ASSERT_TRUE(Edit(hillslope, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
    catalog.Run();
    // The same call on a cell that is not a channel must leave the marker in place.
    FnCellInitialChannelSteep(nullptr, hillslope);
    EXPECT_EQ(Number(hillslope, "CELL_INITIAL_CHANNEL_STEEP"), kNoValueFloat);

    ASSERT_TRUE(Edit(hillslope, "CELL_INITIAL_LENGTH", "40"));
    catalog.Run();
    // Both cells, whatever their type, get a list of exactly one group, numbered 1. The
    // combination's length, steepness and type are then read from the cell itself.
    for (CSubObj* cell : {channel, hillslope}) EXPECT_EQ(SimNetworkCore::Ints(cell, "CELL_COMBO_GROUP_NUM"), std::vector<int>{1});
    EXPECT_DOUBLE_EQ(Number(hillslope, "CELL_COMBO_LENGTH", "U_FOOT"), 40);
    EXPECT_DOUBLE_EQ(Number(channel, "CELL_COMBO_INIT_STEEP", "U_PERCENT_SLOPE"), 6);
    EXPECT_EQ(Text(channel, "CELL_COMBO_TYPE"), "COMBO_TYPE_CHANNEL");
    EXPECT_EQ(Text(hillslope, "CELL_COMBO_TYPE"), "COMBO_TYPE_HILLSLOPE");
}

TEST_F(CellInputs, ARerunKeepsAValueMarkedCustom) {
    // One member and its source on the simulation, with the value held by cell 1 and the value
    // entered on the simulation. A null unit marks a pointer member, which is compared as text.
    struct Case {
        const char* cellName;
        const char* simulationName;
        const char* kept;
        const char* edited;
        const char* unit;
    };
    const Case cases[] = {
        {"CELL_INITIAL_LENGTH", "SIM_CELL_INITIAL_LENGTH", "50", "100", "U_FOOT"},
        {"CELL_INITIAL_WIDTH", "SIM_CELL_INITIAL_WIDTH", "7", "12", "U_FOOT"},
        {"CELL_INITIAL_STEEP", "SIM_CELL_INITIAL_STEEP", "4", "14", "U_PERCENT_SLOPE"},
        {"CELL_INITIAL_ROW_GRADE", "SIM_CELL_INITIAL_ROW_GRADE", "2", "5", "U_PERCENT_SLOPE"},
        {"CELL_INITIAL_ROCK_COVER", "SIM_CELL_INITIAL_ROCK_COVER", "20", "35", "U_PERCENT"},
        {"CELL_INITIAL_SOIL_PTR", "SIM_CELL_INITIAL_SOIL_PTR", "soils\\kept", "soils\\edited", nullptr},
    };
    catalog.File("soils\\kept");
    catalog.File("soils\\edited");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cellName);
        // Each case gets a simulation of its own, s1 to s6, so a custom mark or an edit from one
        // case cannot affect the next.
        CFileObj* simulation = catalog.Simulation("simulations\\s" + std::to_string(++n), 2);
        ASSERT_NE(simulation, nullptr);
        // Cell 1's value stored and marked custom, as the slope builder stores it.
        CAttr* held = SimNetworkCore::Param(Cell(simulation, 0), c.cellName);
        held->SetStr(c.kept, 0, 0, kVariantInterval, c.unit);
        held->SetCustom(true);
        // The edit gives both cells a reason to take a new value. For the length, cell 1 must stay
        // at 50 feet while cell 2 follows to 100, which proves that the source did arrive.
        ASSERT_TRUE(Edit(simulation, c.simulationName, c.edited));
        catalog.Run();
        CAttr* kept = SimNetworkCore::Param(Cell(simulation, 0), c.cellName);
        CAttr* followed = SimNetworkCore::Param(Cell(simulation, 1), c.cellName);
        if (c.unit) {
            EXPECT_DOUBLE_EQ(kept->GetFloat(0, 0, kVariantInterval, c.unit), std::stod(c.kept));
            EXPECT_DOUBLE_EQ(followed->GetFloat(0, 0, kVariantInterval, c.unit), std::stod(c.edited));
        } else {
            EXPECT_EQ(kept->GetStr(0), c.kept);
            EXPECT_EQ(followed->GetStr(0), c.edited);
        }
        // The mark itself must outlast the run, or the next rerun could overwrite the value.
        EXPECT_TRUE(kept->IsCustom());
    }
}

TEST_F(CellInputs, AReadyCellPointsAtTheCombinationOfItsKeyAndAnotherAtNone) {
    catalog.File("soils\\silt");
    ASSERT_NE(catalog.Management("a", 100, 2), nullptr);
    // Empties the record of shown messages, so the counts below start from zero.
    SimNetworkCore::Shown().clear();
    CFileObj* waiting = catalog.Simulation("simulations\\waiting", 1);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(Text(Cell(waiting, 0), "CELL_COMBO_PTR"), "#ENTRY_NULL");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\waiting"), 1);
    catalog.Run();
    // A second run of a simulation that is still not ready must not repeat the message, so the
    // count stays at 1.
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\waiting"), 1) << "once";

    CFileObj* simulation = ReadyPair("simulations\\s", "a", "soils\\silt");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = Cell(simulation, 0);
    // Readiness is asserted first because a cell that is not ready points at the null entry, as
    // the waiting one above does.
    ASSERT_EQ(Text(top, "CELL_STATUS"), "CELL_STATUS_READY");
    CSubObj* combo = SimNetworkCore::Param(top, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr) << Text(top, "CELL_COMBO_PTR");
    // The combination's file name is the key text built from the cell, so the pointer is checked
    // against the key and not against a fixed string.
    EXPECT_EQ(CSubObj::GetFilename(combo), ComboKeyText(top, 0));
    EXPECT_EQ(Text(combo, "COMBO_CURRENT_SOIL_PTR"), "soils\\silt") << "the cell's soil";
    EXPECT_EQ(Text(combo, "COMBO_CELL_NAME"), Text(top, "CELL_NAME"));
}

}  // namespace
