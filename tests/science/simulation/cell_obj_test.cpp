// The cell object on the built-in catalogs, through the edit road: the start function's channel,
// downhill and management inputs by cell type, drainage of an external cell, the pointers a cell
// copies from its simulation, and the links of a cell made as a copy of another (through the
// edit road and the function API, kept over a save and reopen).
#include <gtest/gtest.h>

#include <string>

#include "framework/api/orvix.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/cell_obj.h"
#include "tests/science/simulation/cell_fixture.h"

namespace {

using testenv::SimNetworkCore;

// Adds two helpers to the base fixture: one asks whether the user may edit a member, the other
// prepares a cell of a given type that has already been through a run.
struct CellObj : testenv::CellFixture {
    // Asks for the permission without trying an edit, so a check leaves the value as it is.
    static bool Editable(CSubObj* object, const char* name) { return SimNetworkCore::Param(object, name)->CanUserEdit(); }
    /// A cell of a simulation of its own, its type entered and the engine run.
    CSubObj* CellOfType(const std::string& simulationName, const std::string& type) {
        // Two cells, so that the first has another one to drain into. If the simulation cannot be
        // made the result is null, which callers must assert against before using the cell.
        CFileObj* simulation = catalog.Simulation(simulationName, 2);
        if (!simulation) return nullptr;
        CSubObj* cell = Cell(simulation, 0);
        // EXPECT and not ASSERT, because a fatal gtest assertion returns without a value and so
        // does not compile in a function that returns a pointer.
        EXPECT_TRUE(Edit(cell, "CELL_TYPE", type));
        catalog.Run();
        return cell;
    }
};

// Takes a draining hillslope cell to external and back. Each state is checked against the one
// before, so a member that simply was empty from the start cannot pass for one that was cleared.
TEST_F(CellObj, AnExternalCellDrainsNowhereAndHoldsNoInstance) {
    CSubObj* cell = CellOfType("simulations\\s", "CELL_TYPE_HILLSLOPE_TOP");
    ASSERT_NE(cell, nullptr);
    // Cell indexes count from 1, so "2" is the second cell, while the Cell helper counts from 0.
    ASSERT_TRUE(Edit(cell, "CELL_DOWNHILL_CELL_INDEX", "2"));
    catalog.Run();
    ASSERT_NE(SimNetworkCore::Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0), nullptr);
    EXPECT_EQ(Text(cell, "CELL_WELL_DRAINED"), "No");

    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Param(cell, "CELL_WELL_DRAINED")->GetInt(0, 0), -100000000);
    // The list of names is not emptied to a count of 0: it keeps one entry, which holds an empty
    // text.
    EXPECT_EQ(SimNetworkCore::Param(cell, "CELL_DOWNHILL_CELL_NAME")->GetCount(), 1);
    EXPECT_EQ(Text(cell, "CELL_DOWNHILL_CELL_NAME"), "");
    EXPECT_FALSE(Editable(cell, "CELL_DOWNHILL_CELL_INDEX"));
    EXPECT_FALSE(Editable(cell, "CELL_DOWNHILL_CELL_PORTION"));
    EXPECT_FALSE(Edit(cell, "CELL_DOWNHILL_CELL_PORTION", "50")) << "refused on the edit road";
    EXPECT_EQ(SimNetworkCore::Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0), nullptr);

    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    catalog.Run();
    EXPECT_EQ(Text(cell, "CELL_WELL_DRAINED"), "No");
    EXPECT_TRUE(Editable(cell, "CELL_DOWNHILL_CELL_INDEX"));
    EXPECT_TRUE(Editable(cell, "CELL_DOWNHILL_CELL_PORTION"));
    // The instance is gone while the cell is external, so the hillslope has to get one again. Its
    // type is checked too, not just that the pointer is set.
    EXPECT_TRUE(CSubObj::IsType(SimNetworkCore::Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0), "MAN_INSTANCE_OBJ"));
}

