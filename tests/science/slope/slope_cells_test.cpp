// A slope calculated by cells, on the slope fragment and a small test catalog of a simulation
// with two cells and their combinations: the slope's simulation object by short name, and the
// segment outputs filled from the combinations.
#include "science/slope/slope_cells.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"
#include "science/simulation/sim_cells.h"

namespace {

using testenv::CatalogCore;

// Tests how a slope calculated by cells finds its simulation object and fills its segment outputs
// from the combinations of its cells. The catalog built here adds the source values to the
// combination and the outputs to the slope. The first fixture only starts that catalog; the second
// links slope, simulation, cells, combinations and a management set, so that a fill can go from a
// segment's cell name to its combination's value. The fills return 1 for a change, 0 for none and
// -1 without a simulation, and take the finished output off a shared list. The event output is
// indexed by 0 and segment, the yearly one by segment first.
std::string Catalog() {
    return testenv::SlopeCellCatalog(
        {"", R"(    <Flt Name="MAN_DAY_VALUE" Unit="U_FOOT" Min="-1000" Default="0" Max="1000" d0="4"/>
    <Flt Name="COMBO_EVENT_VALUE" Min="-1000" Default="0" Max="1000"/>
)",
         R"(    <Flt Name="SEG_SIM_DAY_OUT" Unit="U_INCH" Min="-100000" Default="0" Max="100000" d0="DAY_IN_SIM" d1="SEGMENT"/>
    <Flt Name="SEG_EVENT_OUT" Min="-1000" Default="0" Max="1000" d0="1" d1="SEGMENT"/>
    <Flt Name="SEG_YEARLY_OUT" Min="-1000" Default="0" Max="1000" d0="SEGMENT"/>
)"});
}

// GoogleTest makes a new fixture for each test, so each one starts with its own catalog and no
// objects left from another.
class SlopeCellsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
    }
    CatalogCore catalog{Catalog()};
};

// The simulation keeps the slope's path below its top folder: profiles\a\x becomes
// simulations\a\x. With the last name alone, the slopes in a and b would share one simulation and
// overwrite each other's cells.
TEST_F(SlopeCellsTest, SimulationNamedAfterTheSlopesShortName) {
    CSubObj* a = catalog.Obj("SLOPE", "profiles\\a\\x");
    CSubObj* b = catalog.Obj("SLOPE", "profiles\\b\\x");
    CSubObj* plain = catalog.Obj("SLOPE", "profiles\\x");
    CSubObj* simA = SlopeSimulationObj(a);
    CSubObj* simB = SlopeSimulationObj(b);
    CSubObj* simPlain = SlopeSimulationObj(plain);
    ASSERT_NE(simA, nullptr);
    ASSERT_NE(simB, nullptr);
    ASSERT_NE(simPlain, nullptr);
    EXPECT_NE(simA, simB) << "slopes of one name in two folders keep their own simulations";
    EXPECT_EQ(CSubObj::GetFilename(simA), "simulations\\a\\x");
    EXPECT_EQ(CSubObj::GetFilename(simB), "simulations\\b\\x");
    EXPECT_EQ(CSubObj::GetFilename(simPlain), "simulations\\x");
    // The slope records the simulation's name in its own pointer parameter.
    EXPECT_EQ(CatalogCore::Attr(a, "SLOPE_SIMULATION_OBJ_PTR")->GetStr(0), "simulations\\a\\x");
    EXPECT_TRUE(FileIsClone(simA)) << "never offered for saving";
    EXPECT_EQ(SlopeSimulationObj(a), simA) << "the second call takes the named object";
    EXPECT_EQ(SlopeSimulationObj(nullptr), nullptr);
}

