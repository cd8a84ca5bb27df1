// Cell links and path states on networks laid out in test code on the built-in catalogs, worked
// out as the cell builder does (links, values, uphill states top first, downhill states from the
// last cell up), in quiet and in record mode; and the lookup of a cell by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

/// One cell of a network: its type and the cells it drains into (positions counted from 0),
/// with the portion of each in percent; -1 names a cell that does not exist.
struct CellSpec {
    // Stored as it stands in CELL_TYPE, so a case can also pass a value such as CELL_TYPE_NOT_SET
    // to get a cell without a type.
    const char* type;
    // An empty list still gives the cell one downhill row, holding a blank name. That differs from
    // -1, which stores a name no cell of the network has.
    std::vector<int> downhill;
    // May be shorter than the downhill list: an entry without a portion of its own counts as 100
    // percent.
    std::vector<double> portions = {};
};
/// What one cell ends with.
struct CellWant {
    // The three states are compared as the texts stored on the cell: the check of its values, then
    // the path above it, then the path below it.
    const char* vals;
    const char* uphill;
    const char* downhill;
    // Only the part after the dash counts, as the test puts the number of the running network
    // before it. A cell with nothing above it is expected to hold one blank name, written {""},
    // not an empty list.
    std::vector<std::string> uphillNames;
};
// The two lists run in parallel: want[i] belongs to cells[i]. The test indexes want by the
// position of the cell without a check, so a new case needs one entry in want for every cell.
struct NetworkCase {
    const char* what;
    std::vector<CellSpec> cells;
    std::vector<CellWant> want;
};

const char* const kOk = "CELL_PATH_STATE_OK";
const char* const kTop = "CELL_TYPE_HILLSLOPE_TOP";
const char* const kGeneral = "CELL_TYPE_HILLSLOPE_GENERAL";
const char* const kChannel = "CELL_TYPE_CHANNEL";
const char* const kExternal = "CELL_TYPE_EXTERNAL";

