// The simulation object on the built-in catalogs: cell names, the cell count and index, the
// internal model object left alone by the object function, the mirrors of the cells, the soil
// loss mirror while the simulation is not ready, and the entries switch's validation.
#include "science/simulation/sim_obj.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

struct SimObj : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    /// Runs the function of a parameter of the object as the engine would.
    static int RunFnOf(CSubObj* object, const char* name) {
        CAttr* attr = SimNetworkCore::Param(object, name);
        // -2 marks a parameter that has no function, which keeps it apart from the 0 and 1 that
        // the tests expect of a calculation.
        return attr->GetFn() ? attr->GetFn()->Calc(nullptr, 0) : -2;
    }
    /// A parameter whose stored values the test holds: its function no longer replaces them.
    static void Hold(CSubObj* object, const char* name, const std::string& text) {
        CAttr* attr = SimNetworkCore::Param(object, name);
        // Only element 0 is written, and unlike SimNetworkCore::Store there is no call that queues
        // the readers, so a test runs the dependent function itself through RunFnOf.
        attr->SetCalcFn("");
        attr->SetStr(text.c_str(), 0, 0, kVariantInterval, nullptr);
    }
    SimNetworkCore catalog;
};

TEST_F(SimObj, CellNamesFollowTheSimulationsName) {
    struct Case {
        const char* simulation;
        std::vector<std::string> before, after;
    };
    const Case cases[] = {
        {"simulations\\field 7", {"", "", ""}, {"field 7-1", "field 7-2", "field 7-3"}},
        {"plain", {""}, {"plain-1"}},
        {"simulations\\field 7", {"field 7-2", "field 7-1"}, {"field 7-2", "field 7-3"}},
        {"simulations\\farm\\field 7", {"", ""}, {"farm\\field 7-1", "farm\\field 7-2"}},
        {"simulations\\plot 2.5", {""}, {"plot 2.5-1"}},
        {"simulations\\s", {"s-1", "s-1"}, {"s-1", "s-2"}},
    };
    for (const Case& c : cases) {
        CSubObj* simulation = catalog.Obj("SIMULATION_OBJ", c.simulation);
        const int count = static_cast<int>(c.before.size());
        // The names take their count from the index, so sizing the index makes room for them; the
        // assertion below confirms it before the elements are written.
        SimNetworkCore::Param(simulation, "SIM_CELL_INDEX")->SetDimSize(count);
        CAttr* names = SimNetworkCore::Param(simulation, "SIM_CELL_NAME");
        ASSERT_EQ(names->GetCount(), count);
        for (int i = 0; i < count; ++i) names->SetStr(c.before[i].c_str(), i, 0, kVariantInterval, nullptr);
        // The return value tells whether a name changed. Each case in the table changes at least
        // one, so 1 is expected here, and the repeated call below covers the 0.
        EXPECT_EQ(SimCellNamesSet(simulation, names, count), c.before == c.after ? 0 : 1) << c.simulation;
        EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_NAME"), c.after) << c.simulation;
        // Fresh names stay as they are when worked out again.
        if (c.before == std::vector<std::string>(count, ""))
            EXPECT_EQ(SimCellNamesSet(simulation, names, count), 0) << c.simulation;
    }
}

