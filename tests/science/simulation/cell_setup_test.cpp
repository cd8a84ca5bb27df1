// The cell's bookkeeping on the built-in catalogs, through the edit road: the row grade and
// downhill index checks, the downhill names, the "entries done" mark taken back by a later
// change, the status of a cell and its simulation, its place in the management set, and a
// simulation of two cells declared done and edited again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_loader.h"
#include "framework/core/file_sys.h"
#include "framework/database/db_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/cell_setup.h"
#include "tests/science/management/management_core.h"
#include "tests/science/simulation/cell_fixture.h"

namespace {

using testenv::SimNetworkCore;

// Adds to the shared cell fixture the steps that several tests below repeat: declaring a
// simulation done, reading the last message, and finding the general type a control leads to.
struct CellSetup : testenv::CellFixture {
    /// The simulation declared done as the system declares it: a network whose paths are not
    /// checked would refuse the user's declaration.
    static void SimulationDone(CSubObj* simulation) {
        // The internal mark goes in before the declaration itself, so that the declaration is
        // already the system's own when the dependent functions look at it.
        SimNetworkCore::Store(simulation, "SIM_ENTRIES_DONE_INTERNALLY", "Yes");
        CAttr* done = SimNetworkCore::Param(simulation, "SIM_ENTRIES_DONE");
        CAttr::SetIntAt(done, 1, 0, 0);
        // SetIntAt doesn't go through the edit road, so the functions that depend on the mark are
        // put on the list by hand. They take effect with the caller's next catalog.Run().
        done->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    }
    // Gives a blank text when nothing was shown, so a failed check prints nothing instead of
    // reading past an empty list. The result refers into the list of messages: use it before the
    // list is cleared or changes.
    static const std::string& LastShown() {
        static const std::string none;
        return SimNetworkCore::Shown().empty() ? none : SimNetworkCore::Shown().back();
    }
    /// The general type a cell of a new simulation takes under the control set to one day.
    std::string GeneralTypeUnder(CFileObj* control, const std::string& simulationName) {
        const std::string name = CSubObj::GetFilename(control);
        EXPECT_TRUE(Edit(control, "SIM_CNTRL_GENERAL_TYPE", "SIM_GENERAL_TYPE_ONE_DAY"));
        CFileObj* simulation = catalog.Simulation(simulationName, 1);
        // A blank type matches neither of the types the callers compare with, so a simulation that
        // could not be made fails their check as well.
        if (!simulation) return {};
        EXPECT_TRUE(Edit(simulation, "SIM_CNTRL_OBJ_PTR", name));
        catalog.Run();
        // Makes sure the cell really took over this control; otherwise the type returned below
        // would say nothing about it.
        EXPECT_EQ(Text(Cell(simulation, 0), "CELL_SIM_CNTRL_PTR"), name);
        return Text(Cell(simulation, 0), "CELL_SIM_GENERAL_TYPE");
    }
};

// The limit itself is allowed: with a steepness of 9, row grades of 5 and 9 are taken and 9.5 is
// refused with a message.
TEST_F(CellSetup, ARowGradeAboveTheSteepnessIsRefused) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = Cell(simulation, 0);
    Edit(cell, "CELL_INITIAL_STEEP", "9");
    ASSERT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 9);
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_ROW_GRADE", "5"));
    // Messages from setting up are dropped, so the counts below belong to the row grade edits
    // alone.
    SimNetworkCore::Shown().clear();
    EXPECT_TRUE(Edit(cell, "CELL_INITIAL_ROW_GRADE", "9")) << "equal to the steepness";
    EXPECT_TRUE(SimNetworkCore::Shown().empty());
    EXPECT_FALSE(Edit(cell, "CELL_INITIAL_ROW_GRADE", "9.5"));
    ASSERT_EQ(SimNetworkCore::Shown().size(), 1u);
    EXPECT_NE(LastShown().find("MB_ROW_GRADE_GT_SLOPE"), std::string::npos) << LastShown();
    EXPECT_NE(LastShown().find("cell"), std::string::npos) << LastShown();
    EXPECT_NE(LastShown().find("9.000000"), std::string::npos) << LastShown();
    // A refused edit must not leave its value behind: the grade is still the 9 accepted before,
    // not 9.5.
    EXPECT_DOUBLE_EQ(Number(cell, "CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 9) << "the old value stays";
}

// Checks the three outcomes of an index (accepted, beyond the count, the cell itself) and then the
// names the accepted ones lead to.
TEST_F(CellSetup, DownhillIndexesAreCheckedAgainstTheCellsOwnPlaceAndTheCount) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 4);
    ASSERT_NE(simulation, nullptr);
    // The cell and the entry count from 0, while the index in the text counts from 1 as the user
    // types it. So {1, 0, "2"} is the second cell naming itself.
    struct Case {
        int cell, entry;
        const char* text;
        bool accepted;
        const char* key;
        const char* argument;
    };
    // The rows work on one simulation in this order and the accepted values stay. At the end cell
    // 1 drains into 4, cell 2 into 1, cell 4 into 3, and cell 3 holds 0, since its last row
    // replaces the 1 before it. The name checks after the loop rely on this.
    const Case cases[] = {
        {0, 0, "5", false, "MB_CELL_DOWNHILL_CELL_INDEX_TOO_BIG", "4"},
        {0, 0, "4", true, nullptr, nullptr},
        {0, 0, "1", false, "MB_CELL_DOWNHILL_CELL_INDEX_SELF_REFER", nullptr},
        {1, 0, "2", false, "MB_CELL_DOWNHILL_CELL_INDEX_SELF_REFER", nullptr},
        {1, 0, "1", true, nullptr, nullptr},  // entry 0 of cell 2 naming cell 1
        {3, 0, "3", true, nullptr, nullptr},
        {2, 0, "1", true, nullptr, nullptr},
        {2, 0, "0", true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cell ") + std::to_string(c.cell + 1) + " index " + c.text);
        SimNetworkCore::Shown().clear();
        EXPECT_EQ(Edit(Cell(simulation, c.cell), "CELL_DOWNHILL_CELL_INDEX", c.text, c.entry), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(SimNetworkCore::Shown().empty());
            continue;
        }
        ASSERT_EQ(SimNetworkCore::Shown().size(), 1u);
        EXPECT_NE(LastShown().find(c.key), std::string::npos) << LastShown();
        // The message about a cell naming itself has no argument to look for; the one about a too
        // large index must quote the count, 4.
        if (c.argument) {
            EXPECT_NE(LastShown().find(c.argument), std::string::npos) << LastShown();
        }
    }
    catalog.Run();
    const std::vector<std::string> names = SimNetworkCore::Texts(simulation, "SIM_CELL_NAME");
    // Index 4 is the name at position 3 and index 1 the name at position 0, one less each time.
    EXPECT_EQ(Text(Cell(simulation, 0), "CELL_DOWNHILL_CELL_NAME"), names[3]);
    EXPECT_EQ(Text(Cell(simulation, 1), "CELL_DOWNHILL_CELL_NAME"), names[0]);
    EXPECT_EQ(Text(Cell(simulation, 2), "CELL_DOWNHILL_CELL_NAME"), "") << "0 names no cell";

    // An index stored without the check, beyond the count, names no cell either.
    SimNetworkCore::Store(Cell(simulation, 3), "CELL_DOWNHILL_CELL_INDEX", "7");
    catalog.Run();
    // The index is kept as stored, 7 in a simulation of 4 cells; only the name derived from it is
    // blank.
    EXPECT_EQ(Number(Cell(simulation, 3), "CELL_DOWNHILL_CELL_INDEX"), 7);
    EXPECT_EQ(Text(Cell(simulation, 3), "CELL_DOWNHILL_CELL_NAME"), "");
}