// Follows one cell through hillslope, channel, impoundment and back to hillslope. A channel has
// the steepness and an impoundment the trap efficiency. The input that does not apply holds the
// no-value marker and is closed to editing.
TEST_F(CellObj, ChannelInputsFollowTheCellAndChannelTypes) {
    // A cell that is not a channel has neither input.
    CSubObj* cell = CellOfType("simulations\\s", "CELL_TYPE_HILLSLOPE_TOP");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Text(cell, "CELL_CHANNEL_TYPE"), "");
    EXPECT_EQ(Number(cell, "CELL_INITIAL_CHANNEL_STEEP"), kNoValueFloat);
    EXPECT_EQ(Number(cell, "CELL_INITIAL_TRAP_EFFICIENCY"), kNoValueFloat);
    EXPECT_FALSE(Editable(cell, "CELL_CHANNEL_TYPE"));

    // Made a channel without steepness: 100 %.
    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_CHANNEL"));
    catalog.Run();
    // The user entered only the cell type; the channel type is filled in by the run.
    EXPECT_EQ(Text(cell, "CELL_CHANNEL_TYPE"), "CELL_CHANNEL_TYPE_CHANNEL");
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_CHANNEL_STEEP", "U_PERCENT_SLOPE"), 100);
    EXPECT_TRUE(Editable(cell, "CELL_INITIAL_CHANNEL_STEEP"));
    EXPECT_FALSE(Editable(cell, "CELL_INITIAL_TRAP_EFFICIENCY"));
    // The 100 only stands in for a missing steepness, so an entered 4 must come through the next
    // run unchanged.
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_CHANNEL_STEEP", "4"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_CHANNEL_STEEP", "U_PERCENT_SLOPE"), 4) << "a steepness it has stays";

    // An impoundment: the trap efficiency instead of the steepness, 0 % where it had none.
    ASSERT_TRUE(Edit(cell, "CELL_CHANNEL_TYPE", "CELL_CHANNEL_TYPE_IMPOUNDMENT"));
    catalog.Run();
    EXPECT_EQ(Number(cell, "CELL_INITIAL_CHANNEL_STEEP"), kNoValueFloat);
    EXPECT_FALSE(Editable(cell, "CELL_INITIAL_CHANNEL_STEEP"));
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_TRAP_EFFICIENCY", "U_PERCENT"), 0);
    EXPECT_TRUE(Editable(cell, "CELL_INITIAL_TRAP_EFFICIENCY"));
    // The same rule for the trap efficiency: 0 fills a gap, while an entered 35 stays.
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_TRAP_EFFICIENCY", "35"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_TRAP_EFFICIENCY", "U_PERCENT"), 35);

    // Back to a hillslope: both inputs go.
    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    catalog.Run();
    EXPECT_EQ(Text(cell, "CELL_CHANNEL_TYPE"), "");
    EXPECT_EQ(Number(cell, "CELL_INITIAL_CHANNEL_STEEP"), kNoValueFloat);
    EXPECT_EQ(Number(cell, "CELL_INITIAL_TRAP_EFFICIENCY"), kNoValueFloat);
    EXPECT_FALSE(Editable(cell, "CELL_INITIAL_TRAP_EFFICIENCY"));
}

// A climate set on the simulation reaches the cell, but a null entry there does not wipe the one
// the cell has.
TEST_F(CellObj, TheCellCopiesItsSimulationsPointersButNotANullClimate) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    catalog.File("climates\\wet");
    ASSERT_TRUE(Edit(simulation, "SIM_CLIMATE_PTR", "climates\\wet"));
    catalog.Run();
    CSubObj* cell = Cell(simulation, 0);
    EXPECT_EQ(Text(cell, "CELL_CLIMATE_PTR"), "climates\\wet");
    EXPECT_EQ(Text(cell, "CELL_SIM_CNTRL_PTR"), Text(simulation, "SIM_CNTRL_OBJ_PTR"));
    EXPECT_EQ(Text(cell, "CELL_NAME"), Text(simulation, "SIM_CELL_NAME"));

    ASSERT_TRUE(Edit(simulation, "SIM_CLIMATE_PTR", "#entry_null"));
    catalog.Run();
    // Makes sure the simulation really took the null entry; otherwise the cell would keep its
    // climate for the wrong reason. Case is ignored because the entry was typed in lower case.
    ASSERT_TRUE(StrEqualNoCase(Text(simulation, "SIM_CLIMATE_PTR"), "#ENTRY_NULL")) << Text(simulation, "SIM_CLIMATE_PTR");
    EXPECT_EQ(Text(cell, "CELL_CLIMATE_PTR"), "climates\\wet");
}