TEST_F(SimObj, TheCellCountSizesTheIndexAndTheSameCountStillTellsItsReaders) {
    CFileObj* one = catalog.Simulation("simulations\\one", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(SimNetworkCore::Ints(one, "SIM_CELL_INDEX"), std::vector<int>{1}) << "labelled from 1 at its default count";
    CFileObj* simulation = catalog.Simulation("simulations\\count", 4);
    ASSERT_NE(simulation, nullptr);
    EXPECT_EQ(SimNetworkCore::Ints(simulation, "SIM_CELL_INDEX"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_NAME").size(), 4u);
    EXPECT_EQ(SimNetworkCore::Param(simulation, "SIM_CELL_PTR")->GetCount(), 4);
    // The queue must be empty beforehand, or the check after the interlock could not attribute the
    // queued functions to that call.
    ASSERT_TRUE(catalog.QueuedFns().empty());
    // The count is still 4, so the index keeps its values. The call has to queue the readers even
    // though nothing was resized.
    InterlockSimCellNums(SimNetworkCore::Param(simulation, "SIM_NUM_CELLS"), simulation);
    EXPECT_EQ(SimNetworkCore::Ints(simulation, "SIM_CELL_INDEX"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(catalog.QueuedFns().empty()) << "the index's readers are queued all the same";
    catalog.Run();
    // A change of the index itself gives its count back to SIM_NUM_CELLS.
    CAttr* index = SimNetworkCore::Param(simulation, "SIM_CELL_INDEX");
    index->SetDimSize(2);
    // The same function works in both directions, and the attribute passed decides which side is
    // the source: here the index of 2 sets the count to 2.
    InterlockSimCellNums(index, simulation);
    EXPECT_EQ(SimNetworkCore::Ints(simulation, "SIM_NUM_CELLS"), std::vector<int>{2});
    // Growing again from 2 to 3 must supply the missing third name, count-3.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_NUM_CELLS", "3"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_NAME"),
              (std::vector<std::string>{"count-1", "count-2", "count-3"}));
}

// The check needs only the name, so this test runs without the fixture and starts no core.
TEST(SimObjNames, OnlyTheInternalModelObjectIsSkipped) {
    // A name is internal when it is model in either case, alone or directly in the simulations
    // folder, optionally followed by # and digits. A # without digits, a letter after them, a
    // longer word or a deeper folder makes it a user's simulation.
    const std::pair<const char*, bool> cases[] = {
        {"simulations\\model", true},       {"simulations\\MODEL#2", true},   {"simulations\\Model#17", true},
        {"model", true},                    {"simulations\\model farm", false}, {"simulations\\remodel test", false},
        {"simulations\\model slope", false}, {"simulations\\model#", false},   {"simulations\\model#2a", false},
        {"simulations\\farm\\model", false},
    };
    for (const auto& [name, skipped] : cases) EXPECT_EQ(IsInternalModelName(name), skipped) << name;
}

TEST_F(SimObj, TheObjectFunctionNamesEveryUsersSimulation) {
    for (const char* name : {"simulations\\remodel test", "simulations\\model farm"}) {
        CFileObj* simulation = catalog.Simulation(name, 2);
        ASSERT_NE(simulation, nullptr);
        // 12 is the length of the folder name and its backslash, so simulations\remodel test
        // leaves remodel test, and the second cell is expected to be remodel test-2.
        const std::string base = std::string(name).substr(12);
        EXPECT_EQ(SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 1), "CELL_SIM_PTR"), name);
        EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_NAME"), (std::vector<std::string>{base + "-1", base + "-2"}));
    }
    for (const char* name : {"simulations\\model", "simulations\\MODEL#2"}) {
        // Opened with File because Simulation would already run the object function; here it is
        // called directly so that its return value can be checked.
        CFileObj* model = catalog.File(name);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(FnSimObj(nullptr, model), 0);
        // FindOwnAttr only looks, whereas Param asks for creation and could produce the very
        // attribute whose absence is tested. A missing attribute therefore counts as untouched.
        CAttr* ptr = model->FindOwnAttr("SIM_CELL_PTR");
        EXPECT_TRUE(!ptr || !ptr->IsCustom()) << name << ": left untouched";
    }
}

TEST_F(SimObj, MirrorsOfTheCells) {
    CFileObj* simulation = catalog.Simulation("simulations\\mirror", 1);
    CSubObj* cell = SimNetworkCore::Cell(simulation, 0);
    ASSERT_NE(cell, nullptr);
    CAttr* uphill = SimNetworkCore::Param(cell, "CELL_UPHILL_CELL_INDEX");
    // The cell's own calculation would replace the uphill indexes, so it is cleared before the two
    // values are stored. The size is set first to make room for element 1.
    uphill->SetCalcFn("");
    uphill->SetDimSize(2);
    uphill->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    uphill->SetFloat(3, 1, 0, kVariantInterval, nullptr);
    CAttr* downhill = SimNetworkCore::Param(cell, "CELL_DOWNHILL_CELL_INDEX");
    downhill->SetDimSize(2);
    downhill->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    downhill->SetFloat(5, 1, 0, kVariantInterval, nullptr);
    Hold(cell, "CELL_STATUS", "CELL_STATUS_MISSING_SIM");
    // No engine run follows these two calls, so the downhill list checked below has to be filled
    // by then without its own function being called here.
    RunFnOf(simulation, "SIM_CELL_UPHILL_CELL_LIST");
    RunFnOf(simulation, "SIM_CELL_STATUS");
    // The two lists treat index 0 differently: the uphill list keeps it and joins 0 and 3 with
    // bars, while the downhill list drops it and shows 5 alone.
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_UPHILL_CELL_LIST"), "0 || 3");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_DOWNHILL_CELL_LIST"), "5");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_STATUS"), "CELL_STATUS_MISSING_SIM");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_ENTRIES_DONE"), "No");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_VALS_SET"), "No");

}

