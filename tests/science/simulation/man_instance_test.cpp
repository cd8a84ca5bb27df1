// Management instances on the built-in catalogs: the filling from a slope's management layer,
// the defaults a cell's instance takes from the simulation's and the triggers that decide its
// rotation and duration, the generated file names and the files the cells share.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/man_instance.h"
#include "tests/science/management/management_core.h"
#include "tests/science/simulation/sim_network_core.h"

namespace {

using testenv::SimNetworkCore;

// Each test gets a fresh fixture, and with it a new `catalog`, so files opened under one name in
// two tests don't meet. A test opens files in the catalog, changes parameters, lets the engine
// work with `catalog.Run()` and reads the results back as text. Some tests skip the engine and
// call an instance's functions directly, through `Calc` or by name, to choose the trigger
// themselves. Tests that check a cell's generated file usually call `catalog.CellsDone` after the
// run, since a cell whose entries are not done names no file.
struct ManInstance : ::testing::Test {
    // A fatal failure here makes gtest skip the test body, so the tests can use the catalog
    // without asking again.
    void SetUp() override { ASSERT_TRUE(catalog.Started()); }
    // Takes the object at index 0 of a pointer parameter. The result may be null and the callers
    // assert on it, but the parameter itself is dereferenced unchecked, so the name must be one
    // the object has.
    static CSubObj* Held(CSubObj* object, const char* pointer) { return SimNetworkCore::Param(object, pointer)->GetObj(0); }
    // The cast drops the fraction, so 2.9 reads as "2". Years can then be compared as text, but a
    // comparison through this helper says nothing about the part after the point.
    static std::string Whole(CSubObj* object, const char* name) {
        return std::to_string(static_cast<int>(SimNetworkCore::Param(object, name)->GetFloat(0, 0, kVariantInterval, nullptr)));
    }
    static CSubObj* SimInstance(CSubObj* simulation) { return Held(simulation, "SIM_MAN_INSTANCE_PTR"); }
    static CSubObj* CellInstance(CSubObj* simulation, int i) {
        return Held(SimNetworkCore::Cell(simulation, i), "CELL_MAN_INSTANCE_OBJ_PTR");
    }
    /// Runs the instance's function of an output with the trigger and flags (1: the run flag).
    static int Calc(CSubObj* instance, const char* fnName, CAttr* trigger, int flags) {
        CFn* fn = instance->FnInstances().FindOrCreate(fnName);
        // The -2 stands apart from the 0 and 1 the tests expect from a function that ran, so a
        // function that can't be found shows up as a failed comparison.
        return fn ? fn->Calc(trigger, flags) : -2;
    }
    /// A value held as a user's entry, in years.
    static void StoreEntered(CSubObj* object, const char* name, double value, int index) {
        CAttr* attr = SimNetworkCore::Param(object, name);
        // Storing the value and marking it custom are two separate steps here. The index is that
        // of the slope's layer, not of a cell.
        attr->SetFloat(value, index, 0, kVariantInterval, "U_YEARS");
        attr->SetCustom(true);
    }
    /// The open generated instance files.
    static int InstanceFiles(CFileSys& files) {
        int count = 0;
        // A closed slot may give null, so the item is tested before its name is read. `rfind` with
        // position 0 can match only at the start, which makes it a prefix test, and each match
        // adds 1 to the count.
        for (int i = 0; i < files.GetItemCount(); ++i)
            count += files.GetItem(i) && files.GetItem(i)->GetFullName().rfind("management-instances\\", 0) == 0;
        return count;
    }
    /// The simulation with its instance's yields set by the user, so that the cells' instances,
    /// whose yield tables follow the simulation instance's, keep one level; the cells, whose
    /// instances changed, declared done again.
    CFileObj* YieldsByUser(CFileObj* simulation) {
        // Null passes straight through, so a caller can wrap the creation of the simulation in
        // this call and assert once on the result.
        if (!simulation) return nullptr;
        // A fatal assertion needs a function returning void, so this one is an EXPECT and the work
        // goes on after a failure.
        EXPECT_TRUE(SimNetworkCore::Edit(SimInstance(simulation), "MAN_INSTANCE_YIELD_LEVEL", "YIELD_SET_BY_USER"));
        // The run comes before the cells are declared done, so that the new level has reached
        // their instances by then.
        catalog.Run();
        catalog.CellsDone(simulation);
        return simulation;
    }
    /// A slope of two management layers, the values of each entered through the edit road.
    CFileObj* Slope() {
        // Both managements are opened before the slope points at them.
        catalog.File("managements\\corn");
        catalog.File("managements\\beans");
        CFileObj* slope = catalog.File("profiles\\p");
        EXPECT_TRUE(SimNetworkCore::Edit(slope, "MAN_PTR", "managements\\corn", 0));
        // The parameter is grown to two entries before the edit at index 1, which needs that entry
        // to exist. Layer 0 is corn and layer 1 is beans, and the tests tell by these names which
        // layer was read.
        SimNetworkCore::Param(slope, "MAN_PTR")->SetDimSize(2);
        EXPECT_TRUE(SimNetworkCore::Edit(slope, "MAN_PTR", "managements\\beans", 1));
        return slope;
    }
    SimNetworkCore catalog;
};

TEST_F(ManInstance, FillsFromALayerAndKeepsWhatItFilled) {
    CFileObj* slope = Slope();
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_TRUE(slope && simulation);
    CSubObj* instance = SimInstance(simulation);
    ASSERT_NE(instance, nullptr);
    // The slope's offset in years and the delay expected from it. A negative offset such as -2
    // gives no delay, and 2.9 gives 2 whole years.
    struct Case {
        double offset;
        int delay;
    };
    // The three fills go to the same instance, so the delay moves from 0 to 2 and back to 0. A
    // fill therefore has to overwrite what an earlier fill left, although those values are already
    // marked custom.
    for (const Case& c : {Case{-2, 0}, Case{2.9, 2}, Case{0, 0}}) {
        StoreEntered(slope, "SLOPE_MAN_YRS_OFFSET", c.offset, 1);
        StoreEntered(slope, "MAN_DURATION", 3, 1);
        CAttr* rotation = SimNetworkCore::Param(slope, "MAN_ROTATION_CHOICE");
        // The choice is stored for layer 1 only, the layer the fill below reads.
        rotation->SetStr("NO", 1, 0, kVariantInterval, nullptr);
        rotation->SetCustom(true);
        ManInstanceSetFromSlope(slope, instance, 1);
        EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_YRS_DELAY"), std::to_string(c.delay)) << c.offset;
    }
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\beans");
    EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_DURATION"), "3");
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "NO");
    // The custom mark is what lets the filled values outlast the default functions run below. The
    // yield and burial levels carry it too, though the test enters neither on the slope.
    for (const char* name : {"MAN_INSTANCE_MAN_PTR", "MAN_INSTANCE_MAN_DURATION", "MAN_INSTANCE_MAN_ROTATION_CHOICE",
                             "MAN_INSTANCE_MAN_YRS_DELAY", "MAN_INSTANCE_YIELD_LEVEL", "MAN_INSTANCE_BURIAL_LEVEL"})
        EXPECT_TRUE(SimNetworkCore::Param(instance, name)->IsCustom()) << name;

