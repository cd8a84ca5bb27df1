// The daily sediment of a cell gathered from its combinations, through the engine on the real
// catalog: the cells of a slope built by cells on the user's road, which may not be
// calculated while the slope has no management.
#include "science/simulation/cell_sed_loads.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/simulation/sim_cells.h"
#include "tests/science/simulation/cell_build_core.h"

namespace {

CAttr* Param(CSubObj* object, const char* name) { return testenv::SimNetworkCore::Param(object, name); }

// Both loops of the first test go through this list, one to fill the outputs and one to check
// them. An output missing here is neither filled nor checked.
constexpr const char* kOutputs[] = {
    "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_IN", "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_OUT", "CELL_SIM_DAY_HILLSLOPE_SED_LOAD_TRANSFER",
    "CELL_SIM_DAY_CHANNEL_SED_LOAD_IN",   "CELL_SIM_DAY_CHANNEL_SED_LOAD_OUT",   "CELL_SIM_DAY_EXTERNAL_SED_LOAD_OUT",
    "CELL_SIM_DAY_TOTAL_SED_LOAD_IN",     "CELL_SIM_DAY_TOTAL_SED_LOAD_OUT",     "CELL_SIM_DAY_SED_BIN_MASS",
    "CELL_SIM_DAY_SED_BIN_ORIG_CLAY",     "CELL_SIM_DAY_SED_BIN_ORIG_SILT",      "CELL_SIM_DAY_SED_BIN_ORIG_SAND",
    "CELL_SIM_DAY_SED_BIN_ORIG_OM",       "CELL_SIM_DAY_SOIL_LOSS",              "CELL_SIM_DAY_SOIL_LOSS_RATE",
    "CELL_SIM_DAY_DETACH",                "CELL_SIM_DAY_DEGRADE",                "CELL_SIM_DAY_DEGRADE_PER_AREA",
    "CELL_SIM_DAY_DEL_PER_AREA",          "CELL_AVG_ANN_SOIL_LOSS_RATE",         "CELL_AVG_ANN_SED_DEL_RATE"};

// Builds slopes whose cells exist and have their days, but cannot be calculated, which is the
// state both tests start from.
struct CellSedLoads : testenv::CellBuildTest {
    /// The top cell of a slope of two segments built by cells, not ready without a management.
    CSubObj* BuiltTopCell(const std::string& name) {
        // The helper returns a value, so the fatal ASSERT macros cannot be used in it. It reports
        // with EXPECT and returns null, and each caller has to assert the result before using it.
        CFileObj* slope = catalog.Slope(name, {{100, 6, "A"}, {80, 9, "B"}});
        EXPECT_NE(slope, nullptr);
        if (!slope) return nullptr;
        catalog.Build(slope);
        CSubObj* simulation = catalog.Open("simulations\\" + name);
        EXPECT_NE(simulation, nullptr);
        CSubObj* top = simulation ? testenv::SimNetworkCore::Cell(simulation, 0) : nullptr;
        EXPECT_NE(top, nullptr);
        // Both tests rest on this: if the cell were ready, the run would calculate it and the no
        // values expected later would not be a matter of clearing.
        if (top) EXPECT_FALSE(SimObjReadyToCalc(top, 0, 0)) << "a slope without a management";
        return top;
    }
};

TEST_F(CellSedLoads, ACellNotReadyHoldsTheNoValueInEveryOutputAndNothingOfAnEarlierRun) {
    CSubObj* top = BuiltTopCell("two");
    ASSERT_NE(top, nullptr);
    const int days = Param(top, "CELL_DAY_IN_SIM")->GetCount();
    // With no days the loops below would have nothing to compare and the test would pass without
    // having checked anything.
    ASSERT_GT(days, 0);
    // What an earlier run left.
    for (const char* output : kOutputs) {
        CAttr* attr = Param(top, output);
        // 5 is an ordinary number that differs from the no value, so an entry the run leaves
        // untouched shows up in the check below.
        for (int i = 0; i < attr->GetCount(); ++i) attr->SetFloat(5, i, 0, kVariantInterval, nullptr);
    }
    catalog.Run();
    for (const char* output : kOutputs) {
        CAttr* attr = Param(top, output);
        // An output emptied to size 0 would slip through the loop after this, so the size is
        // checked first.
        ASSERT_GT(attr->GetCount(), 0) << output;
        for (int i = 0; i < attr->GetCount(); ++i)
            ASSERT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << output << " " << i;
    }
    EXPECT_EQ(Param(top, "CELL_SIM_DAY_SOIL_LOSS")->GetCount(), days) << "sizes kept";
    // The bins hold one value for each day and sediment class: 10 days and 5 classes would give 50
    // entries, and clearing must not shrink that to the number of days.
    EXPECT_EQ(Param(top, "CELL_SIM_DAY_SED_BIN_MASS")->GetCount(), days * Param(top, "CELL_NUM_SED_CLASSES")->GetCount());
    // The message may have come up while the slope was built or during the run; it must not appear
    // for both.
    EXPECT_LE(testenv::SimNetworkCore::CountShown("MB_SIM_OBJ_NOT_READY(simulations\\two"), 1) << "never told twice";
}

// The events have a size of their own, set by the dates and not by the days of the simulation, so
// their clearing is tested apart from the daily outputs.
TEST_F(CellSedLoads, ACellNotReadyClearsItsRunoffEventsToTheNoValueWithTheirSizesKept) {
    CSubObj* top = BuiltTopCell("events");
    ASSERT_NE(top, nullptr);
    // Three events of an earlier run.
    Param(top, "CELL_RUNOFF_EVENT_DATE")->SetDimSize(3);
    for (const char* name : {"CELL_RUNOFF_EVENT_PPT_DEPTH", "CELL_RUNOFF_EVENT_SED_DEL", "CELL_RUNOFF_EVENT_YEARLY_SR"}) {
        CAttr* attr = Param(top, name);
        for (int i = 0; i < attr->GetCount(); ++i) attr->SetFloat(5, i, 0, kVariantInterval, nullptr);
    }
    // Only the first event's mark is set, as a whole number past the edit road; after the run that
    // same entry must read as no value.
    CAttr::SetIntAt(Param(top, "CELL_RUNOFF_EVENT_TILL_SINCE_LAST"), 1, 0, 0);
    catalog.Run();
    // The three events stay as rows without values. A size of 0 would also be free of old numbers,
    // but it is not what the run is expected to leave.
    ASSERT_EQ(Param(top, "CELL_RUNOFF_EVENT_DATE")->GetCount(), 3) << "sizes kept";
    for (const char* name : {"CELL_RUNOFF_EVENT_DATE", "CELL_RUNOFF_EVENT_PPT_DEPTH", "CELL_RUNOFF_EVENT_SED_DEL",
                             "CELL_RUNOFF_EVENT_YEARLY_SR"}) {
        CAttr* attr = Param(top, name);
        ASSERT_GT(attr->GetCount(), 0) << name;
        for (int i = 0; i < attr->GetCount(); ++i)
            EXPECT_EQ(attr->GetFloat(i, 0, kVariantInterval, nullptr), kNoValueFloat) << name << " " << i;
    }
    // This one is read as text, where the no value shows as "NaN", and not as a "No" that would
    // claim an answer.
    EXPECT_EQ(Param(top, "CELL_RUNOFF_EVENT_TILL_SINCE_LAST")->GetStr(0), "NaN");
    // Two dimensions again: three events times the number of sediment classes. Only the size is
    // checked here, not the values.
    EXPECT_EQ(Param(top, "CELL_RUNOFF_EVENT_SED_CLASS_MASS")->GetCount(), 3 * Param(top, "CELL_NUM_SED_CLASSES")->GetCount());
}

}  // namespace