// Resetting a copied cell's links sends it to the next cell, and the last cell wraps to the first.
// With three cells that gives 1 to 2, 2 to 3 and 3 to 1. A single cell has no next one and gets
// index 0 and an empty name.
TEST_F(CellObj, ACopiedCellLinksToTheNextCellNeverItself) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 3);
    ASSERT_NE(simulation, nullptr);
    const std::string names[] = {Text(simulation, "SIM_CELL_NAME", 0), Text(simulation, "SIM_CELL_NAME", 1),
                                 Text(simulation, "SIM_CELL_NAME", 2)};
    // Both positions count from 0, while the stored index counts from 1. The case 2, 0 therefore
    // expects index 1 on the third cell.
    struct Case {
        int cell, linked;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 0}}) {
        CSubObj* cell = Cell(simulation, c.cell);
        ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
        // The copy of a cell that drained into this one in two parts.
        CAttr* downhill = SimNetworkCore::Param(cell, "CELL_DOWNHILL_CELL_INDEX");
        downhill->SetDimSize(2);
        // Writes the cell's own number into the second entry, for example 3 on the third cell, so
        // the reset has to drop a link to itself as well as shrink the list.
        downhill->SetFloat(c.cell + 1, 1, 0, kVariantInterval, nullptr);
        CellCloneLinksReset(cell);
        SCOPED_TRACE("cell " + std::to_string(c.cell + 1));
        EXPECT_EQ(Text(cell, "CELL_TYPE"), "CELL_TYPE_NOT_SET");
        // Asserted before the values are read: the two parts must have become one, which then
        // carries the full 100 percent.
        ASSERT_EQ(downhill->GetCount(), 1);
        EXPECT_EQ(Number(cell, "CELL_DOWNHILL_CELL_INDEX"), c.linked + 1);
        EXPECT_EQ(Text(cell, "CELL_DOWNHILL_CELL_NAME"), names[c.linked]);
        EXPECT_DOUBLE_EQ(Number(cell, "CELL_DOWNHILL_CELL_PORTION", "U_PERCENT"), 100);
        EXPECT_EQ(SimNetworkCore::Param(cell, "CELL_UPHILL_CELL_INDEX")->GetCount(), 1);
    }
    // The links worked out again from those indexes: no cell drains into itself or is its own
    // uphill cell.
    catalog.Run();
    // After the run the names must still form the ring, each cell draining into the one that
    // follows it.
    for (int i = 0; i < 3; ++i) {
        CSubObj* cell = Cell(simulation, i);
        EXPECT_EQ(Text(cell, "CELL_DOWNHILL_CELL_NAME"), names[(i + 1) % 3]) << i;
        for (const std::string& uphill : SimNetworkCore::Texts(cell, "CELL_UPHILL_CELL_NAME"))
            EXPECT_NE(uphill, names[i]) << "cell " << i + 1 << " is its own uphill cell";
    }

    CFileObj* single = catalog.Simulation("simulations\\one", 1);
    ASSERT_NE(single, nullptr);
    CSubObj* only = Cell(single, 0);
    CellCloneLinksReset(only);
    EXPECT_EQ(Number(only, "CELL_DOWNHILL_CELL_INDEX"), 0);
    EXPECT_EQ(Text(only, "CELL_DOWNHILL_CELL_NAME"), "");
    // The run must not invent a link for the lone cell from index 0.
    catalog.Run();
    EXPECT_EQ(Text(only, "CELL_DOWNHILL_CELL_NAME"), "");
    EXPECT_EQ(Text(only, "CELL_UPHILL_CELL_NAME"), "");
}