    // The defaults run again, with the run flag and with a change of the management pointer,
    // and leave the filled values.
    CAttr* pointer = SimNetworkCore::Param(instance, "MAN_INSTANCE_MAN_PTR");
    // Flag 0 leaves the pointer as the only reason to run and flag 1 adds the run flag. Both
    // functions must return 0 each time and leave the 3 years and the "NO" alone.
    for (int flags : {0, 1}) {
        EXPECT_EQ(Calc(instance, "FN_MAN_INSTANCE_DURATION", pointer, flags), 0);
        EXPECT_EQ(Calc(instance, "FN_MAN_INSTANCE_ROTATION_CHOICE", pointer, flags), 0);
    }
    catalog.Run();
    EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_DURATION"), "3");
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "NO");

    // The current layer for -1 and the smallest integer; a layer the slope lacks fills nothing.
    SimNetworkCore::Param(slope, "MAN_PTR")->SetCurIndex(0, 0, 0);
    // The instance still holds beans from layer 1, so corn can appear only if -1 was resolved to
    // the current index, which was just set to 0.
    ManInstanceSetFromSlope(slope, instance, -1);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\corn");
    // The slope has layers 0 and 1, so 5 is out of range. The call returns 0 and the pointer keeps
    // the corn of the fill before.
    EXPECT_EQ(ManInstanceSetFromSlope(slope, instance, 5), 0);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\corn");
}

// Checks that the custom marks travel through the XML and not just the values. With the values
// alone, the first run after reopening could replace them by defaults.
TEST_F(ManInstance, FilledValuesStayCustomAfterASaveAndReopen) {
    CFileObj* slope = Slope();
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_TRUE(slope && simulation);
    StoreEntered(slope, "MAN_DURATION", 3, 1);
    CAttr* rotation = SimNetworkCore::Param(slope, "MAN_ROTATION_CHOICE");
    rotation->SetStr("NO", 1, 0, kVariantInterval, nullptr);
    rotation->SetCustom(true);
    ManInstanceSetFromSlope(slope, SimInstance(simulation), 1);
    std::string xml;
    simulation->GetXMLString(xml);
    // The text is opened under a second name because the simulation it came from is still open in
    // the same catalog.
    CFileObj* reopened = catalog.File("simulations\\again", xml.c_str());
    ASSERT_NE(reopened, nullptr);
    // The engine runs before anything is read, so the checks see what is left after the reopened
    // file's defaults had their chance.
    catalog.Run();
    CSubObj* instance = SimInstance(reopened);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_DURATION"), "3");
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "NO");
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\beans");
    EXPECT_TRUE(SimNetworkCore::Param(instance, "MAN_INSTANCE_MAN_DURATION")->IsCustom());
    // A change of the management's base rotation runs the defaults, which leave them.
    ASSERT_TRUE(SimNetworkCore::Edit(catalog.Open("managements\\beans"), "MAN_BASE_ROTATION_CHOICE", "No"));
    catalog.Run();
    EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_DURATION"), "3");
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "NO");
}

