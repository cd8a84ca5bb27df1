// A simulation of two cells made through the edit road on the built-in catalogs: the engine names
// the cells, links them, checks their paths and mirrors them on the simulation, which then takes
// its entries as done; a downhill link removed breaks the path; a save and reopen keeps it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

struct SimNetwork : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    SimNetworkCore catalog;
};

TEST_F(SimNetwork, TwoCellsThroughTheEditRoad) {
    CFileObj* simulation = catalog.TwoCells("simulations\\field 7");
    ASSERT_NE(simulation, nullptr);
    EXPECT_EQ(SimNetworkCore::Ints(simulation, "SIM_CELL_INDEX"), (std::vector<int>{1, 2}));
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_NAME"), (std::vector<std::string>{"field 7-1", "field 7-2"}));
    CSubObj* top = SimNetworkCore::Cell(simulation, 0);
    CSubObj* outlet = SimNetworkCore::Cell(simulation, 1);
    ASSERT_TRUE(top && outlet);
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_SIM_PTR"), "simulations\\field 7");

    EXPECT_EQ(SimNetworkCore::Texts(outlet, "CELL_UPHILL_CELL_NAME"), std::vector<std::string>{"field 7-1"});
    EXPECT_EQ(SimNetworkCore::Ints(outlet, "CELL_UPHILL_CELL_INDEX"), std::vector<int>{1});
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(outlet, "CELL_UPHILL_CELL_PORTION")->GetFloat(0, 0, kVariantInterval, "U_PERCENT"), 100);
    for (CSubObj* cell : {top, outlet}) {
        EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_VALS_SET"), "CELL_VALS_SET_OK");
        EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_PATH_UPHILL_STATE"), "CELL_PATH_STATE_OK");
        EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_PATH_DOWNHILL_STATE"), "CELL_PATH_STATE_OK");
        EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_UPHILL_PATH_OK"), "Yes");
        EXPECT_EQ(SimNetworkCore::Text(cell, "CELL_DOWNHILL_PATH_OK"), "Yes");
    }
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_PATH_UPHILL_STATE"),
              (std::vector<std::string>{"CELL_PATH_STATE_OK", "CELL_PATH_STATE_OK"}));
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_TYPE"),
              (std::vector<std::string>{"CELL_TYPE_HILLSLOPE_TOP", "CELL_TYPE_EXTERNAL"}));
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_UPHILL_CELL_LIST"), (std::vector<std::string>{"", "1"}));
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_DOWNHILL_CELL_LIST"), (std::vector<std::string>{"2", ""}));
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_PATHS_OK"), "Yes");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_VALS_SET"), "Yes");

    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", "Yes"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_ENTRIES_DONE"), "Yes");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_ENTRIES_INTERNALLY_ERROR"), 0) << "its own change resets nothing";

    // A later input change turns the switch off, with the message; not while the system itself
    // marked the entries done. The cells' marks, which the cells' new length would take back,
    // are the system's here.
    for (CSubObj* cell : {top, outlet}) SimNetworkCore::Store(cell, "CELL_ENTRIES_DONE_INTERNALLY", "Yes");
    catalog.Run();
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_LENGTH", "100"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_ENTRIES_DONE"), "No");
    // The title of the changed input, the length or the cells' marks that follow it (the engine's
    // order decides which reaches the switch first), and of the switch.
    ASSERT_EQ(SimNetworkCore::CountShown("MB_SIM_ENTRIES_INTERNALLY_ERROR("), 1);
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_ENTRIES_INTERNALLY_ERROR(SIM_CELL_INITIAL_LENGTH, U_FOOT,SIM_ENTRIES_DONE)") +
                  SimNetworkCore::CountShown("MB_SIM_ENTRIES_INTERNALLY_ERROR(CELL_ENTRIES_DONE,SIM_ENTRIES_DONE)"),
              1);
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(top, "CELL_INITIAL_LENGTH")->GetFloat(0, 0, kVariantInterval, "U_FOOT"), 100);
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_ENTRIES_DONE"), "Yes");
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_ENTRIES_DONE", "YES"));
    SimNetworkCore::Store(simulation, "SIM_ENTRIES_DONE_INTERNALLY", "Yes");
    catalog.Run();
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_LENGTH", "120"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_ENTRIES_DONE"), "Yes");
    EXPECT_EQ(SimNetworkCore::CountShown("MB_SIM_ENTRIES_INTERNALLY_ERROR"), 1);

    // Stored and opened again under another name: the cells keep their entries and are named
    // after the new simulation.
    std::string xml;
    ASSERT_TRUE(simulation->GetXMLString(xml));
    CFileObj* again = catalog.File("simulations\\again", xml.c_str());
    ASSERT_NE(again, nullptr);
    again->RunObjFn();
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Texts(again, "SIM_CELL_NAME"), (std::vector<std::string>{"again-1", "again-2"}));
    EXPECT_EQ(SimNetworkCore::Text(SimNetworkCore::Cell(again, 1), "CELL_TYPE"), "CELL_TYPE_EXTERNAL");
    EXPECT_EQ(SimNetworkCore::Text(SimNetworkCore::Cell(again, 0), "CELL_SIM_PTR"), "simulations\\again");
    EXPECT_EQ(SimNetworkCore::Text(again, "SIM_ENTRIES_DONE"), "Yes");

    // The top cell drains nowhere now: index 0 names no cell, so its downhill entry is empty
    // and its values are incomplete.
    ASSERT_TRUE(SimNetworkCore::Edit(top, "CELL_DOWNHILL_CELL_INDEX", "0"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_DOWNHILL_CELL_NAME"), "");
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_VALS_SET"), "CELL_VALS_DOWNHILL_NOT_SET");
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_PATH_DOWNHILL_STATE"), "CELL_PATH_STATE_VALS_NOT_SET");
    EXPECT_EQ(SimNetworkCore::Texts(outlet, "CELL_UPHILL_CELL_NAME"), std::vector<std::string>{""});
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_PATHS_OK"), "No");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_VALS_SET"), "No");
    EXPECT_EQ(SimNetworkCore::Texts(simulation, "SIM_CELL_DOWNHILL_CELL_LIST"), (std::vector<std::string>{"", ""}));
    // The same as a simulation entered so from the start.
    CFileObj* fresh = catalog.TwoCells("simulations\\fresh", 0);
    for (const char* name : {"SIM_CELL_PATH_UPHILL_STATE", "SIM_CELL_PATH_DOWNHILL_STATE", "SIM_CELL_TYPE",
                             "SIM_CELL_UPHILL_CELL_LIST", "SIM_CELL_DOWNHILL_CELL_LIST", "SIM_CELL_ENTRIES_DONE",
                             "SIM_CELL_PATHS_OK", "SIM_CELL_VALS_SET"})
        EXPECT_EQ(SimNetworkCore::Texts(simulation, name), SimNetworkCore::Texts(fresh, name)) << name;
    for (int i = 0; i < 2; ++i)
        for (const char* name : {"CELL_VALS_SET", "CELL_PATH_UPHILL_STATE", "CELL_PATH_DOWNHILL_STATE", "CELL_UPHILL_PATH_OK",
                                 "CELL_DOWNHILL_PATH_OK", "CELL_UPHILL_CELL_INDEX", "CELL_UPHILL_CELL_PORTION"})
            EXPECT_EQ(SimNetworkCore::Texts(SimNetworkCore::Cell(simulation, i), name),
                      SimNetworkCore::Texts(SimNetworkCore::Cell(fresh, i), name))
                << name << " of cell " << i + 1;
    // A downhill name that finds no cell is a broken pointer.
    SimNetworkCore::NameCell(simulation, 0, "field 7-9");
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_PATH_DOWNHILL_STATE"), "CELL_PATH_STATE_BAD_DNHL_CELL_PTR");
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_PATHS_OK"), "No");
}

}  // namespace
