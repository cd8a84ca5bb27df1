// The simulation control of a slope computed by cells, through the engine on the built-in
// catalogs: its name and where it comes from, the settings it takes from the slope, the storm
// sequence, the water-balance choice, and a slope switched to cells through the edit road.
#include "science/simulation/sim_cntrl_slope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/sub_ptr_attr.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/database/sqlite_store.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CellBuildCore;
using testenv::CellBuildTest;

// Follows a slope computed by cells into the objects its build creates: the slope leads to its
// simulation, and the simulation's SIM_CNTRL_OBJ_PTR leads to the control. A test usually makes a
// slope, runs Build on it and then compares texts and numbers on the three objects, so the build
// has to come before the reads. SimCntrlSetFromSlope is also called directly, where 1 reports a
// changed setting and 0 none. Later tests go through an edit followed by Run, and the last one
// saves to a SQLite file that the client reads back.
CSubObj* ControlOf(CSubObj* simulation) {
    return CellBuildCore::Param(simulation, "SIM_CNTRL_OBJ_PTR")->GetObj(0);
}

TEST_F(CellBuildTest, EachSlopeGetsAControlOfItsSimulationsName) {
    CFileObj* plain = catalog.Slope("one", {{100, 6, "A"}});
    // Two slopes share the last part x in different folders. The control's name has to keep the
    // folder, or both slopes would end up with one control.
    CFileObj* ax = catalog.Slope("a\\x", {{100, 6, "A"}});
    CFileObj* bx = catalog.Slope("b\\x", {{100, 6, "A"}});
    ASSERT_TRUE(plain && ax && bx);
    for (CFileObj* slope : {plain, ax, bx}) catalog.Build(slope);
    struct Case {
        CFileObj* slope;
        const char* control;
    };
    for (const Case& c :
         {Case{plain, "sim-controls\\one"}, Case{ax, "sim-controls\\a\\x"}, Case{bx, "sim-controls\\b\\x"}}) {
        CSubObj* simulation = CellBuildCore::SlopeSimulation(c.slope);
        ASSERT_NE(simulation, nullptr) << c.control;
        EXPECT_EQ(CellBuildCore::Text(simulation, "SIM_CNTRL_OBJ_PTR"), c.control);
        CFileObj* control = catalog.Open(c.control);
        ASSERT_NE(control, nullptr) << c.control;
        // The pointer and the lookup by name must reach the same object, not two objects of equal
        // name.
        EXPECT_EQ(ControlOf(simulation), control) << c.control;
        // The build has already copied the settings, so repeating the copy finds nothing to change
        // and returns 0.
        EXPECT_EQ(SimCntrlSetFromSlope(c.slope, simulation), 0) << "a second run from the same settings";
    }
}