// The slope's tables are filtered by management name, and the name used here matches nothing. The
// target must still end with one row, with an empty name and the no-value number, and not with a
// size of 0, so reading index 0 stays possible.
TEST_F(ManInstance, AManagementMatchingNoRowGivesOneRowWithoutValues) {
    CFileObj* slope = Slope();
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    CSubObj* table = Held(SimInstance(simulation), "MAN_INSTANCE_YIELD_INPUTS_PTR");
    CSubObj* slopeTable = Held(slope, "SLOPE_YIELD_INPUTS_PTR");
    ASSERT_TRUE(table && slopeTable);
    ManInstanceYieldInputsFromSlope(table, slopeTable, "managements\\none");
    EXPECT_EQ(SimNetworkCore::Param(table, "YIELD_INPUTS_NUM_OPS")->Dims().GetSize(0), 1);
    EXPECT_EQ(SimNetworkCore::Text(table, "YIELD_INPUTS_MAN_STRING"), "");
    EXPECT_EQ(SimNetworkCore::Param(table, "YIELD_INPUTS_YIELD")->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat);

    CSubObj* residues = Held(SimInstance(simulation), "MAN_INSTANCE_RES_INPUTS_PTR");
    CSubObj* slopeResidues = Held(slope, "SLOPE_RES_INPUTS_PTR");
    ASSERT_TRUE(residues && slopeResidues);
    // The residue table has its own function, so the same rule is checked on it separately.
    ManInstanceResInputsFromSlope(residues, slopeResidues, "managements\\none");
    EXPECT_EQ(SimNetworkCore::Param(residues, "SLOPE_RES_INPUTS_MAN_STRING")->Dims().GetSize(0), 1);
    EXPECT_EQ(SimNetworkCore::Param(residues, "SLOPE_RES_INPUTS_RES_AMT")->GetFloat(0, 0, kVariantInterval, nullptr),
              kNoValueFloat);
}

