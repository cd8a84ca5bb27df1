// The initial cell values of a simulation from its control on the built-in catalogs: a control
// stored in the database fixes them, one only open leaves the simulation's own; the row grade
// stays at or below the steepness; and what the file system answers for a stored object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "science/simulation/sim_initial.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

// Each test gets a fresh fixture and so its own core, which is why names such as simulations\s and
// sim-controls\fixed can return from test to test. A catalog that did not start fails fatally in
// SetUp, and gtest then skips the test body.
struct SimInitial : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    static double Number(CSubObj* object, const char* name, const char* unit) {
        // Reads element 0 and dereferences the attribute unchecked, so the name has to be one that
        // the object's catalog entry knows.
        return SimNetworkCore::Param(object, name)->GetFloat(0, 0, kVariantInterval, unit);
    }
    /// A control that is open and was never stored, as a slope's generated control is.
    CFileObj* OpenControl(const std::string& name) {
        CFileSys& files = catalog.core.FileSys();
        CFileObj* model = files.FileOpen("sim-controls\\#ENTRY_MODEL", FO_REUSE, nullptr);
        if (!model) return nullptr;
        // The opened model takes over the wanted name while it stays in memory, so the lookup
        // below finds it under that name although no save has been made. A failed lookup comes
        // back as null, and the tests assert on it.
        files.ReplaceReferences(name, model->GetFullName(), 0x11);
        return files.FindOpenFile(name.c_str());
    }
    /// The simulation pointing at the control.
    CFileObj* SimulationOf(const std::string& control) {
        CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
        // The pointer is entered as a user would enter it, and the engine run after it carries the
        // control's values over before the caller reads the simulation.
        if (simulation) EXPECT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CNTRL_OBJ_PTR", control));
        catalog.Run();
        return simulation;
    }
    SimNetworkCore catalog;
};

TEST_F(SimInitial, AStoredControlFixesTheValues) {
    CFileObj* control = catalog.File("sim-controls\\fixed");
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_LENGTH", "100"));
    // The result of this edit is not asserted; the steepness of 9 is checked on the simulation
    // below.
    SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_STEEP", "9");
    // The control itself accepts a row grade of 12 over its steepness of 9. The limit shows on the
    // simulation, which ends with the lower of the two, 9.
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_ROW_GRADE", "12"));
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_WIDTH", "3"));
    CFileObj* simulation = SimulationOf("sim-controls\\fixed");
    ASSERT_NE(simulation, nullptr);
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_LENGTH", "U_FOOT"), 100);
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_WIDTH", "U_FOOT"), 3);
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 9);
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 9) << "never above the steepness";

    // An entry on the simulation gives way to the control at the next change of the control.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_LENGTH", "50"));
    // 120 differs from the first 100 and from the simulation's 50, so reading it back proves that
    // this second change of the control came through.
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_LENGTH", "120"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_LENGTH", "U_FOOT"), 120);
}

TEST_F(SimInitial, AnOpenControlLeavesTheSimulationsOwnValues) {
    CFileObj* control = OpenControl("sim-controls\\open");
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(SimControlIsStored(control));
    CFileObj* simulation = SimulationOf("sim-controls\\open");
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_LENGTH", "50"));
    // The control changes after the simulation's own entry, so the engine run has a change to pass
    // on. The 50 that remains shows that an open control does not override.
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_LENGTH", "100"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_LENGTH", "U_FOOT"), 50);

    // The row grade entered stays; a steeper grade than a later steepness follows it down.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "5"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 5);
    // The steepness has to rise to 15 before the grade of 12 is entered, because an entry above
    // the current steepness is refused.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_STEEP", "15"));
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "12"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 12);
    // Lowering the steepness to 9 leaves the stored 12 above it, and the engine run brings the
    // grade down to 9.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_STEEP", "9"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 9);
}