// Both segments get a combination with different values, a different management day and a
// different event value, so a mix-up of segments, cells or combinations shows in the numbers.
class SlopeCellFills : public SlopeCellsTest {
protected:
    void SetUp() override {
        SlopeCellsTest::SetUp();
        slope = catalog.Obj("SLOPE", "profiles\\s");
        CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(2);
        CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(6);
        CSubObj* simulation = catalog.Obj("SIMULATION_OBJ", "simulations\\s");
        // Both combinations share this one management set; each picks its column of start days
        // through its COMBO_MAN_SET_INDEX.
        CSubObj* set = catalog.Obj("MAN_SET_OBJ", "management-sets\\m");
        CAttr* manDays = CatalogCore::Attr(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
        CAttr* names = CatalogCore::Attr(simulation, "SIM_CELL_NAME");
        CAttr* cells = CatalogCore::Attr(simulation, "SIM_CELL_PTR");
        for (int c = 0; c < 2; ++c) {
            CSubObj* combo = catalog.Obj("COMBO_OBJ", ("combos\\c" + std::to_string(c)).c_str());
            CatalogCore::Attr(combo, "COMBO_MAN_SET_PTR")->SetEntryObj(0, set);
            CatalogCore::Attr(combo, "COMBO_MAN_SET_INDEX")->SetFloat(c, 0, 0, 70, nullptr);
            manDays->SetFloat(c + 1, 0, c, 70, nullptr);  // day 0: management day 1, then 2
            // Combination c holds 10 * c + k on management day k: 0 to 3 for c0 and 10 to 13 for
            // c1.
            for (int k = 0; k < 4; ++k)
                CatalogCore::Attr(combo, "MAN_DAY_VALUE")->SetFloat(10 * c + k, k, 0, 70, nullptr);
            // Event values are 7 for c0 and 8 for c1.
            CatalogCore::Attr(combo, "COMBO_EVENT_VALUE")->SetFloat(7 + c, 0, 0, 70, nullptr);
            names->SetStr(("c" + std::to_string(c)).c_str(), c, 0, 70, nullptr);
            CatalogCore::Attr(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, combo);
        }
        // Segments and cells are crossed on purpose: a fill that went by position instead of by
        // cell name would give each segment the other's values.
        CAttr* segmentCells = CatalogCore::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES");
        segmentCells->SetStr("c1", 0, 0, 70, nullptr);  // segment 0 is cell c1
        segmentCells->SetStr("c0", 1, 0, 70, nullptr);
        CatalogCore::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);
        daily = CatalogCore::Attr(slope, "SEG_SIM_DAY_OUT");
        event = CatalogCore::Attr(slope, "SEG_EVENT_OUT");
        // The list holds the outputs still to be filled; the tests check which ones a call takes
        // off.
        outputs.Add(daily);
        outputs.Add(event);
    }
    CSubObj* slope = nullptr;
    CAttr* daily = nullptr;
    CAttr* event = nullptr;
    RArray<CAttr*> outputs;
};

TEST_F(SlopeCellFills, DailyValuesFromEachSegmentsCombination) {
    // The start day -1 makes the fill take each combination's start from its management set, and
    // the factor 2 doubles the values. On simulation day 3 segment 0 reads management day (2 + 3)
    // % 4 = 1, so 2 * 11 = 22; segment 1 reads day (1 + 3) % 4 = 0, so 0.
    EXPECT_EQ(SlopeCellsSetDaily("MAN_DAY_VALUE", daily, "U_FOOT", "U_FOOT", -1, 2, outputs, slope), 1);
    for (int day = 0; day < 6; ++day) {
        SCOPED_TRACE(day);
        // Segment 0: combination 1 from its management day 2; segment 1: combination 0 from day 1.
        EXPECT_NEAR(daily->GetFloat(day, 0, 70, "U_FOOT"), 2 * (10 + (2 + day) % 4), 1e-9);
        EXPECT_NEAR(daily->GetFloat(day, 1, 70, "U_FOOT"), 2 * ((1 + day) % 4), 1e-9);
    }
    ASSERT_EQ(outputs.GetSize(), 1);
    EXPECT_EQ(outputs[0], event);
    // A start day of 0 or more replaces the management set's: from day 3 segment 1 reads 3, then
    // wraps to day 0 and reads 0. The output is already off the list here and is still written.
    SlopeCellsSetDaily("MAN_DAY_VALUE", daily, "U_FOOT", "U_FOOT", 3, 1, outputs, slope);
    EXPECT_NEAR(daily->GetFloat(0, 1, 70, "U_FOOT"), 3, 1e-9);
    EXPECT_NEAR(daily->GetFloat(1, 1, 70, "U_FOOT"), 0, 1e-9);
}

TEST_F(SlopeCellFills, ASegmentWithoutItsCellHoldsNoValue) {
    // This first fill puts real values into both segments, so that a value left over from it would
    // show after the second.
    SlopeCellsSetDaily("MAN_DAY_VALUE", daily, "U_FOOT", "U_FOOT", -1, 1, outputs, slope);
    // No simulation cell bears this name, so segment 1 loses its combination while segment 0 keeps
    // its own.
    CatalogCore::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES")->SetStr("gone", 1, 0, 70, nullptr);
    SlopeCellsSetDaily("MAN_DAY_VALUE", daily, "U_FOOT", "U_FOOT", -1, 1, outputs, slope);
    for (int day = 0; day < 6; ++day) {
        SCOPED_TRACE(day);
        EXPECT_NEAR(daily->GetFloat(day, 0, 70, "U_FOOT"), 10 + (2 + day) % 4, 1e-9) << "still its cell's";
        EXPECT_EQ(daily->GetFloat(day, 1, 70, nullptr), -1.0e8) << "not the earlier run's";
    }
    EXPECT_EQ(outputs.GetSize(), 1) << "the output is done";
}