// Cells added by raising the cell count begin as copies with their type and links reset. The test
// adds one through the edit road and one through the function API, then stores and reopens the
// simulation to show that the reset is not applied a second time.
TEST_F(CellObj, CellsCopiedByTheUserStartAsCopiesAndKeepTheirEntriesOverASaveAndReopen) {
    // A third cell through the edit road: a copy of the last cell, the outlet.
    CFileObj* simulation = catalog.Simulation("simulations\\copies", 2);
    ASSERT_NE(simulation, nullptr);
    CSubObj* first = Cell(simulation, 0);
    ASSERT_TRUE(Edit(first, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
    ASSERT_TRUE(Edit(first, "CELL_DOWNHILL_CELL_INDEX", "2"));
    ASSERT_TRUE(Edit(Cell(simulation, 1), "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
    catalog.Run();
    // Raising the count from 2 to 3 is what creates the new cell.
    ASSERT_TRUE(Edit(simulation, "SIM_NUM_CELLS", "3"));
    catalog.Run();
    CSubObj* grown = Cell(simulation, 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(Text(grown, "CELL_TYPE"), "CELL_TYPE_NOT_SET") << "the copy of the outlet starts as a copy";
    EXPECT_EQ(Number(grown, "CELL_DOWNHILL_CELL_INDEX"), 1) << "the next cell, wrapping";
    EXPECT_TRUE(grown->GetOriginName().empty()) << "the copy's origin is cleared once it started";
    EXPECT_TRUE(CSubObj::IsType(SimNetworkCore::Param(grown, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0), "MAN_INSTANCE_OBJ"));

    // A fourth cell through the function API: a copy of the third once the user typed it.
    ASSERT_TRUE(Edit(grown, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    ASSERT_TRUE(Edit(grown, "CELL_DOWNHILL_CELL_INDEX", "2"));
    catalog.Run();
    CFileObj* handle = OrvixFilesOpen(OrvixGetFiles(&catalog.core), "simulations\\copies", 0);
    // The API must hand back the very object the test already holds, so edits through the handle
    // show up in the simulation checked below.
    ASSERT_EQ(handle, simulation) << OrvixGetLastError(&catalog.core);
    ASSERT_EQ(OrvixFileSetAttrValue(handle, "SIM_NUM_CELLS", "4", 0), 1) << OrvixGetLastError(&catalog.core);
    catalog.Run();
    ASSERT_EQ(SimNetworkCore::Param(simulation, "SIM_CELL_PTR")->GetCount(), 4);
    CSubObj* copy = Cell(simulation, 3);
    ASSERT_NE(copy, grown);
    // The new cell goes at the end, and the third position must still hold the same object as
    // before.
    EXPECT_EQ(Cell(simulation, 2), grown);
    EXPECT_EQ(Text(copy, "CELL_TYPE"), "CELL_TYPE_NOT_SET") << "not the type of the cell it was copied from";
    // The fourth of four cells wraps to index 1, whereas the cell it was copied from drains into
    // 2.
    EXPECT_EQ(Number(copy, "CELL_DOWNHILL_CELL_INDEX"), 1) << "the next cell, wrapping, never itself";
    EXPECT_EQ(Text(copy, "CELL_DOWNHILL_CELL_NAME"), Text(simulation, "SIM_CELL_NAME", 0));
    EXPECT_EQ(Text(grown, "CELL_TYPE"), "CELL_TYPE_HILLSLOPE_GENERAL") << "the original keeps its entries";
    EXPECT_EQ(Number(grown, "CELL_DOWNHILL_CELL_INDEX"), 2);
    EXPECT_EQ(Text(first, "CELL_TYPE"), "CELL_TYPE_HILLSLOPE_TOP");

    // Stored and opened again: the cells are no copies any more and keep what they hold.
    std::string xml;
    ASSERT_TRUE(simulation->GetXMLString(xml));
    CFileObj* again = catalog.File("simulations\\copies again", xml.c_str());
    ASSERT_NE(again, nullptr);
    // The reopened simulation's own function is run before the engine, and the cells are read
    // after both.
    again->RunObjFn();
    catalog.Run();
    ASSERT_EQ(SimNetworkCore::Param(again, "SIM_CELL_PTR")->GetCount(), 4);
    // The types expected in cell order. The fourth is still not set because the user never typed
    // that cell.
    const char* types[] = {"CELL_TYPE_HILLSLOPE_TOP", "CELL_TYPE_EXTERNAL", "CELL_TYPE_HILLSLOPE_GENERAL", "CELL_TYPE_NOT_SET"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(Cell(again, i), "CELL_TYPE"), types[i]);
        // Compared with the stored simulation and not with fixed numbers, so each link must come
        // back as it was saved.
        EXPECT_EQ(Number(Cell(again, i), "CELL_DOWNHILL_CELL_INDEX"), Number(Cell(simulation, i), "CELL_DOWNHILL_CELL_INDEX"));
        // An origin name marks a cell as a copy that has yet to start. It must be empty here, or
        // the cell's type and links would be reset again.
        EXPECT_TRUE(Cell(again, i)->GetOriginName().empty());
    }
}

}  // namespace
