// The runoff events of a simulation through the engine on the real catalog: the cells of a
// stored profile switched to cells, the events of the cell draining into the outlet and the
// layer values of the hillslope combination above it held, the simulation's lists following
// them; a simulation not ready cut to one entry of the no value.
#include "science/simulation/sim_runoff_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"
#include "tests/science/simulation/cell_chain_fixture.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Builds a two-segment chain and keeps the cell that drains into the outlet. The tests put their
// events on that cell, because the simulation takes its event lists from there and not from the
// outlet itself.
struct SimRunoffEvents : testenv::CellChain {
    CSubObj* source = nullptr;
    void SetUp() override {
        // Lengths 100 and 80 with steepness 6 and 9. A fatal failure inside Build returns from
        // Build alone, so without the wrapper SetUp would go on to use a simulation that was not
        // built.
        ASSERT_NO_FATAL_FAILURE(Build("events", {100, 80}, {6, 9}));
        CSubObj* outlet = SimOutletCell(simulation);
        ASSERT_NE(outlet, nullptr);
        source = SimFirstUphillCell(simulation, outlet);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(GetParamStr("CELL_TYPE", source, 0), "CELL_TYPE_CHANNEL") << "the outlet drains the slope's channel";
    }
    /// Three events held on the source cell: dates, rain depths, till flags and class masses.
    void HoldEvents() {
        // The function is let go first, or the next run could work the held values out again. The
        // dates come before the other arrays because they alone are given a size here; the rest
        // are written at indexes 0 to 2 without one.
        CAttr* dates = Param(source, "CELL_RUNOFF_EVENT_DATE");
        dates->SetCalcFn("");
        dates->SetDimSize(3);
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(dates, 40000 + 10 * i, i, 0);
        AnnounceChange(dates);
        CAttr* depth = Param(source, "CELL_RUNOFF_EVENT_PPT_DEPTH");
        depth->SetCalcFn("");
        // Depths of 5, 6 and 7 mm, stored with their unit named so that the test can read them
        // back in the same unit.
        for (int i = 0; i < 3; ++i) depth->SetFloat(5.0 + i, i, 0, kVariantInterval, "U_MM");
        AnnounceChange(depth);
        CAttr* till = Param(source, "CELL_RUNOFF_EVENT_TILL_SINCE_LAST");
        till->SetCalcFn("");
        // The middle event alone is flagged, so a list shifted by one entry or filled with a
        // single value would not match.
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(till, i == 1 ? 1 : 0, i, 0);
        AnnounceChange(till);
        CAttr* mass = Param(source, "CELL_RUNOFF_EVENT_SED_CLASS_MASS");
        mass->SetCalcFn("");
        // The whole part tells the event and the hundredths the class: event 2, class 3 holds
        // 2.03. A mix-up of the two indexes therefore shows in the value.
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < mass->Dims().GetSize(1); ++c) mass->SetFloat(i + 0.01 * c, i, c, kVariantInterval, nullptr);
        AnnounceChange(mass);
    }
};