TEST_F(SlopeCellFills, RunoffEventValuesAndMissingParameters) {
    // With factor 1 the event values arrive unchanged: 8 from c1 in segment 0 and 7 from c0 in
    // segment 1.
    EXPECT_EQ(SlopeCellsRunoffEvent("COMBO_EVENT_VALUE", event, nullptr, nullptr, 1, outputs, slope), 1);
    EXPECT_EQ(event->GetFloat(0, 0, 70, nullptr), 8);
    EXPECT_EQ(event->GetFloat(0, 1, 70, nullptr), 7);
    ASSERT_EQ(outputs.GetSize(), 1);
    EXPECT_EQ(outputs[0], daily);
    // A combination parameter that does not exist leaves every segment without a value, never
    // with an earlier run's.
    SlopeCellsSetDaily("MAN_DAY_VALUE", daily, "U_FOOT", "U_FOOT", -1, 1, outputs, slope);
    // Here the missing parameter still counts as handled: the output is written with the no value
    // and stays off the list, which is empty because the event output went before it.
    SlopeCellsSetDaily("NO_SUCH_PARAMETER", daily, nullptr, nullptr, 0, 1, outputs, slope);
    EXPECT_EQ(outputs.GetSize(), 0);
    for (int segment = 0; segment < 2; ++segment)
        EXPECT_EQ(daily->GetFloat(2, segment, 70, nullptr), -1.0e8) << segment;
    // Without the link to its simulation the slope has no cells to read, and both fills report -1.
    CatalogCore::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    EXPECT_EQ(SlopeCellsSetDaily("MAN_DAY_VALUE", daily, nullptr, nullptr, 0, 1, outputs, slope), -1);
    EXPECT_EQ(SlopeCellsRunoffEvent("COMBO_EVENT_VALUE", event, nullptr, nullptr, 1, outputs, slope), -1);
}

TEST_F(SlopeCellFills, YearlyValueOfEachSegmentsCombination) {
    CAttr* yearly = CatalogCore::Attr(slope, "SEG_YEARLY_OUT");
    // The list now holds three outputs, so the two expected below mean that just the yearly one
    // was taken off.
    outputs.Add(yearly);
    EXPECT_EQ(SlopeCellsSegRunoffEvent(slope, "COMBO_EVENT_VALUE", yearly, 2, outputs), 1);
    // Segment 0 on c1 (8), segment 1 on c0 (7): each its own, not the last cell's for all.
    EXPECT_EQ(yearly->GetFloat(0, 0, 70, nullptr), 16);
    EXPECT_EQ(yearly->GetFloat(1, 0, 70, nullptr), 14);
    EXPECT_EQ(outputs.GetSize(), 2) << "the yearly output is done";
    EXPECT_EQ(SlopeCellsSegRunoffEvent(slope, "COMBO_EVENT_VALUE", yearly, 2, outputs), 0) << "nothing changed";

    // A combination's no value stays the no value (not scaled); a segment without its cell, or a
    // parameter its combination lacks, holds the no value rather than the earlier run's.
    CSubObj* simulation = GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope);
    // Simulation cell 0 is c0, the cell of segment 1, so the change below shows in yearly entry 1.
    CSubObj* c0 = GetParamPtr("CELL_COMBO_PTR", CatalogCore::Attr(simulation, "SIM_CELL_PTR")->GetObj(0));
    CatalogCore::Attr(c0, "COMBO_EVENT_VALUE")->SetFloat(-1.0e8, 0, 0, 70, nullptr);
    // Scaled by 2, the marker would become -2.0e8 and no longer be recognised as the no value.
    SlopeCellsSegRunoffEvent(slope, "COMBO_EVENT_VALUE", yearly, 2, outputs);
    EXPECT_EQ(yearly->GetFloat(1, 0, 70, nullptr), -1.0e8);
    // Segment 0 held 16 until now; with its cell name unknown it must drop that value.
    CatalogCore::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES")->SetStr("gone", 0, 0, 70, nullptr);
    SlopeCellsSegRunoffEvent(slope, "COMBO_EVENT_VALUE", yearly, 2, outputs);
    EXPECT_EQ(yearly->GetFloat(0, 0, 70, nullptr), -1.0e8);
    SlopeCellsSegRunoffEvent(slope, "NO_SUCH_PARAMETER", yearly, 1, outputs);
    EXPECT_EQ(yearly->GetFloat(1, 0, 70, nullptr), -1.0e8);

    CatalogCore::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    EXPECT_EQ(SlopeCellsSegRunoffEvent(slope, "COMBO_EVENT_VALUE", yearly, 1, outputs), -1);
}

}  // namespace