// Follows the mark through a change twice: once declared by the user, where it falls back to "No"
// with a message, and once declared by the system, where it stays.
TEST_F(CellSetup, ALaterChangeTakesTheDoneMarkBack) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 2);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = Cell(simulation, 0);
    ASSERT_TRUE(Edit(cell, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
    catalog.Run();
    // The list is not cleared again in this test, so the counts of the message below add up from
    // here.
    SimNetworkCore::Shown().clear();
    ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE", "Yes"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRIES_DONE"), 0) << "declaring it done shows nothing";
    EXPECT_EQ(Text(cell, "CELL_ENTRIES_DONE"), "Yes");

    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_STEEP", "12"));
    catalog.Run();
    EXPECT_EQ(Text(cell, "CELL_ENTRIES_DONE"), "No");
    ASSERT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRIES_DONE"), 1);
    // The message has to tell the user which cell is meant and which entry went back, so both the
    // cell's name and the title of the mark are looked for.
    EXPECT_NE(LastShown().find(Text(simulation, "SIM_CELL_NAME", 0)), std::string::npos) << LastShown();
    const std::string title = SimNetworkCore::Param(cell, "CELL_ENTRIES_DONE")->GetTitle();
    EXPECT_NE(LastShown().find(title), std::string::npos) << LastShown() << " / " << title;

    // Declared done by the system, the mark survives a change.
    ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE_INTERNALLY", "Yes"));
    // The mark has fallen back to "No" by now and has to be declared anew; the internal mark is
    // set first so that it already covers this declaration.
    ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE", "Yes"));
    catalog.Run();
    ASSERT_TRUE(Edit(cell, "CELL_INITIAL_STEEP", "14"));
    catalog.Run();
    EXPECT_EQ(Text(cell, "CELL_ENTRIES_DONE"), "Yes");
    // Still the one message of the first change; the second change added none.
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRIES_DONE"), 1);
}