// Gives each test a fresh catalog and the two steps it needs: Network() stores the cells with
// their downhill side only, and WorkOut() then derives the uphill lists and the states from it.
struct CellPaths : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }

    /// The network as a stored simulation "simulations\n<k>": cells named n<k>-1, ... with their
    /// types and downhill names and portions.
    CSubObj* Network(const std::vector<CellSpec>& cells) {
        // The counter is raised before it is used, so the first network of a test is number 1 and
        // its cells are n1-1, n1-2 and so on.
        const std::string name = "simulations\\n" + std::to_string(++networks);
        CFileObj* simulation = catalog.File(name);
        const int count = static_cast<int>(cells.size());
        // The simulation gets its number of cells first; the names and the cells fetched below are
        // for positions 0 to count - 1 of that list.
        SimNetworkCore::Param(simulation, "SIM_CELL_INDEX")->SetDimSize(count);
        SimCellNamesSet(simulation, SimNetworkCore::Param(simulation, "SIM_CELL_NAME"), count);
        // The names are read back from the simulation instead of being put together here, so the
        // downhill names written below match the listed ones exactly, as the lookup by name needs.
        const std::vector<std::string> names = SimNetworkCore::Texts(simulation, "SIM_CELL_NAME");
        for (int i = 0; i < count; ++i) {
            CSubObj* cell = SimNetworkCore::Cell(simulation, i);
            Put(cell, "CELL_NAME", names[i]);
            Put(cell, "CELL_SIM_PTR", name);
            Put(cell, "CELL_TYPE", cells[i].type);
            const std::vector<int>& downhill = cells[i].downhill;
            // At least one row is kept even for a cell that drains nowhere, so that the blank name
            // written at the end of the loop has a place to go.
            SimNetworkCore::Param(cell, "CELL_DOWNHILL_CELL_INDEX")->SetDimSize(downhill.empty() ? 1 : static_cast<int>(downhill.size()));
            for (size_t d = 0; d < downhill.size(); ++d) {
                const int at = static_cast<int>(d);
                // "nowhere" is in no simulation's list of names, so the link is filled in but
                // leads to no cell.
                Put(cell, "CELL_DOWNHILL_CELL_NAME", downhill[d] < 0 ? "nowhere" : names[downhill[d]], at);
                // With {1, 1} and {30, 70} the two rows get 30 and 70; with {1} and no portions
                // the single row gets 100.
                const double portion = d < cells[i].portions.size() ? cells[i].portions[d] : 100.0;
                SimNetworkCore::Param(cell, "CELL_DOWNHILL_CELL_PORTION")->SetFloat(portion, at, 0, kVariantInterval, "U_PERCENT");
            }
            if (downhill.empty()) Put(cell, "CELL_DOWNHILL_CELL_NAME", "");
        }
        return simulation;
    }
    // Writes the text straight into the attribute at the given row, without a unit and without the
    // checks an edit by the user would pass.
    static void Put(CSubObj* cell, const char* name, const std::string& text, int index = 0) {
        SimNetworkCore::Param(cell, name)->SetStr(text.c_str(), index, 0, kVariantInterval, nullptr);
    }
    /// The builder's order: links and values of every cell, uphill states top first, downhill
    /// states from the last cell up.
    static void WorkOut(CSubObj* simulation, int count, bool record) {
        // The state passes below rest on the links and on CELL_VALS_SET, so this pass has to be
        // finished for the whole network before the first state is worked out.
        for (int i = 0; i < count; ++i) {
            CSubObj* cell = SimNetworkCore::Cell(simulation, i);
            CellUphillLinksSet(SimNetworkCore::Param(cell, "CELL_UPHILL_CELL_INDEX"), cell,
                               SimNetworkCore::Param(cell, "CELL_UPHILL_CELL_NAME"),
                               SimNetworkCore::Param(cell, "CELL_UPHILL_CELL_PORTION"), record);
            Put(cell, "CELL_VALS_SET", CellValsSetState(record, cell));
        }
        // Going from the first cell down lets a cell see the state just stored for the cell above
        // it. In the network of two general cells, cell 1 gets TOP_BAD_TYPE, so cell 2 and then
        // cell 3 get UPHL_CELL_WRONG_STATE.
        for (int i = 0; i < count; ++i) {
            CSubObj* cell = SimNetworkCore::Cell(simulation, i);
            Put(cell, "CELL_PATH_UPHILL_STATE", CellUphillPathState(cell, record));
        }
        // The opposite direction, for the same reason: a cell's downhill state depends on the one
        // stored for the cell it drains into, so that one has to be there first.
        for (int i = count - 1; i >= 0; --i) {
            CSubObj* cell = SimNetworkCore::Cell(simulation, i);
            Put(cell, "CELL_PATH_DOWNHILL_STATE", CellDownhillPathState(cell, record));
        }
    }

    SimNetworkCore catalog;
    // Number of the last network made; it is part of the simulation's name and of its cells'
    // names, so two networks with one number would share a simulation.
    int networks = 0;
};