TEST_F(SimRunoffEvents, TheSimulationTakesTheEventsOfTheCellAboveItsOutlet) {
    HoldEvents();
    // The returned attributes are dropped; the outputs are asked for here so that they are on the
    // simulation before the run that fills them.
    for (const char* name : {"SIM_RUNOFF_EVENT_DATE", "SIM_RUNOFF_EVENT_PPT_DEPTH", "SIM_RUNOFF_EVENT_TILL_SINCE_LAST",
                             "SIM_RUNOFF_EVENT_SED_CLASS_MASS", "SIM_NUM_SED_CLASSES"})
        Param(simulation, name);
    catalog.Run();
    CAttr* dates = Param(simulation, "SIM_RUNOFF_EVENT_DATE");
    ASSERT_EQ(dates->GetCount(), 3) << "three events everywhere";
    CAttr* classes = Param(simulation, "SIM_NUM_SED_CLASSES");
    CSubObj* control = Param(simulation, "SIM_CNTRL_OBJ_PTR")->GetObj(0);
    ASSERT_NE(control, nullptr);
    const int bins = Param(control, "SIM_CNTRL_NUM_SED_BINS")->GetIntAt(0, 0);
    // With a single bin the first and last class checked below would be the same column.
    ASSERT_GT(bins, 1);
    ASSERT_EQ(classes->GetCount(), bins);
    for (int c = 0; c < bins; ++c) EXPECT_EQ(classes->GetIntAt(c, 0), c + 1) << "labels from 1";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dates->GetIntAt(i, 0), 40000 + 10 * i);
        EXPECT_NEAR(Param(simulation, "SIM_RUNOFF_EVENT_PPT_DEPTH")->GetFloat(i, 0, kVariantInterval, "U_MM"), 5.0 + i, 1e-9);
        EXPECT_EQ(Param(simulation, "SIM_RUNOFF_EVENT_TILL_SINCE_LAST")->GetStr(i), i == 1 ? "Yes" : "No");
        for (int c : {0, bins - 1})
            EXPECT_NEAR(Param(simulation, "SIM_RUNOFF_EVENT_SED_CLASS_MASS")->GetFloat(i, c, kVariantInterval, nullptr),
                        i + 0.01 * c, 1e-9);
    }
}