TEST_F(SimInitial, TheNullSoilOfAStoredControlLeavesTheSimulations) {
    catalog.File("soils\\loam");
    catalog.File("soils\\clay");
    CFileObj* control = catalog.File("sim-controls\\fixed");
    ASSERT_NE(control, nullptr);
    CFileObj* simulation = SimulationOf("sim-controls\\fixed");
    ASSERT_NE(simulation, nullptr);
    // This first gives the simulation a soil of its own to keep; without it the loop below could
    // not tell a kept soil from one never set.
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_INITIAL_SOIL_PTR", "soils\\clay"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_INITIAL_SOIL_PTR"), "soils\\clay");
    // Three spellings of one name, so the comparison with the null object must ignore case.
    for (const char* null : {"#ENTRY_NULL", "#entry_null", "#Entry_Null"}) {
        CAttr* soil = SimNetworkCore::Param(control, "SIM_CNTRL_INITIAL_SOIL_PTR");
        // StoreStr writes the name directly instead of through the edit road, so the dependent
        // functions have to be queued by hand before the engine run can react.
        soil->StoreStr(null, 0);
        soil->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        catalog.Run();
        EXPECT_EQ(SimNetworkCore::Text(simulation, "SIM_CELL_INITIAL_SOIL_PTR"), "soils\\clay") << null;
    }
}

TEST_F(SimInitial, WithoutAControlNothingIsWrittenAndTheClimateFails) {
    // The functions are called directly with neither attribute nor object. The climate reports
    // failure with -1, while the other three return 0 for nothing changed.
    EXPECT_EQ(FnSimClimatePtr(nullptr, nullptr), -1);
    EXPECT_EQ(FnSimInitialSoilPtr(nullptr, nullptr), 0);
    EXPECT_EQ(FnSimInitialLength(nullptr, nullptr), 0);
    EXPECT_EQ(FnSimManInstance(nullptr, nullptr), 0);
}

TEST_F(SimInitial, ARowGradeAboveTheSteepnessIsRefused) {
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_NE(simulation, nullptr);
    SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_STEEP", "9");
    ASSERT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_STEEP", "U_PERCENT_SLOPE"), 9);
    // The list of shown messages is static and shared, so it is emptied here to make the count
    // below concern the refused edit alone.
    SimNetworkCore::Shown().clear();
    EXPECT_FALSE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "10"));
    // Fatal on purpose: the next line takes the first element, which exists only when a message
    // was shown.
    ASSERT_EQ(SimNetworkCore::Shown().size(), 1u);
    const std::string& shown = SimNetworkCore::Shown()[0];
    EXPECT_NE(shown.find("Simulation"), std::string::npos) << shown;
    // The message names the limit, the steepness of 9, printed with six decimals.
    EXPECT_NE(shown.find("9.000000"), std::string::npos) << shown;
    CAttr* grade = SimNetworkCore::Param(simulation, "SIM_CELL_INITIAL_ROW_GRADE");
    // The bound is inclusive: 9 against a steepness of 9 passes, and so does NaN, the text of a
    // missing value.
    EXPECT_EQ(ValidateSimRowGrade(grade, "9", 0, 0), 1);
    EXPECT_EQ(ValidateSimRowGrade(grade, "NaN", 0, 0), 1);
    EXPECT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "8"));
    EXPECT_DOUBLE_EQ(Number(simulation, "SIM_CELL_INITIAL_ROW_GRADE", "U_PERCENT_SLOPE"), 8);
}

TEST_F(SimInitial, StoredMeansAnObjectRecordASaveWrote) {
    CFileObj* saved = catalog.File("sim-controls\\saved");
    CFileObj* open = OpenControl("sim-controls\\open");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_TRUE(saved && open && simulation);
    EXPECT_TRUE(SimControlIsStored(saved));
    EXPECT_FALSE(SimControlIsStored(open)) << "open, never saved";
    EXPECT_FALSE(SimControlIsStored(nullptr));
    CFileSys& files = catalog.core.FileSys();
    // A name never saved, a folder without an object, and an empty name: none of them is an object
    // record.
    for (const char* name : {"sim-controls\\never", "sim-controls", ""}) EXPECT_FALSE(files.IsStoredObject(name)) << name;
    // A file system without database.
    files.AttachStore(nullptr, "");
    // The object saved above is still open, yet the answer turns to false, so it depends on the
    // attached store and not on what is in memory.
    EXPECT_FALSE(files.IsStoredObject("sim-controls\\saved"));
    EXPECT_FALSE(SimControlIsStored(saved));
}

}  // namespace