// Follows a value down the whole chain: the control file's management goes to the simulation's
// instance and from there to the instance of each cell. A value entered at one step cuts that step
// off from the one above.
TEST_F(ManInstance, DefaultsOfASimulationAndItsCells) {
    catalog.File("managements\\corn");
    CFileObj* control = catalog.File("sim-controls\\c");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 2);
    ASSERT_TRUE(control && simulation);
    ASSERT_TRUE(SimNetworkCore::Edit(control, "SIM_CNTRL_MAN_PTR", "managements\\corn"));
    // The management is set on the control before the simulation points to it. A single run then
    // has to carry it over both links.
    ASSERT_TRUE(SimNetworkCore::Edit(simulation, "SIM_CNTRL_OBJ_PTR", "sim-controls\\c"));
    catalog.Run();
    CSubObj* own = SimInstance(simulation);
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_NORMAL");
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_BURIAL_LEVEL"), "BURY_NORMAL");
    EXPECT_EQ(Whole(own, "MAN_INSTANCE_MAN_YRS_DELAY"), "0");
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_MAN_PTR"), "managements\\corn");
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "YES") << "the base rotation is set";

    catalog.File("irrigation-systems\\drip");
    // These four edits go to the simulation's instance alone. Whatever the loop below finds on the
    // cells has therefore come down from it, while the management pointer still comes from the
    // control file.
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_YIELD_LEVEL", "YIELD_+20%"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_BURIAL_LEVEL", "BURY_-10%"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_YRS_DELAY", "2"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_IRRIG_SYSTEM_PTR", "irrigation-systems\\drip"));
    catalog.Run();
    for (int i = 0; i < 2; ++i) {
        CSubObj* cell = CellInstance(simulation, i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_+20%");
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_BURIAL_LEVEL"), "BURY_-10%");
        EXPECT_EQ(Whole(cell, "MAN_INSTANCE_MAN_YRS_DELAY"), "2");
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_IRRIG_SYSTEM_PTR"), "irrigation-systems\\drip");
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_MAN_PTR"), "managements\\corn");
    }
    // A value entered on a cell's instance stays when the simulation's changes.
    CSubObj* first = CellInstance(simulation, 0);
    // After this entry the first cell holds a burial level of its own. The second cell has none
    // and serves as the contrast: when the simulation goes back to normal, cell 1 follows and cell
    // 0 keeps +30%.
    ASSERT_TRUE(SimNetworkCore::Edit(first, "MAN_INSTANCE_BURIAL_LEVEL", "BURY_+30%"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_BURIAL_LEVEL", "BURY_NORMAL"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(first, "MAN_INSTANCE_BURIAL_LEVEL"), "BURY_+30%");
    EXPECT_EQ(SimNetworkCore::Text(CellInstance(simulation, 1), "MAN_INSTANCE_BURIAL_LEVEL"), "BURY_NORMAL");
}

// The instance is opened as a file of its own, so there is no simulation or cell to take values
// from. The functions are called directly with a null trigger, which they must accept.
TEST_F(ManInstance, AnInstanceWithoutOwnerTakesTheFixedDefaults) {
    CFileObj* instance = catalog.File("management-instances\\alone");
    ASSERT_NE(instance, nullptr);
    catalog.File("managements\\corn");
    CAttr* pointer = SimNetworkCore::Param(instance, "MAN_INSTANCE_MAN_PTR");
    pointer->SetStr("managements\\corn", 0, 0, kVariantInterval, nullptr);
    // "NO" is used because a simulation's instance on a fresh corn management gets "YES" by
    // default. If the function looked at the management here, the stored value would change.
    SimNetworkCore::Param(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE")->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    // Nothing holds it: the management pointer is left as it is, the rotation stored again.
    EXPECT_EQ(FnManInstanceManPtr(nullptr, instance), 0);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_PTR"), "managements\\corn");
    EXPECT_EQ(FnManInstanceRotationChoice(nullptr, instance), 0);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), "NO");
    // Without an owner the duration comes out as 0, even though the instance points to a
    // management.
    FnManInstanceDuration(nullptr, instance);
    EXPECT_EQ(Whole(instance, "MAN_INSTANCE_MAN_DURATION"), "0");
    FnManInstanceBurialLevels(nullptr, instance);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_BURIAL_LEVEL"), "BURY_NORMAL");
    FnManInstanceYieldLevel(nullptr, instance);
    EXPECT_EQ(SimNetworkCore::Text(instance, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_NORMAL");
}

// A cell's rotation and duration have two possible sources, the management and the simulation's
// instance, and the parameter that set off the run decides between them. Each row of the table
// passes one trigger to both functions and names the source by the value it expects.
TEST_F(ManInstance, TheTriggerDecidesACellsRotationAndDuration) {
    CFileObj* management = catalog.File("managements\\corn");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_TRUE(management && simulation);
    // The two sources are set to disagree. The management says "No" while the simulation's
    // instance says "YES" and 5 years, so each result shows where it came from.
    ASSERT_TRUE(SimNetworkCore::Edit(management, "MAN_BASE_ROTATION_CHOICE", "No"));
    CSubObj* own = SimInstance(simulation);
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_PTR", "managements\\corn"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE", "YES"));
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_DURATION", "5"));
    catalog.Run();
    CSubObj* cell = CellInstance(simulation, 0);
    ASSERT_NE(cell, nullptr);
    // Read from the management after the run and not written as a constant, so the table follows
    // whatever length the management has.
    const int years = static_cast<int>(SimNetworkCore::Param(management, "DURATION_IN_MAN")->GetFloat(0, 0, kVariantInterval, "U_YEARS"));
    struct Case {
        const char* what;
        CAttr* trigger;
        int flags;
        const char* rotation;
        int duration;
    };
    // Only the simulation's rotation choice as trigger gives "YES", and it brings the 5 years with
    // it. The simulation's duration as trigger gives the 5 years but leaves the rotation to the
    // management. An unrelated trigger, or none without the run flag, gives "NO" and 0 years.
    const Case cases[] = {
        {"run flag", nullptr, 1, "NO", years},
        {"management pointer", SimNetworkCore::Param(cell, "MAN_INSTANCE_MAN_PTR"), 0, "NO", years},
        {"base rotation", SimNetworkCore::Param(management, "MAN_BASE_ROTATION_CHOICE"), 0, "NO", years},
        {"rotation choice", SimNetworkCore::Param(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), 0, "YES", 5},
        {"management length", SimNetworkCore::Param(management, "DURATION_IN_MAN"), 0, "NO", years},
        {"simulation duration", SimNetworkCore::Param(own, "MAN_INSTANCE_MAN_DURATION"), 0, "NO", 5},
        {"other", SimNetworkCore::Param(simulation, "SIM_CELL_INITIAL_LENGTH"), 0, "NO", 0},
        {"none", nullptr, 0, "NO", 0},
    };
    // The order of the rows matters. "other" follows a row that left 5 years, so its 0 must have
    // been written by the function, and "management length" follows the "YES" of the row before,
    // so its "NO" was written as well.
    for (const Case& c : cases) {
        Calc(cell, "FN_MAN_INSTANCE_ROTATION_CHOICE", c.trigger, c.flags);
        Calc(cell, "FN_MAN_INSTANCE_DURATION", c.trigger, c.flags);
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), c.rotation) << c.what;
        EXPECT_EQ(Whole(cell, "MAN_INSTANCE_MAN_DURATION"), std::to_string(c.duration)) << c.what;
    }
}