TEST_F(SimObj, TheSoilLossMirrorHasNoValueWhileTheSimulationIsNotReady) {
    CFileObj* simulation = catalog.Simulation("simulations\\loss", 2);
    CFileObj* set = catalog.File("management-sets\\loss set");
    ASSERT_TRUE(simulation && set);
    for (int i = 0; i < 2; ++i) {
        CSubObj* cell = SimNetworkCore::Cell(simulation, i);
        // The cells' annual rates held as given, their own calculation cleared.
        for (const char* rate : {"CELL_AVG_ANN_SOIL_LOSS_RATE", "CELL_AVG_ANN_SED_DEL_RATE"})
            SimNetworkCore::Param(cell, rate)->SetCalcFn("");
        // The values differ by cell, 2.5 and 5.0 for the loss and 300 and 600 for the delivery, so
        // a mirror that mixed up the cells would be noticed.
        SimNetworkCore::Param(cell, "CELL_AVG_ANN_SOIL_LOSS_RATE")->SetFloat(2.5 * (i + 1), 0, 0, kVariantInterval, "U_TON_P_AC_YR");
        SimNetworkCore::Param(cell, "CELL_AVG_ANN_SED_DEL_RATE")->SetFloat(300 * (i + 1), 0, 0, kVariantInterval, "U_POUND_P_YR");
    }
    // The management set and the three switches held at Yes are put in place so that the
    // simulation counts as ready, which is asserted before the mirror runs.
    SimNetworkCore::Param(simulation, "SIM_MAN_SET_PTR")->SetStr("management-sets\\loss set", 0, 0, kVariantInterval, nullptr);
    Hold(simulation, "SIM_CELL_VALS_SET", "Yes");
    Hold(simulation, "SIM_CELL_PATHS_OK", "Yes");
    Hold(simulation, "SIM_ENTRIES_DONE", "Yes");
    ASSERT_TRUE(SimObjReadyToCalc(simulation, 0, 0));
    // One function fills both mirrors: the loss of the second cell, 5.0, and the delivery of the
    // first, 300, are read after this single call.
    RunFnOf(simulation, "SIM_CELL_SOIL_LOSS");
    CAttr* loss = SimNetworkCore::Param(simulation, "SIM_CELL_SOIL_LOSS");
    CAttr* delivery = SimNetworkCore::Param(simulation, "SIM_CELL_SED_DEL");
    EXPECT_DOUBLE_EQ(loss->GetFloat(1, 0, kVariantInterval, "U_TON_P_AC_YR"), 5.0);
    EXPECT_DOUBLE_EQ(delivery->GetFloat(0, 0, kVariantInterval, "U_POUND_P_YR"), 300.0);

    // The closing bracket is left off because CountShown looks for a part of the text, so whatever
    // follows the simulation's name does not matter.
    const std::string notReady = "MB_SIM_OBJ_NOT_READY(simulations\\loss";
    // Hold has cleared the switch's function, so this No stays and takes the readiness away.
    SimNetworkCore::Param(simulation, "SIM_ENTRIES_DONE")->SetStr("No", 0, 0, kVariantInterval, nullptr);
    for (int run = 0; run < 2; ++run) {
        // The first run replaces real values with no value and reports a change, 1; the second
        // finds them already so and returns 0.
        EXPECT_EQ(RunFnOf(simulation, "SIM_CELL_SOIL_LOSS"), run == 0 ? 1 : 0);
        for (int i = 0; i < 2; ++i) {
            // The missing value is compared with plain equality, which works because it is an
            // ordinary marker number; a floating-point NaN would not equal itself. Only its text
            // reads NaN, as the last check shows.
            EXPECT_EQ(loss->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << i;
            EXPECT_EQ(delivery->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << i;
        }
        EXPECT_EQ(SimNetworkCore::CountShown(notReady), 1) << "once per program run, run " << run;
    }
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_SOIL_LOSS", 0), "NaN");
}

}  // namespace