// Runs the whole table twice, quiet and in record mode, and expects the same states and uphill
// names from both.
TEST_F(CellPaths, StatesOfNetworks) {
    // Faults travel along the path. Where a channel drains into a hillslope, cell 3 gets BAD_TYPE
    // uphill and cell 4 below it UPHL_CELL_WRONG_STATE; the other way, cell 2 gets
    // BAD_DNHL_CELL_TYPE and cell 1 above it DNHL_CELL_WRONG_STATE. The two directions are judged
    // apart: an external cell with two uphill cells has a wrong uphill state, yet the cells above
    // it stay OK downhill.
    const NetworkCase cases[] = {
        {"the chain top, general, channel, external",
         {{kTop, {1}}, {kGeneral, {2}}, {kChannel, {3}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, kOk, {""}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n1-1"}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n1-2"}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n1-3"}}}},
        {"a general cell without inflow",
         {{kGeneral, {1}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", "CELL_PATH_STATE_TOP_BAD_TYPE", kOk, {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n2-1"}}}},
        {"a top cell with one uphill cell",
         {{kTop, {1}}, {kTop, {2}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_BAD_DNHL_CELL_TYPE", {""}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n3-1"}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n3-2"}}}},
        {"a top cell with two uphill cells",
         {{kTop, {1}}, {kTop, {3}}, {kTop, {1}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_BAD_DNHL_CELL_TYPE", {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_TOP_W_UPHL", kOk, {"n4-1", "n4-3"}},
          {"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_BAD_DNHL_CELL_TYPE", {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n4-2"}}}},
        {"an external cell below a sound channel",
         {{kTop, {1}}, {kChannel, {2}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, kOk, {""}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n5-1"}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n5-2"}}}},
        {"an external cell that drains somewhere",
         {{kTop, {1}}, {kExternal, {-1}}},
         {{"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_DNHL_CELL_WRONG_STATE", {""}},
          {"CELL_VALS_DOWNHILL_NOT_SET", kOk, "CELL_PATH_STATE_VALS_NOT_SET", {"n6-1"}}}},
        {"a channel into a hillslope",
         {{kTop, {1}}, {kChannel, {2}}, {kGeneral, {3}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_DNHL_CELL_WRONG_STATE", {""}},
          {"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_BAD_DNHL_CELL_TYPE", {"n7-1"}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_BAD_TYPE", kOk, {"n7-2"}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n7-3"}}}},
        {"a cell listed twice below another",
         {{kTop, {1, 1}, {30, 70}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, kOk, {""}},
          {"CELL_VALS_SET_OK", kOk, kOk, {"n8-1"}}}},
        {"a wrong state passed one step down",
         {{kGeneral, {1}}, {kGeneral, {2}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", "CELL_PATH_STATE_TOP_BAD_TYPE", "CELL_PATH_STATE_DNHL_CELL_WRONG_STATE", {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n9-1"}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n9-2"}}}},
        {"a cell whose type is not set, and a top cell draining nowhere",
         {{"CELL_TYPE_NOT_SET", {1}}, {kExternal, {}}, {kTop, {}}},
         {{"CELL_VALS_TYPE_NOT_SET", "CELL_PATH_STATE_VALS_NOT_SET", "CELL_PATH_STATE_VALS_NOT_SET", {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_UPHL_CELL_WRONG_STATE", kOk, {"n10-1"}},
          {"CELL_VALS_DOWNHILL_NOT_SET", kOk, "CELL_PATH_STATE_VALS_NOT_SET", {""}}}},
        {"an external cell uphill of another",
         {{kTop, {1}}, {kExternal, {2}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, "CELL_PATH_STATE_DNHL_CELL_WRONG_STATE", {""}},
          {"CELL_VALS_DOWNHILL_NOT_SET", kOk, "CELL_PATH_STATE_VALS_NOT_SET", {"n11-1"}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_BAD_UPHL_TYPE", kOk, {"n11-2"}}}},
        {"an external cell with two uphill cells",
         {{kTop, {2}}, {kTop, {2}}, {kExternal, {}}},
         {{"CELL_VALS_SET_OK", kOk, kOk, {""}},
          {"CELL_VALS_SET_OK", kOk, kOk, {""}},
          {"CELL_VALS_SET_OK", "CELL_PATH_STATE_EXTERNAL_MULT_UPHILL", kOk, {"n12-1", "n12-2"}}}},
    };
    for (bool record : {false, true}) {
        // Both rounds share one catalog. Starting the second at 100 gives it the networks 101 to
        // 112, so it doesn't meet the cells and states the quiet round left in 1 to 12.
        networks = record ? 100 : 0;
        for (const NetworkCase& c : cases) {
            CSubObj* simulation = Network(c.cells);
            const int count = static_cast<int>(c.cells.size());
            WorkOut(simulation, count, record);
            const std::string prefix = "n" + std::to_string(networks) + "-";
            for (int i = 0; i < count; ++i) {
                CSubObj* cell = SimNetworkCore::Cell(simulation, i);
                const CellWant& want = c.want[i];
                std::vector<std::string> names;
                // The table is written with the numbers of the quiet round. In the record round
                // "n5-1" becomes "n105-1": the text after the dash is kept and the current prefix
                // put before it. A blank name stays blank.
                for (const std::string& n : want.uphillNames)
                    names.push_back(n.empty() ? n : prefix + n.substr(n.find('-') + 1));
                SCOPED_TRACE(std::string(c.what) + ", cell " + std::to_string(i + 1) + (record ? ", record" : ", quiet"));
                EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_VALS_SET"), want.vals);
                EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_PATH_UPHILL_STATE"), want.uphill);
                EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_PATH_DOWNHILL_STATE"), want.downhill);
                // The whole list is compared, so an extra or repeated name fails too: a cell that
                // lists the same downhill cell twice may appear only once here.
                EXPECT_EQ(SimNetworkCore::Texts(cell, "CELL_UPHILL_CELL_NAME"), names);
            }
        }
    }
}

// Looks at the numbers beside the uphill names: the position of the upper cell and the portion it
// sends down, for no uphill cell, for one, and for one that is linked twice.
TEST_F(CellPaths, UphillListsHoldPositionsAndPortions) {
    CSubObj* chain = Network({{kTop, {1}}, {kGeneral, {2}}, {kExternal, {}}});
    WorkOut(chain, 3, false);
    CSubObj* top = SimNetworkCore::Cell(chain, 0);
    CSubObj* general = SimNetworkCore::Cell(chain, 1);
    // Without an uphill cell, the first index and the first portion hold the no value, so neither
    // can be taken for a real position or for a portion of 0.
    EXPECT_EQ(SimNetworkCore::Param(top, "CELL_UPHILL_CELL_INDEX")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);
    EXPECT_EQ(SimNetworkCore::Param(top, "CELL_UPHILL_CELL_PORTION")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);
    // Positions stored on the cells count from 1: the top cell is at 0 in the test's list and is
    // held as 1 here.
    EXPECT_EQ(SimNetworkCore::Ints(general, "CELL_UPHILL_CELL_INDEX"), std::vector<int>{1});
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(general, "CELL_UPHILL_CELL_PORTION")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 100);

    CSubObj* twice = Network({{kTop, {1, 1}, {30, 70}}, {kExternal, {}}});
    WorkOut(twice, 2, true);
    CSubObj* outlet = SimNetworkCore::Cell(twice, 1);
    // Two links from the same upper cell give one uphill entry. Its portion is the 30 of the first
    // link, neither the 70 of the second nor their sum of 100.
    EXPECT_EQ(SimNetworkCore::Ints(outlet, "CELL_UPHILL_CELL_INDEX"), std::vector<int>{1});
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(outlet, "CELL_UPHILL_CELL_PORTION")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 30)
        << "the portion of the first match";
}

// Covers the lookup that the links depend on: duplicate names, a name that differs only in case,
// and a blank name.
TEST_F(CellPaths, ACellIsFoundByItsExactNameAndAnEmptyNameReadsNothing) {
    CFileObj* simulation = catalog.File("simulations\\find");
    SimNetworkCore::Param(simulation, "SIM_CELL_INDEX")->SetDimSize(3);
    // "top" stands at positions 0 and 2 on purpose, so the test can tell whether the search stops
    // at the first match.
    const char* listed[] = {"top", "Bottom", "top"};
    for (int i = 0; i < 3; ++i) Put(simulation, "SIM_CELL_NAME", listed[i], i);
    for (bool record : {true, false}) {
        EXPECT_EQ(SimFindCellByName(simulation, "top", record), SimNetworkCore::Cell(simulation, 0)) << "the first";
        EXPECT_EQ(SimFindCellByName(simulation, "bottom", record), nullptr) << "another case";
    }
    CFileObj* untouched = catalog.File("simulations\\untouched");
    // Taken before the lookup and compared afterwards: an unchanged count shows that a blank name
    // ends the search before anything is added to the simulation.
    const int before = untouched->Attrs().GetCount();
    EXPECT_EQ(SimFindCellByName(untouched, "", true), nullptr);
    EXPECT_EQ(untouched->Attrs().GetCount(), before) << "no list read";
}

}  // namespace