// The table of triggers is checked above by direct calls. Here the engine has to pass the right
// trigger by itself, since the wrong one would give a cell 0 years or the value of the other
// source.
TEST_F(ManInstance, ACellFollowsTheLengthOfItsManagementThroughTheEngine) {
    CFileObj* management = catalog.File("managements\\corn");
    CFileObj* simulation = catalog.Simulation("simulations\\s", 1);
    ASSERT_TRUE(management && simulation);
    CSubObj* own = SimInstance(simulation);
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_PTR", "managements\\corn"));
    catalog.Run();
    CSubObj* cell = CellInstance(simulation, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(Whole(cell, "MAN_INSTANCE_MAN_DURATION"), "1");
    // The management's length edited: not the 0 of any other trigger.
    ASSERT_TRUE(SimNetworkCore::Edit(management, "DURATION_IN_MAN", "2"));
    catalog.Run();
    // Both instances must show 2: the simulation's and the cell's below it.
    EXPECT_EQ(Whole(own, "MAN_INSTANCE_MAN_DURATION"), "2");
    EXPECT_EQ(Whole(cell, "MAN_INSTANCE_MAN_DURATION"), "2");
    // The simulation instance's duration edited, after a run of the rotation choice.
    const std::string other = SimNetworkCore::Text(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE") == "NO" ? "YES" : "NO";
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE", other));
    catalog.Run();
    // The rotation edit has had its own run by now, so this duration is the only change waiting
    // when the engine runs.
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_DURATION", "7"));
    catalog.Run();
    EXPECT_EQ(Whole(cell, "MAN_INSTANCE_MAN_DURATION"), "7");
}

// Builds the values of a plain instance for the name tests. The delay is not set here, and the
// expected names rely on its default of 0. The lists are taken by value and moved into the result.
ManInstanceNameValues Values(const std::string& management, std::vector<double> yields, std::vector<double> amounts) {
    ManInstanceNameValues values;
    values.management = management;
    values.duration = 1;
    values.rotation = "YES";
    values.burial = "BURY_NORMAL";
    values.yieldLevel = "YIELD_NORMAL";
    values.yields = std::move(yields);
    values.amounts = std::move(amounts);
    return values;
}

// An amount of residue added by an operation goes from the management to the simulation's table
// and then to the cell's table, and ends in the name of the cell's file.
TEST_F(ManInstance, ACellsResidueAmountsFollowTheSimulations) {
    CFileObj* manure = catalog.File("operations\\manure");
    CFileObj* straw = catalog.File("residues\\straw");
    CFileObj* management = catalog.File("managements\\a");
    ASSERT_TRUE(manure && straw && management);
    // The operation has to be of a kind that adds residue, and the residue has to be measured by
    // mass, for the amount of 2000 below to count as pounds per acre.
    testenv::OperationCore::SetKinds(manure, {"OP_PROCESS_ADD_OTHER_RES"});
    SimNetworkCore::Param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_MASS", 0, 0, kVariantInterval, nullptr);
    testenv::ManagementCore::Rows(management, {100}, {"operations\\manure"}, {""});
    SimNetworkCore::Param(management, "EXT_RES_PTR")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
    SimNetworkCore::Param(management, "RES_ADDED")->SetFloat(2000, 0, 0, kVariantInterval, "U_POUND_P_AC");
    // With the yield level fixed by the user, the later edits change the residue amounts and the
    // level stays out of it.
    CFileObj* simulation = YieldsByUser(catalog.TwoCells("simulations\\s"));
    ASSERT_NE(simulation, nullptr);
    ASSERT_TRUE(SimNetworkCore::Edit(SimInstance(simulation), "MAN_INSTANCE_MAN_PTR", "managements\\a"));
    catalog.Run();
    CSubObj* source = Held(SimInstance(simulation), "MAN_INSTANCE_RES_INPUTS_PTR");
    CSubObj* target = Held(CellInstance(simulation, 0), "MAN_INSTANCE_RES_INPUTS_PTR");
    ASSERT_TRUE(source && target);
    auto amount = [](CSubObj* table) {
        return SimNetworkCore::Param(table, "SLOPE_RES_INPUTS_RES_AMT")->GetFloat(0, 0, kVariantInterval, "U_POUND_P_AC");
    };
    EXPECT_DOUBLE_EQ(amount(source), 2000);
    EXPECT_DOUBLE_EQ(amount(target), 2000);
    // The amount typed on the simulation's instance reaches the cell's, and the cell's file name.
    ASSERT_TRUE(SimNetworkCore::Edit(source, "SLOPE_RES_INPUTS_RES_AMT", "1500"));
    catalog.Run();
    EXPECT_DOUBLE_EQ(amount(target), 1500);
    // The edit changed the cell's instance, so the cell is declared done again before its file
    // name is read.
    catalog.CellsDone(simulation);
    const std::string name = SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_MAN_INSTANCE_FILE_PTR");
    // The leading blank ties the match to the start of the RES field, and amounts are written with
    // six decimals.
    EXPECT_NE(name.find(" RES=1500.000000"), std::string::npos) << name;
}

TEST(ManInstanceName, SpellsOutTheValues) {
    const std::string tail = " DUR=1 ROT=YES DELAY=0 BURIAL=BURY_NORMAL YIELDLEVEL=YIELD_NORMAL ";
    ManInstanceNameValues missing = Values("managements\\corn", {}, {});
    // The number for "no value", cast to int, is what marks a missing duration. It must come out
    // as NaN in the name and not as digits.
    missing.duration = static_cast<int>(kNoValueFloat);
    missing.delay = 3;
    struct Case {
        ManInstanceNameValues values;
        std::string name;
    };
    // In the first rows, a missing number is written NaN, several numbers are joined by an
    // underscore and an empty list leaves nothing after the equals sign. In the others,
    // "managements\crops\corn.man" loses its leading folder and its extension, and the backslash
    // left inside becomes an escape, as does the slash in "a/b.c". The name can then hold only the
    // one backslash after its own folder.
    const Case cases[] = {
        {Values("managements\\corn", {150}, {kNoValueFloat}),
         "management-instances\\MAN=corn" + tail + "YIELDS=150.000000 RES=NaN"},
        {Values("managements\\corn", {150, 0}, {}), "management-instances\\MAN=corn" + tail + "YIELDS=150.000000_0.000000 RES="},
        {Values("managements\\crops\\corn.man", {}, {1200.5}),
         "management-instances\\MAN=crops&#x5C;corn" + tail + "YIELDS= RES=1200.500000"},
        {Values("managements\\a/b.c", {}, {}), "management-instances\\MAN=a&#x2F;b" + tail + "YIELDS= RES="},
        {missing, "management-instances\\MAN=corn DUR=NaN ROT=YES DELAY=3 BURIAL=BURY_NORMAL YIELDLEVEL=YIELD_NORMAL YIELDS= RES="},
    };
    for (const Case& c : cases) EXPECT_EQ(ManInstanceNameText(c.values), c.name);

    // Managements of one short name in two folders give two names, each with one backslash.
    const std::string a = ManInstanceNameText(Values("managements\\a\\corn", {150}, {}));
    const std::string b = ManInstanceNameText(Values("managements\\b\\corn", {150}, {}));
    // Dropping the folder in place of escaping it would give both managements the same name, and
    // cells with different managements would share a file.
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        // The first and last backslash are at the same position only if there is exactly one.
        EXPECT_EQ(name.find('\\'), name.rfind('\\')) << name;
    }
}

// Compares the number format with Python's `%f`, which keeps six decimals. The values cover
// rounding (0.1234567 gives 0.123457), a large number without an exponent, one too small to show
// (1e-7 gives 0.000000) and one at half of the last place. `python3` must be on the path.
TEST(ManInstanceName, TheNumbersAreWhatPythonsFixedFormatGives) {
    const std::string name =
        ManInstanceNameText(Values("managements\\corn", {150, 0.1234567, 98765.4321, 1e6}, {2500.25, 1e-7, 0.0000005}));
    FILE* pipe = popen("python3 -c \"print('YIELDS=' + '_'.join('%f' % v for v in (150, 0.1234567, 98765.4321, 1e6)) + "
                       "' RES=' + '_'.join('%f' % v for v in (2500.25, 1e-7, 0.0000005)))\"",
                       "r");
    // The pipe opens as long as the shell starts, so a missing Python is noticed only when no line
    // can be read.
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    // The pipe is closed before the result of the read is asserted, so a failed read doesn't leave
    // it open.
    pclose(pipe);
    ASSERT_TRUE(read);
    std::string expected(line);
    // Python's print ends the line with a newline, which the name doesn't have.
    if (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(name.substr(name.find("YIELDS=")), expected);
}


// Cells point to files named after the values of their instances, so equal values lead to one
// file. The test also covers the two cases without a file: an external cell and a cell whose
// entries are not done.
TEST_F(ManInstance, CellsWithEqualInstancesShareOneFile) {
    CFileObj* simulation = YieldsByUser(catalog.TwoCells("simulations\\s"));
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = SimNetworkCore::Cell(simulation, 0);
    CSubObj* outlet = SimNetworkCore::Cell(simulation, 1);
    CFileSys& files = catalog.core.FileSys();
    const std::string name = SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR");
    ASSERT_EQ(name.rfind("management-instances\\MAN=", 0), 0u) << name;
    // The engine's pointer must equal the name worked out directly from the instance. Below, the
    // name worked out from the file's own contents must be the same again, so name and contents
    // can't drift apart unnoticed.
    EXPECT_EQ((name), (ManInstanceFileName(CellInstance(simulation, 0))));
    CFileObj* made = files.FindOpenFile(name.c_str());
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ((ManInstanceFileName(made)), (name)) << "the file holds the values its name spells out";
    EXPECT_EQ(SimNetworkCore::Text(outlet, "CELL_MAN_INSTANCE_FILE_PTR"), "") << "an external cell has no file";

    // The outlet made a hillslope cell: the same values.
    ASSERT_TRUE(SimNetworkCore::Edit(outlet, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    catalog.Run();
    // The change of type is run first and the cells are then declared done, since the outlet gets
    // a file name only after both.
    catalog.CellsDone(simulation);
    const std::string shared = SimNetworkCore::Text(outlet, "CELL_MAN_INSTANCE_FILE_PTR");
    EXPECT_EQ((shared), (SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR")));
    EXPECT_NE(files.FindOpenFile(shared.c_str()), nullptr);

    // A cell whose entries are not done has none.
    ASSERT_TRUE(SimNetworkCore::Edit(top, "CELL_ENTRIES_DONE", "No"));
    // No call of `CellsDone` follows this run, because it would undo the "No" just entered.
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR"), "");
}

// Runs the file function by hand, cell after cell, and counts the open instance files around each
// call. The count shows that the first call makes one file and the second none.
TEST_F(ManInstance, OnlyTheFirstOfTwoEqualCellsMakesTheFile) {
    CFileObj* simulation = YieldsByUser(catalog.TwoCells("simulations\\s"));
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = SimNetworkCore::Cell(simulation, 0);
    CSubObj* outlet = SimNetworkCore::Cell(simulation, 1);
    ASSERT_TRUE(SimNetworkCore::Edit(outlet, "CELL_TYPE", "CELL_TYPE_HILLSLOPE_GENERAL"));
    catalog.Run();
    // Equal values entered on both cells' instances give a name no file has yet.
    for (CSubObj* cell : {top, outlet}) {
        CSubObj* instance = SimNetworkCore::Param(cell, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
        // A delay of 4 on both cells keeps their instances equal and puts DELAY=4 into the name.
        ASSERT_TRUE(SimNetworkCore::Edit(instance, "MAN_INSTANCE_MAN_YRS_DELAY", "4"));
    }
    // Declared done again after those changes, not yet run.
    for (CSubObj* cell : {top, outlet}) SimNetworkCore::Edit(cell, "CELL_ENTRIES_DONE", "Yes");
    CFileSys& files = catalog.core.FileSys();
    const std::string name = ManInstanceFileName(SimNetworkCore::Param(top, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0));
    // The counts below depend on this: if the name were already open, the first call would have
    // nothing to make.
    ASSERT_EQ(files.FindOpenFile(name.c_str()), nullptr);
    const int before = InstanceFiles(files);
    EXPECT_EQ(Calc(top, "FN_CELL_MAN_INSTANCE_FILE_PTR", nullptr, 0), 1);
    EXPECT_EQ(InstanceFiles(files), before + 1);
    EXPECT_EQ(SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR"), name);
    EXPECT_NE(name.find(" DELAY=4 "), std::string::npos) << name;
    CFileObj* made = files.FindOpenFile(name.c_str());
    ASSERT_NE(made, nullptr);
    // The second cell names the same file and makes none: the name was open already.
    CSubObj* second = SimNetworkCore::Param(outlet, "CELL_MAN_INSTANCE_OBJ_PTR")->GetObj(0);
    // Sharing can be expected only if both instances spell out the same name. If they don't, the
    // other branch reports the second name, which shows the field that differs.
    if (ManInstanceFileName(second) == name) {
        Calc(outlet, "FN_CELL_MAN_INSTANCE_FILE_PTR", nullptr, 0);
        EXPECT_EQ(SimNetworkCore::Text(outlet, "CELL_MAN_INSTANCE_FILE_PTR"), name);
        // The same pointer, not just the same name, shows that the file was neither replaced nor
        // opened a second time.
        EXPECT_EQ(files.FindOpenFile(name.c_str()), made);
        EXPECT_EQ(InstanceFiles(files), before + 1);
    } else {
        ADD_FAILURE() << "the two instances differ: " << ManInstanceFileName(second);
    }
}

// A changed value gives a changed name, so the cell moves to another file and the old one is not
// rewritten. Other cells may still point to the old one.
TEST_F(ManInstance, TheEngineNamesAnotherFileAfterAnEdit) {
    CFileObj* simulation = YieldsByUser(catalog.TwoCells("simulations\\s"));
    ASSERT_NE(simulation, nullptr);
    CSubObj* top = SimNetworkCore::Cell(simulation, 0);
    CSubObj* instance = CellInstance(simulation, 0);
    CFileSys& files = catalog.core.FileSys();
    const std::string first = SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR");
    CFileObj* firstFile = files.FindOpenFile(first.c_str());
    ASSERT_NE(firstFile, nullptr) << first;

    // The level goes from the user's to +50% on the simulation's instance, and the cell's instance
    // has to follow before its file is named.
    ASSERT_TRUE(SimNetworkCore::Edit(SimInstance(simulation), "MAN_INSTANCE_YIELD_LEVEL", "YIELD_+50%"));
    catalog.Run();
    catalog.CellsDone(simulation);
    const std::string second = SimNetworkCore::Text(top, "CELL_MAN_INSTANCE_FILE_PTR");
    const std::string level = SimNetworkCore::Text(instance, "MAN_INSTANCE_YIELD_LEVEL");
    EXPECT_EQ(level, "YIELD_+50%");
    EXPECT_NE(second, first);
    EXPECT_NE(second.find("YIELDLEVEL=" + level + " "), std::string::npos) << second;
    CFileObj* secondFile = files.FindOpenFile(second.c_str());
    ASSERT_NE(secondFile, nullptr) << second;
    // The new file must hold the new level itself, not just mention it in its name.
    EXPECT_EQ(SimNetworkCore::Text(secondFile, "MAN_INSTANCE_YIELD_LEVEL"), level);
    EXPECT_EQ(files.FindOpenFile(first.c_str()), firstFile) << "the first file stays open";
}

TEST_F(ManInstance, TheSimulationsRotationChoiceReachesACellThroughTheEngine) {
    for (const char* baseRotation : {"Yes", "No"}) {
        SCOPED_TRACE(baseRotation);
        // Each pass adds its base rotation to the names of the management and the simulation, so
        // the second pass doesn't open the files of the first.
        const std::string managementName = std::string("managements\\m") + baseRotation;
        CFileObj* management = catalog.File(managementName);
        ASSERT_NE(management, nullptr);
        SimNetworkCore::Edit(management, "MAN_BASE_ROTATION_CHOICE", baseRotation);
        CFileObj* simulation = YieldsByUser(catalog.TwoCells(std::string("simulations\\s") + baseRotation));
        ASSERT_NE(simulation, nullptr);
        CSubObj* own = SimInstance(simulation);
        ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_PTR", managementName));
        catalog.Run();
        CSubObj* cell = CellInstance(simulation, 0);
        ASSERT_NE(cell, nullptr);
        // The management spells the choice "Yes" or "No", the instance "YES" or "NO".
        const std::string base = std::string(baseRotation) == "Yes" ? "YES" : "NO";
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), base);
        // The opposite of the base comes first and the base second, so both edits are real
        // changes. For a base of "YES" the cell must go to "NO" and back.
        for (const std::string& choice : {std::string(base == "NO" ? "YES" : "NO"), base}) {
            ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_ROTATION_CHOICE", choice));
            catalog.Run();
            catalog.CellsDone(simulation);
            EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_MAN_ROTATION_CHOICE"), choice);
            // The cell's value has to stay a derived one. Marked custom, it would no longer follow
            // the second choice.
            EXPECT_FALSE(SimNetworkCore::Param(cell, "MAN_INSTANCE_MAN_ROTATION_CHOICE")->IsCustom());
            const std::string name =
                SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_MAN_INSTANCE_FILE_PTR");
            EXPECT_NE(name.find(" ROT=" + choice + " "), std::string::npos) << name;
        }
    }
}

// Reading or recalculating a yield table must not count as a user's entry. If it did, the level
// would turn to the user's by itself, and with it the cell's file name.
TEST_F(ManInstance, ReadingACellsYieldTableKeepsItsLevel) {
    CFileObj* corn = catalog.File("vegetations\\corn");
    CFileObj* plant = catalog.File("operations\\plant");
    CFileObj* management = catalog.File("managements\\a");
    ASSERT_TRUE(corn && plant && management);
    SimNetworkCore::Param(corn, "VEG_MASS_PER_HARV_UNIT")->SetFloat(56, 0, 0, kVariantInterval, "U_POUND");
    testenv::OperationCore::SetKinds(plant, {"OP_PROCESS_BEGIN_GROWTH"});
    testenv::ManagementCore::Rows(management, {100}, {"operations\\plant"}, {"vegetations\\corn"});
    // The management's rows are run before the harvest units are typed into them.
    catalog.Run();
    testenv::ManagementCore::TypeHarvestUnits(management, {150});
    // The helper that sets the yields by the user is left out here, because the level has to start
    // as normal.
    CFileObj* simulation = catalog.TwoCells("simulations\\s");
    ASSERT_NE(simulation, nullptr);
    CSubObj* own = SimInstance(simulation);
    ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_MAN_PTR", "managements\\a"));
    catalog.Run();
    catalog.CellsDone(simulation);
    CSubObj* cell = CellInstance(simulation, 0);
    CSubObj* table = Held(cell, "MAN_INSTANCE_YIELD_INPUTS_PTR");
    ASSERT_TRUE(cell && table);
    // Reads the parameter anew at each call, so the checks after later runs see the present value.
    auto yield = [&] { return SimNetworkCore::Param(table, "YIELD_INPUTS_YIELD")->GetFloat(0, 0, kVariantInterval, "U_NUM_P_ACRE"); };
    const std::string first = SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_MAN_INSTANCE_FILE_PTR");
    EXPECT_DOUBLE_EQ(yield(), 150);
    EXPECT_NE(first.find("YIELDLEVEL=YIELD_NORMAL YIELDS=150.000000"), std::string::npos) << first;
    // Runs that read the table again, one after a change elsewhere on the simulation.
    for (int pass = 0; pass < 2; ++pass) {
        // The burial level is part of the file name. It goes to -10% in the first pass and back to
        // normal in the second, so the name after the loop must equal the first one again.
        ASSERT_TRUE(SimNetworkCore::Edit(own, "MAN_INSTANCE_BURIAL_LEVEL", pass == 0 ? "BURY_-10%" : "BURY_NORMAL"));
        catalog.Run();
        EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_NORMAL") << pass;
        EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_NORMAL") << pass;
        EXPECT_DOUBLE_EQ(yield(), 150) << pass;
    }
    catalog.CellsDone(simulation);
    EXPECT_EQ(SimNetworkCore::Text(SimNetworkCore::Cell(simulation, 0), "CELL_MAN_INSTANCE_FILE_PTR"), first);

    // A yield the user types on the simulation's instance does set its level to the user's.
    ASSERT_TRUE(SimNetworkCore::Edit(Held(own, "MAN_INSTANCE_YIELD_INPUTS_PTR"), "YIELD_INPUTS_YIELD", "180"));
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_SET_BY_USER");
    EXPECT_EQ(SimNetworkCore::Text(cell, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_SET_BY_USER");
    // The cell, whose level follows the simulation's, takes the typed yield.
    EXPECT_DOUBLE_EQ(yield(), 180);
    // The user's level stays when its default runs again, and so does the typed yield.
    EXPECT_EQ(Calc(own, "FN_MAN_INSTANCE_YIELD_LEVEL", nullptr, 1), 0);
    catalog.Run();
    EXPECT_EQ(SimNetworkCore::Text(own, "MAN_INSTANCE_YIELD_LEVEL"), "YIELD_SET_BY_USER");
    EXPECT_DOUBLE_EQ(SimNetworkCore::Param(Held(own, "MAN_INSTANCE_YIELD_INPUTS_PTR"), "YIELD_INPUTS_YIELD")
                         ->GetFloat(0, 0, kVariantInterval, "U_NUM_P_ACRE"),
                     180);
}

}  // namespace