// The uphill side of the outlet is derived from the top cell's downhill index, so wrong lists can
// be put right from the network alone, without the user touching them.
TEST_F(CellSetup, DeclaringACellDoneRebuildsItsUphillLinksAtOnce) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 2);
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = Cell(simulation, 0);
    CSubObj* outlet = Cell(simulation, 1);
    ASSERT_TRUE(Edit(top, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_TOP"));
    ASSERT_TRUE(Edit(top, "CELL_DOWNHILL_CELL_INDEX", "2"));
    ASSERT_TRUE(Edit(outlet, "CELL_TYPE", "CELL_TYPE_EXTERNAL"));
    catalog.Run();
    // Stale lists, as a cell read from an older file may hold them.
    SimNetworkCore::Param(outlet, "CELL_UPHILL_CELL_NAME")->SetStr("gone", 0, 0, kVariantInterval, nullptr);
    // The state is made wrong as well as the name, so the test sees both being worked out again.
    SimNetworkCore::Param(outlet, "CELL_PATH_UPHILL_STATE")->SetStr("CELL_PATH_STATE_VALS_NOT_SET", 0, 0, kVariantInterval, nullptr);
    // No catalog.Run() comes between this edit and the checks, so the edit itself has to do the
    // rebuilding.
    ASSERT_TRUE(Edit(outlet, "CELL_ENTRIES_DONE", "Yes"));
    EXPECT_EQ(Text(outlet, "CELL_UPHILL_CELL_NAME"), Text(simulation, "SIM_CELL_NAME", 0)) << "before any run";
    EXPECT_EQ(Number(outlet, "CELL_UPHILL_CELL_INDEX"), 1);
    EXPECT_EQ(Text(outlet, "CELL_PATH_UPHILL_STATE"), "CELL_PATH_STATE_OK");
}

TEST_F(CellSetup, TheStatusNeedsBothDeclarations) {
    struct Case {
        bool simDone, cellDone;
        const char* status;
    };
    // All four combinations of the two marks: each missing declaration has a status of its own,
    // and so has the lack of both.
    const Case cases[] = {
        {true, true, "CELL_STATUS_READY"},
        {true, false, "CELL_STATUS_MISSING_CELL"},
        {false, true, "CELL_STATUS_MISSING_SIM"},
        {false, false, "CELL_STATUS_MISSING_BOTH"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every case gets a new simulation, s1 to s4, so no mark carries over from the case
        // before.
        CFileObj* simulation = catalog.Simulation("simulations\\s" + std::to_string(++n), 1);
        ASSERT_NE(simulation, nullptr);
        CSubObj* cell = Cell(simulation, 0);
        if (c.cellDone) {
            ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE", "Yes"));
        }
        // The cell's declaration is worked through before the simulation's is made, so the status
        // must follow a mark that is set later.
        catalog.Run();
        if (c.simDone) SimulationDone(simulation);
        catalog.Run();
        EXPECT_EQ(Text(cell, "CELL_STATUS"), c.status) << c.simDone << c.cellDone;
        EXPECT_EQ(Text(cell, "CELL_SIM_PTR"), CSubObj::GetFilename(simulation));
    }
}

// The status may look only at simulations that are open. Finding the mark in the database, or
// opening the file to read it, would both be wrong here.
TEST_F(CellSetup, ASimulationThatIsNotOpenCountsAsNotDone) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = Cell(simulation, 0);
    ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE", "Yes"));
    SimulationDone(simulation);
    catalog.Run();
    // The starting point matters: the cell is ready, so the status found at the end can only come
    // from the changed pointer.
    ASSERT_EQ(Text(cell, "CELL_STATUS"), "CELL_STATUS_READY");
    // The cell pointed at a simulation stored in the database, declared done there, not open.
    const char* stored = "<Obj>\n<Bol Name=\"SIM_ENTRIES_DONE\"><Data>Yes</Data></Bol>\n</Obj>\n";
    // The text goes into the database alone, with no file object made for it, which gives a
    // simulation that is stored and done but not open.
    ASSERT_NE(DbSysNewNode(&catalog.testenv::CatalogCore::Store(), "simulations", "simulations\\closed", 0, stored), nullptr);
    CAttr* pointer = SimNetworkCore::Param(cell, "CELL_SIM_PTR");
    pointer->StoreStr("simulations\\closed", 0);
    ASSERT_EQ(pointer->GetStr(0), "simulations\\closed");
    // Called directly and not through a run, so the status is worked out from the pointer just
    // stored.
    FnCellStatus(nullptr, cell);
    EXPECT_EQ(Text(cell, "CELL_STATUS"), "CELL_STATUS_MISSING_SIM");
    EXPECT_EQ(catalog.core.FileSys().FindOpenFile("simulations\\closed"), nullptr) << "never opened";
}

// Goes from the set a ready pair gets, through the days copied from it, to the cell's index when
// the set's list of instance files changes.
TEST_F(CellSetup, AReadyCellTakesItsPlaceInTheManagementSet) {
    ASSERT_NE(catalog.Management("a", 100, 2), nullptr);
    CFileObj* simulation = ReadyPair("simulations\\s", "a");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = Cell(simulation, 0);
    CSubObj* outlet = Cell(simulation, 1);
    CSubObj* set = SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR")->GetObj(0);
    ASSERT_NE(set, nullptr) << Text(simulation, "SIM_MAN_SET_PTR");
    const std::string setName = CSubObj::GetFilename(set);
    for (CSubObj* cell : {top, outlet}) EXPECT_EQ(Text(cell, "CELL_STATUS"), "CELL_STATUS_READY");
    EXPECT_EQ(Text(top, "CELL_MAN_SET_PTR"), setName);
    EXPECT_EQ(Number(top, "CELL_MAN_SET_INDEX"), 0);
    EXPECT_EQ(Text(outlet, "CELL_MAN_SET_PTR"), setName) << "an external cell names the set";
    // The outlet belongs to the set but has no management of its own in it, so it holds the no
    // value; 0 would point at the first instance.
    EXPECT_EQ(Number(outlet, "CELL_MAN_SET_INDEX"), kNoValueFloat);
    CAttr* setDays = SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM");
    CAttr* cellDays = SimNetworkCore::Param(top, "CELL_DAY_IN_SIM");
    ASSERT_EQ(cellDays->GetCount(), setDays->GetCount());
    // Two years of 365 days. The first and the last day, at 0 and 729, are then compared with the
    // set's own.
    ASSERT_EQ(cellDays->GetCount(), 730);
    EXPECT_EQ(cellDays->GetIntAt(0, 0), setDays->GetIntAt(0, 0));
    EXPECT_EQ(cellDays->GetIntAt(729, 0), setDays->GetIntAt(729, 0));
    EXPECT_EQ(Number(top, "CELL_SIM_DAY_INDEX_START_MAN"), Number(set, "MAN_SET_SIM_DAY_INDEX_START_MAN"));

    // The instance file as the third entry of the set's list, then a list without it.
    const std::string file = Text(top, "CELL_MAN_INSTANCE_FILE_PTR");
    ASSERT_FALSE(file.empty());
    CAttr* listed = SimNetworkCore::Param(set, "MAN_SET_MAN_INSTANCE_PTR");
    listed->SetDimSize(3);
    const std::string others[] = {"management-instances\\x", "management-instances\\y"};
    // The two other instance files are made in the catalog before the list names them, so the
    // entries point at files that exist.
    for (const std::string& other : others) catalog.File(other);
    SimNetworkCore::Store(set, "MAN_SET_MAN_INSTANCE_PTR", others[0], 0);
    SimNetworkCore::Store(set, "MAN_SET_MAN_INSTANCE_PTR", others[1], 1);
    SimNetworkCore::Store(set, "MAN_SET_MAN_INSTANCE_PTR", file, 2);
    catalog.Run();
    // The list is now x, y and the cell's own file, so the index counted from 0 is 2.
    EXPECT_EQ(Number(top, "CELL_MAN_SET_INDEX"), 2);
    // The cell's file is replaced and the list reads x, y, x. The index then falls back to 0, so a
    // 0 alone doesn't prove that the first entry is the cell's file.
    SimNetworkCore::Store(set, "MAN_SET_MAN_INSTANCE_PTR", others[0], 2);
    catalog.Run();
    EXPECT_EQ(Number(top, "CELL_MAN_SET_INDEX"), 0) << "a file the set does not list";
    EXPECT_EQ(Text(top, "CELL_MAN_SET_PTR"), setName);
}

// Only the cell is declared done, not its simulation, which is enough to keep it from being ready.
TEST_F(CellSetup, ANotReadyCellHoldsNoDays) {
    SimNetworkCore::Shown().clear();
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = Cell(simulation, 0);
    // Days left from an earlier run.
    CAttr* days = SimNetworkCore::Param(cell, "CELL_DAY_IN_SIM");
    days->SetDimSize(3);
    // 100, 101 and 102 differ from each other and from the no value, so a day that is not cleared
    // can be told by its number.
    for (int i = 0; i < 3; ++i) days->SetFloat(100 + i, i, 0, kVariantInterval, nullptr);
    ASSERT_TRUE(Edit(cell, "CELL_ENTRIES_DONE", "Yes"));
    catalog.Run();
    ASSERT_EQ(days->GetCount(), 3) << "sizes kept";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(days->GetIntAt(i, 0), kNoValueInt) << i << ": never a first day of 0";
        EXPECT_EQ(days->GetText(i, kVariantInterval, ""), "NaN") << i;
    }
    // Several functions may ask whether the cell is ready during the run, but the user must be
    // told only once.
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY"), 1) << "once, whatever asked";
    EXPECT_EQ(Text(cell, "CELL_MAN_SET_PTR"), "");
    EXPECT_EQ(Number(cell, "CELL_MAN_SET_INDEX"), kNoValueFloat);
}