TEST_F(CellBuildTest, AnOpenControlOfTheNameIsReused) {
    // Made before the slope, so the build meets an existing control under the name it would use.
    CFileObj* control = catalog.File("sim-controls\\kept");
    ASSERT_NE(control, nullptr);
    CFileObj* slope = catalog.Slope("kept", {{100, 6, "A"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    EXPECT_EQ(ControlOf(CellBuildCore::SlopeSimulation(slope)), control);
    // Reuse does not skip the copy: the control still receives the soil of the slope's segment.
    EXPECT_EQ(CellBuildCore::Text(control, "SIM_CNTRL_INITIAL_SOIL_PTR"), "soils\\A");
}

TEST_F(CellBuildTest, TheControlAndSimulationTakeTheSlopesSettings) {
    // Two unlike segments show which one feeds the single-valued settings; the checks below expect
    // soil A, 100 feet and 6 percent, so it is the first.
    CFileObj* slope = catalog.Slope("set", {{100, 6, "A"}, {60, 12, "B"}});
    ASSERT_NE(slope, nullptr);
    CellBuildCore::Store(slope, "SLOPE_SEDIMENT_APPROACH", "SEDIMENT_APPROACH_BY_BIN");
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    ASSERT_NE(simulation, nullptr);
    CSubObj* control = ControlOf(simulation);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CellBuildCore::Text(slope, "SLOPE_SEDIMENT_APPROACH"), "SEDIMENT_APPROACH_BY_BIN");
    EXPECT_EQ(CellBuildCore::Text(slope, "SLOPE_SEDIMENT_APPROACH_CHOICE"),
              "SLOPE_SEDIMENT_APPROACH_CHOICE_BY_BIN");
    EXPECT_EQ(CellBuildCore::Text(control, "SIM_CNTRL_INITIAL_SOIL_PTR"), "soils\\A");
    EXPECT_EQ(CellBuildCore::Text(simulation, "SIM_CELL_INITIAL_SOIL_PTR"), "soils\\A");
    EXPECT_NEAR(CellBuildCore::Number(simulation, "SIM_CELL_INITIAL_LENGTH", "U_FOOT"), 100, 1e-9);
    EXPECT_NEAR(CellBuildCore::Number(simulation, "SIM_CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 6, 1e-9);
    EXPECT_EQ(CellBuildCore::Text(control, "SIM_CNTRL_CLIMATE_PTR"),
              CellBuildCore::Text(slope, "CLIMATE_PTR"));
    EXPECT_EQ(CellBuildCore::Text(simulation, "SIM_CLIMATE_PTR"), CellBuildCore::Text(slope, "CLIMATE_PTR"));

    // After the build the other settings already agree, so the result 1 has to come from the new
    // class count.
    CellBuildCore::Param(slope, "SLOPE_BIN_NUM_SED_CLASSES")->SetFloat(14.0, 0, 0, kVariantInterval, nullptr);
    EXPECT_EQ(SimCntrlSetFromSlope(slope, simulation), 1) << "a change of the size classes alone";
    EXPECT_EQ(CellBuildCore::Number(control, "SIM_CNTRL_NUM_SED_BINS", nullptr), 14);
}

TEST_F(CellBuildTest, AUserEnteredStormTakesTheSlopesData) {
    CFileObj* slope = catalog.Slope("storm", {{100, 6, "A"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    CSubObj* control = ControlOf(simulation);
    ASSERT_NE(control, nullptr);
    CSubObj* slopeStorm = CellBuildCore::Param(slope, "SINGLE_STORM_EROSIVITY_PTR")->GetObj(0);
    CSubObj* controlStorm = CellBuildCore::Param(control, "SIM_CNTRL_STORM_SEQUENCE_PTR")->GetObj(0);
    ASSERT_TRUE(slopeStorm && controlStorm);
    ASSERT_NE(catalog.File("rain-data\\storm of may"), nullptr);
    // The choice goes on the control's storm and the data on the slope's, so the data name found
    // on the control afterwards has come across in the copy.
    CellBuildCore::Param(controlStorm, "SINGLE_STORM_MODEL_CHOICE")
        ->SetStr("SINGLE_STORM_MODEL_CHOICE_USER_ENTERED", 0, 0, kVariantInterval, nullptr);
    CellBuildCore::Param(slopeStorm, "SINGLE_STORM_USER_DATA_PTR")
        ->SetStr("rain-data\\storm of may", 0, 0, kVariantInterval, nullptr);
    // The pointer is copied although the result is 0, so a caller cannot take 0 to mean that the
    // control was left untouched.
    EXPECT_EQ(SimCntrlSetFromSlope(slope, simulation), 0) << "the data pointer alone is no change";
    EXPECT_EQ(CellBuildCore::Text(controlStorm, "SINGLE_STORM_USER_DATA_PTR"), "rain-data\\storm of may");
}

TEST_F(CellBuildTest, TheWaterBalanceSwitchGivesTheControlsChoice) {
    CFileObj* slope = catalog.Slope("water", {{100, 6, "A"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* control = ControlOf(CellBuildCore::SlopeSimulation(slope));
    ASSERT_NE(control, nullptr);
    CSubObj* waterBalance = CellBuildCore::Param(slope, "SLOPE_WATER_BALANCE_OBJ_PTR")->GetObj(0);
    ASSERT_NE(waterBalance, nullptr);
    struct Case {
        const char* typed;
        const char* choice;
    };
    // Each value differs from the one before it, because the flag check expects a new build after
    // each edit.
    for (const Case& c : {Case{"Yes", "SLOPE_DO_WATER_BALANCE_YES"}, Case{"No", "SLOPE_DO_WATER_BALANCE_NO"},
                          Case{"Yes", "SLOPE_DO_WATER_BALANCE_YES"}}) {
        // The flag swaps between 0 and 1 when a build runs, so it has to be read before the edit:
        // 1 - flag is then the other state.
        const int flag = CellBuildCore::Flag(slope);
        ASSERT_TRUE(CellBuildCore::Edit(waterBalance, "USE_WATER_BALANCE_FOR_RUNOFF", c.typed));
        catalog.Run();
        EXPECT_EQ(CellBuildCore::Text(control, "SIM_CNTRL_DO_WATER_BALANCE"), c.choice) << c.typed;
        EXPECT_EQ(CellBuildCore::Flag(slope), 1 - flag) << "the switch runs the build again";
        EXPECT_EQ(SlopeWaterBalanceChoice(slope), c.choice);
    }
}

TEST(SlopeWaterBalanceChoice, WithoutTheObjectOrItsSwitchTheCoefficientDecides) {
    // SLOPE here has a water-balance object without USE_WATER_BALANCE_FOR_RUNOFF, and
    // PROFILE_OTHER lacks even the pointer to one. Both fall back to the coefficient choice, so
    // neither a missing switch nor a missing object is read as No.
    testenv::CatalogCore catalog(R"(
  <Obj Name="SLOPE">
    <SbR Name="SLOPE_WATER_BALANCE_OBJ_PTR" Default="WATER_BALANCE_OBJ"/>
    <Choices Attr="SLOPE_WATER_BALANCE_OBJ_PTR">"WATER_BALANCE_OBJ"</Choices>
  </Obj>
  <Obj Name="WATER_BALANCE_OBJ">
    <Int Name="OTHER" Min="0" Default="0" Max="1"/>
  </Obj>
  <Obj Name="PROFILE_OTHER">
    <Int Name="OTHER" Min="0" Default="0" Max="1"/>
  </Obj>)");
    ASSERT_TRUE(catalog.Started());
    EXPECT_EQ(SlopeWaterBalanceChoice(catalog.Obj("SLOPE")), "SLOPE_DO_WATER_BALANCE_COEFF") << "no switch";
    EXPECT_EQ(SlopeWaterBalanceChoice(catalog.Obj("PROFILE_OTHER")), "SLOPE_DO_WATER_BALANCE_COEFF")
        << "no object";
}

/// A piece-based slope of two segments whose first approach was never recorded: switched to
/// cells, it records the piece-based approach (not cells), so its cells are built from its
/// section, linked down the slope, and every one is ready.
TEST_F(CellBuildTest, ASlopeSwitchedToCellsThroughTheEditRoadIsBuiltAndReady) {
    CFileObj* slope = catalog.Slope("switched", {{100, 6, "A"}, {80, 9, "B"}}, "SLOPE_APPROACH_LINEAR_PIECE_BASED", "");
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    // Build on a piece-based slope makes no simulation, so the one found after the edit is due to
    // the switch.
    EXPECT_EQ(catalog.Open("simulations\\switched"), nullptr) << "not yet by cells";
    ASSERT_TRUE(CellBuildCore::Edit(slope, "SLOPE_APPROACH", "SLOPE_APPROACH_BY_CELL"));
    catalog.Run();
    CSubObj* simulation = catalog.Open("simulations\\switched");
    ASSERT_NE(simulation, nullptr);
    EXPECT_NE(catalog.Open("sim-controls\\switched"), nullptr);
    const std::vector<std::string> names = CellBuildCore::Texts(simulation, "SIM_CELL_NAME");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(CellBuildCore::Text(slope, "HILLSLOPE_SEG_CELL_NAMES"), names[0]);
    CSubObj* first = CellBuildCore::Cell(simulation, 0);
    CSubObj* combo = catalog.Open(CellBuildCore::Combo(first));
    ASSERT_NE(combo, nullptr) << CellBuildCore::Combo(first);
    EXPECT_TRUE(SimObjReadyToCalc(combo, 0, 0));
    EXPECT_EQ(CellBuildCore::Text(slope, "SLOPE_APPROACH_INITIAL"), "SLOPE_APPROACH_LINEAR_PIECE_BASED");
    EXPECT_EQ(CellBuildCore::Text(simulation, "SIM_CELL_PATHS_OK"), "Yes");
    for (size_t i = 0; i < names.size(); ++i) {
        CSubObj* cell = CellBuildCore::Cell(simulation, static_cast<int>(i));
        EXPECT_TRUE(SimObjReadyToCalc(cell, 0, 1)) << names[i];
        // Cells are linked by name in list order: cell i names cell i + 1. The last has no next
        // name to compare with, so the check leaves it out.
        if (i + 1 < names.size()) EXPECT_EQ(CellBuildCore::Text(cell, "CELL_DOWNHILL_CELL_NAME"), names[i + 1]) << names[i];
    }
    EXPECT_EQ(CellBuildCore::Flag(slope), 1) << "flipped once";

    // Its segments and cells still come from its pieces: a longer first piece reaches them.
    ASSERT_EQ(CellBuildCore::Param(slope, "TOPO_HORIZ")->DoCmdSetStr("150", 0, 0, kVariantInterval, "U_FOOT"), 1);
    catalog.Run();
    // The edited 150 feet plus the untouched 80 make 230; before the edit the pieces summed to
    // 180.
    EXPECT_NEAR(CellBuildCore::Number(slope, "SLOPE_HORIZ", "U_FOOT"), 230, 1e-6);
    // Totals are compared rather than entries, so the test does not depend on how many segments or
    // cells the length is divided into.
    double segments = 0, cells = 0;
    for (int s = 0; s < CellBuildCore::Param(slope, "SEG_HORIZ")->GetCount(); ++s)
        segments += CellBuildCore::Number(slope, "SEG_HORIZ", "U_FOOT", s);
    for (int i = 0; i < CellBuildCore::Param(simulation, "SIM_CELL_PTR")->GetCount(); ++i) {
        CSubObj* cell = CellBuildCore::Cell(simulation, i);
        // The sum takes cells with HILLSLOPE in their type, since the total is compared with the
        // slope's own length.
        if (CellBuildCore::Text(cell, "CELL_TYPE").find("HILLSLOPE") != std::string::npos)
            cells += CellBuildCore::Number(cell, "CELL_INITIAL_LENGTH", "U_FOOT");
    }
    EXPECT_NEAR(segments, 230, 1e-6) << "the segments follow the pieces";
    EXPECT_NEAR(cells, 230, 1e-6) << "the hillslope cells follow the segments";
}

}  // namespace

namespace {

TEST(SimCntrlExternal, TheSqliteClientListsTheSavedSimulationAndControl) {
    if (!testenv::HaveTool("sqlite3")) GTEST_SKIP() << "sqlite3 missing";
    CellBuildCore catalog;
    ASSERT_TRUE(catalog.Started());
    CFileSys& files = catalog.Core().FileSys();
    files.AttachStore(nullptr, "");
    const std::string path = testenv::MakeDir("sim-cntrl-gdb") + "/cells.gdb";
    // A table is needed for each kind of object the test reads or saves: the slope comes from
    // profiles, and the last two tables receive the simulation and the control.
    ASSERT_TRUE(SqliteCreateDatabaseFile(path, {"profiles", "soils", "simulations", "sim-controls"}));
    // The slope record as the client stores it, its quotes doubled.
    const std::string sql =
        "INSERT INTO profiles (path, name, data) VALUES ('profiles', 'field', '<Obj><Type>SLOPE</Type>"
        "<Science>20231213</Science><Lst><Name>SLOPE_APPROACH</Name><Data>''SLOPE_APPROACH_BY_CELL''</Data></"
        "Lst>"
        "<Lst><Name>SLOPE_APPROACH_INITIAL</Name><Data>''SLOPE_APPROACH_BY_SEGMENT''</Data></Lst></Obj>');\n";
    // The client writes the row before the engine opens the file, so the slope is read from data
    // that the engine did not store itself.
    const testenv::CommandResult written = testenv::Run(
        "sqlite3 '" + path + "' < '" + testenv::WriteFile("sim-cntrl-gdb/insert.sql", sql) + "'");
    ASSERT_EQ(written.exitCode, 0) << written.output;
    ASSERT_TRUE(files.DBOpen(path.c_str()));
    CFileObj* slope = files.FileOpen("profiles\\field", FO_REUSE, nullptr);
    ASSERT_NE(slope, nullptr);
    slope->RunObjFn();
    catalog.Build(slope);
    CSubObj* simulation = CellBuildCore::SlopeSimulation(slope);
    ASSERT_NE(simulation, nullptr);
    CSubObj* control = CellBuildCore::Param(simulation, "SIM_CNTRL_OBJ_PTR")->GetObj(0);
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(files.SaveFile(simulation, "simulations\\field", 0x5));
    EXPECT_TRUE(files.SaveFile(control, "sim-controls\\field", 0x5));
    // The database is closed before the client queries it, so the rows are read from the file and
    // not from the engine's memory.
    ASSERT_TRUE(files.DBClose());
    for (const char* table : {"simulations", "sim-controls"}) {
        // The table name stands in double quotes because sim-controls has a hyphen, which SQL
        // would otherwise read as a minus sign.
        const testenv::CommandResult listed = testenv::Run("sqlite3 '" + path + "' 'SELECT name FROM \"" +
                                                           std::string(table) + "\" ORDER BY name'");
        EXPECT_EQ(listed.exitCode, 0) << listed.output;
        EXPECT_NE(listed.output.find("field\n"), std::string::npos) << table << ": " << listed.output;
    }
    // The pointer is saved as the bare name field plus the type SIMULATION_CONTROL_OBJ; the
    // sim-controls folder is not in the expected text.
    const testenv::CommandResult data =
        testenv::Run("sqlite3 '" + path + "' \"SELECT data FROM simulations WHERE name = 'field'\"");
    EXPECT_NE(data.output.find(
                  "<Name>SIM_CNTRL_OBJ_PTR</Name><Data>'field'</Data><Type>SIMULATION_CONTROL_OBJ</Type>"),
              std::string::npos)
        << "the control's name is saved: " << data.output;
}

}  // namespace