/// The soil layers come from the hillslope cell above the channel: its combination's residue
/// layers from the third on (n give n - 2), each event on its own management day, read in the
/// outputs' units (a critical shear of 1 lb/ft2 is 47.88 N/m2).
TEST_F(SimRunoffEvents, TheSoilLayersComeFromTheHillslopeCellAboveTheChannel) {
    // These events give the simulation its three dates; the combination's own events, which lead
    // to the soil layers, are held separately below.
    HoldEvents();
    CSubObj* combo = combos[1];
    const int layers = GetParamSize("MAN_RES_LAYERS", combo);
    // The first two residue layers are left out, so more than three are needed to leave at least
    // two: 4 layers give outputs 0 and 1, and the first and last differ.
    ASSERT_GT(layers, 3);
    CAttr* dates = Param(combo, "COMBO_RUNOFF_EVENT_DATE");
    dates->SetCalcFn("");
    // Three events by size alone; their date values are not set, since the layers are looked up
    // through the day indexes held next.
    dates->SetDimSize(3);
    AnnounceChange(dates);
    const int simDays[] = {0, 100, 200};
    CAttr* index = Param(combo, "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX");
    index->SetCalcFn("");
    for (int j = 0; j < 3; ++j) index->SetFloat(simDays[j], j, 0, kVariantInterval, nullptr);
    AnnounceChange(index);
    const int manDays = GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    // The table must reach past 200, the largest of the simulation days used.
    ASSERT_GT(manDays, 200);
    CAttr* erodibility = Param(combo, "RES_LAYER_MAN_DAY_CHEN_ERODIBILITY");
    CAttr* shear = Param(combo, "RES_LAYER_MAN_DAY_CHEN_CRITICAL_SHEAR");
    for (CAttr* attr : {erodibility, shear}) attr->SetCalcFn("");
    for (int m = 0; m < manDays; ++m)
        for (int l = 0; l < layers; ++l) {
            // Day and layer can both be read from the value while there are fewer than 100 layers:
            // day 2, layer 3 holds 203.
            erodibility->SetFloat(m * 100 + l, m, l, kVariantInterval, "U_SEC_P_M");
            // The same shear everywhere, so that its check below tests the unit conversion and not
            // the choice of day or layer.
            shear->SetFloat(1, m, l, kVariantInterval, "U_LB_P_FT2");
        }
    for (CAttr* attr : {erodibility, shear}) AnnounceChange(attr);
    Param(simulation, "SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_ERODIBILITY");
    Param(simulation, "SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_CRITICAL_SHEAR");
    Param(simulation, "SIM_RUNOFF_EVENT_DATE");
    catalog.Run();
    ASSERT_EQ(Param(simulation, "SIM_SOIL_LAYERS")->GetCount(), layers - 2);
    EXPECT_EQ(Param(simulation, "SIM_SOIL_LAYERS")->GetIntAt(0, 0), 1);
    CSubObj* set = Param(combo, "COMBO_MAN_SET_PTR")->GetObj(0);
    ASSERT_NE(set, nullptr);
    CAttr* manIndex = Param(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM");
    // The management set's day table has simulation days as rows; this index picks the
    // combination's own column.
    const int column = Param(combo, "COMBO_MAN_SET_INDEX")->GetIntAt(0, 0);
    CAttr* out = Param(simulation, "SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_ERODIBILITY");
    ASSERT_EQ(out->Dims().GetSize(0), 3);
    for (int j = 0; j < 3; ++j) {
        // Simulation day to management day. The two need not be equal, so the expected value is
        // built from the mapped day.
        const int m = manIndex->GetIntAt(simDays[j], column);
        // First and last output layer. Output layer l is residue index l + 2, so on management day
        // 100 output layer 0 must read 10002.
        for (int l : {0, layers - 3})
            EXPECT_NEAR(out->GetFloat(j, l, kVariantInterval, "U_SEC_P_M"), m * 100 + l + 2, 1e-6)
                << "event " << j << " layer " << l << ": residue layer " << l + 3;
        EXPECT_NEAR(Param(simulation, "SIM_RUNOFF_EVENT_SOIL_LAYER_CHEN_CRITICAL_SHEAR")->GetFloat(j, 0, kVariantInterval, "U_N_P_M2"),
                    47.880259, 1e-3);
    }
}

struct SimRunoffEventsNotReady : testenv::CellBuildTest {};

TEST_F(SimRunoffEventsNotReady, OneEntryOfTheNoValueEverywhere) {
    CFileObj* slope = catalog.Slope("events", {{100, 6, "A"}, {80, 9, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = catalog.Open("simulations\\events");
    ASSERT_NE(simulation, nullptr);
    // Without this the run might fill the lists with real events and the test would say nothing
    // about the cut.
    ASSERT_FALSE(SimObjReadyToCalc(simulation, 0, 0));
    // Five events of an earlier run.
    CAttr* dates = testenv::SimNetworkCore::Param(simulation, "SIM_RUNOFF_EVENT_DATE");
    // Five entries beforehand, so that a count of one afterwards proves a cut and not merely a
    // starting size. The function stays in place here, unlike in HoldEvents, because the run has
    // to replace these dates.
    dates->SetDimSize(5);
    for (int i = 0; i < 5; ++i) CAttr::SetIntAt(dates, 40000 + i, i, 0);
    // The till flags are left out of this list, as their no value is checked as text at the end.
    const char* outputs[] = {"SIM_RUNOFF_EVENT_DATE", "SIM_RUNOFF_EVENT_PPT_DEPTH", "SIM_RUNOFF_EVENT_SED_DEL",
                             "SIM_RUNOFF_EVENT_SED_CLASS_MASS", "SIM_NUM_SED_CLASSES", "SIM_SOIL_LAYERS",
                             "SIM_RUNOFF_EVENT_SOIL_LAYER_VOID_RATIO"};
    for (const char* name : outputs) testenv::SimNetworkCore::Param(simulation, name);
    catalog.Run();
    EXPECT_EQ(dates->GetCount(), 1);
    EXPECT_EQ(testenv::SimNetworkCore::Param(simulation, "SIM_NUM_SED_CLASSES")->GetCount(), 1);
    EXPECT_EQ(testenv::SimNetworkCore::Param(simulation, "SIM_SOIL_LAYERS")->GetCount(), 1);
    for (const char* name : outputs) {
        CAttr* attr = testenv::SimNetworkCore::Param(simulation, name);
        ASSERT_EQ(attr->GetCount(), 1) << name;
        // Read without a unit, so the no value is compared exactly as stored and not after a
        // conversion.
        EXPECT_EQ(attr->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
    }
    EXPECT_EQ(testenv::SimNetworkCore::Param(simulation, "SIM_RUNOFF_EVENT_TILL_SINCE_LAST")->GetStr(0), "NaN");
    // Several outputs meet the same simulation that is not ready, yet the message may be shown at
    // most once; no message at all passes too.
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\events"), 1);
}

}  // namespace