// The same steps are taken with two controls that differ in being stored or not, and only the
// stored one may change the cell's type.
TEST_F(CellSetup, AStoredControlGivesTheCellItsGeneralType) {
    CFileObj* stored = catalog.File("sim-controls\\stored");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(GeneralTypeUnder(stored, "simulations\\s"), "SIM_GENERAL_TYPE_ONE_DAY");

    // The same settings on a control that is open and was never stored leave the cell's type.
    CFileSys& files = catalog.core.FileSys();
    // Starts from the entry model, which is then given another name, to get a control that is open
    // under its own name without a stored file behind it.
    CFileObj* model = files.FileOpen("sim-controls\\#ENTRY_MODEL", FO_REUSE, nullptr);
    ASSERT_NE(model, nullptr);
    files.ReplaceReferences("sim-controls\\open", model->GetFullName(), 0x11);
    CFileObj* open = files.FindOpenFile("sim-controls\\open");
    ASSERT_NE(open, nullptr);
    // The edit of the control was accepted and the cell points at it, as the helper checks, yet
    // the cell keeps the normal type.
    EXPECT_EQ(GeneralTypeUnder(open, "simulations\\t"), "SIM_GENERAL_TYPE_NORMAL");
}

// One pass through the life of a simulation: declared done, saved and read back under another
// name, then edited, with the cell leaving the management set.
TEST_F(CellSetup, TwoCellsDeclaredDoneThenEditedThroughTheEditRoad) {
    ASSERT_NE(catalog.Management("a", 100, 2), nullptr);
    CFileObj* simulation = ReadyPair("simulations\\s", "a");
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = Cell(simulation, 0);
    CSubObj* set = SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR")->GetObj(0);
    ASSERT_NE(set, nullptr);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Text(Cell(simulation, i), "CELL_STATUS"), "CELL_STATUS_READY") << i;
    EXPECT_EQ(Text(top, "CELL_MAN_SET_PTR"), CSubObj::GetFilename(set));
    EXPECT_EQ(Number(top, "CELL_MAN_SET_INDEX"), 0);
    EXPECT_EQ(SimNetworkCore::Param(top, "CELL_DAY_IN_SIM")->GetCount(), SimNetworkCore::Param(set, "MAN_SET_DAY_IN_SIM")->GetCount());

    // Saved and reopened, the cells are still ready and in the set.
    std::string xml;
    simulation->GetXMLString(xml);
    CFileObj* reopened = catalog.File("simulations\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    reopened->RunObjFn();
    catalog.Run();
    // The pointer must follow the new name; the text was saved from simulations\s, and a cell
    // still pointing there would take its status from the wrong simulation.
    EXPECT_EQ(Text(Cell(reopened, 0), "CELL_SIM_PTR"), "simulations\\again");
    EXPECT_EQ(Text(Cell(reopened, 0), "CELL_ENTRIES_DONE"), "Yes");

    SimNetworkCore::Shown().clear();
    // This edits the first simulation again, not the reopened one. The loss of the mark must reach
    // the status and, through it, the cell's place in the set.
    ASSERT_TRUE(Edit(top, "CELL_INITIAL_STEEP", "12"));
    catalog.Run();
    EXPECT_EQ(Text(top, "CELL_ENTRIES_DONE"), "No");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_CELL_ENTRIES_DONE"), 1);
    EXPECT_NE(Text(top, "CELL_STATUS"), "CELL_STATUS_READY");
    // A cell that is no longer ready gives up both the set and its index, instead of keeping the
    // values from when it was ready.
    EXPECT_EQ(Text(top, "CELL_MAN_SET_PTR"), "");
    EXPECT_EQ(Number(top, "CELL_MAN_SET_INDEX"), kNoValueFloat);
}

}  // namespace
