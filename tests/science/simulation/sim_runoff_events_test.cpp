// The runoff events of a simulation through the engine on the real catalog: the cells of a
// stored profile switched to cells, the events of the cell draining into the outlet held, the
// simulation's lists following them; a simulation not ready cut to one entry of the no value.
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

struct SimRunoffEvents : testenv::CellChain {
    CSubObj* source = nullptr;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Build("events", {100, 80}, {6, 9}));
        CSubObj* outlet = SimOutletCell(simulation);
        ASSERT_NE(outlet, nullptr);
        source = SimFirstUphillCell(simulation, outlet);
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(GetParamStr("CELL_TYPE", source, 0), "CELL_TYPE_CHANNEL") << "the outlet drains the slope's channel";
    }
    /// Three events held on the source cell: dates, rain depths, till flags and class masses.
    void HoldEvents() {
        CAttr* dates = Param(source, "CELL_RUNOFF_EVENT_DATE");
        dates->SetCalcFn("");
        dates->SetDimSize(3);
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(dates, 40000 + 10 * i, i, 0);
        AnnounceChange(dates);
        CAttr* depth = Param(source, "CELL_RUNOFF_EVENT_PPT_DEPTH");
        depth->SetCalcFn("");
        for (int i = 0; i < 3; ++i) depth->SetFloat(5.0 + i, i, 0, kVariantInterval, "U_MM");
        AnnounceChange(depth);
        CAttr* till = Param(source, "CELL_RUNOFF_EVENT_TILL_SINCE_LAST");
        till->SetCalcFn("");
        for (int i = 0; i < 3; ++i) CAttr::SetIntAt(till, i == 1 ? 1 : 0, i, 0);
        AnnounceChange(till);
        CAttr* mass = Param(source, "CELL_RUNOFF_EVENT_SED_CLASS_MASS");
        mass->SetCalcFn("");
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < mass->Dims().GetSize(1); ++c) mass->SetFloat(i + 0.01 * c, i, c, kVariantInterval, nullptr);
        AnnounceChange(mass);
    }
};

TEST_F(SimRunoffEvents, TheSimulationTakesTheEventsOfTheCellAboveItsOutlet) {
    HoldEvents();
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

struct SimRunoffEventsNotReady : testenv::CellBuildTest {};

TEST_F(SimRunoffEventsNotReady, OneEntryOfTheNoValueEverywhere) {
    CFileObj* slope = catalog.Slope("events", {{100, 6, "A"}, {80, 9, "B"}});
    ASSERT_NE(slope, nullptr);
    catalog.Build(slope);
    CSubObj* simulation = catalog.Open("simulations\\events");
    ASSERT_NE(simulation, nullptr);
    ASSERT_FALSE(SimObjReadyToCalc(simulation, 0, 0));
    // Five events of an earlier run.
    CAttr* dates = testenv::SimNetworkCore::Param(simulation, "SIM_RUNOFF_EVENT_DATE");
    dates->SetDimSize(5);
    for (int i = 0; i < 5; ++i) CAttr::SetIntAt(dates, 40000 + i, i, 0);
    const char* outputs[] = {"SIM_RUNOFF_EVENT_DATE", "SIM_RUNOFF_EVENT_PPT_DEPTH", "SIM_RUNOFF_EVENT_SED_DEL",
                             "SIM_RUNOFF_EVENT_SED_CLASS_MASS", "SIM_NUM_SED_CLASSES"};
    for (const char* name : outputs) testenv::SimNetworkCore::Param(simulation, name);
    catalog.Run();
    EXPECT_EQ(dates->GetCount(), 1);
    EXPECT_EQ(testenv::SimNetworkCore::Param(simulation, "SIM_NUM_SED_CLASSES")->GetCount(), 1);
    for (const char* name : outputs) {
        CAttr* attr = testenv::SimNetworkCore::Param(simulation, name);
        ASSERT_EQ(attr->GetCount(), 1) << name;
        EXPECT_EQ(attr->GetFloat(0, 0, kVariantInterval, nullptr), kNoValueFloat) << name;
    }
    EXPECT_EQ(testenv::SimNetworkCore::Param(simulation, "SIM_RUNOFF_EVENT_TILL_SINCE_LAST")->GetStr(0), "NaN");
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\events"), 1);
}

}  // namespace
