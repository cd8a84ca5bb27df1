// The runoff events of a slope calculated by cells, on the slope fragment and a small catalog of
// a simulation with two cells: the dates are those of its first segment's cell's combination,
// the dimension brought to their count, and the slope's own event values hold the no value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/core/sub_obj.h"
#include "science/common/constants.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/support/message_capture.h"

namespace {

CAttr* Param(CSubObj* object, const char* name) { return object->GetAttr(name, GA_CREATE | GA_BOUND); }

std::string Catalog() {
    const std::string combo = R"(    <Dte Name="COMBO_RUNOFF_EVENT_DATE" Unit="U_MMDDYY" Min="0" Default="0" Max="200000000"/>
)";
    const std::string slope = R"(    <Dte Name="SLOPE_RUNOFF_EVENT_DATE" Fn="FN_SLOPE_RUNOFF_EVENT_DATE" Unit="U_MMDDYY" Min="0" Default="1" Max="200000000"/>
    <Flt Name="SLOPE_RUNOFF_EVENT_PPT_DEPTH" Fn="FN_SLOPE_RUNOFF_EVENT_VALS" Unit="U_MM" Min="0" Default="0" Max="100000" d0="SLOPE_RUNOFF_EVENT_DATE"/>
  </Obj>
  <CalcFns>
    <Fn Name="FN_SLOPE_RUNOFF_EVENT_DATE" Code="FnSlopeRunoffEventDate"/>
    <Fn Name="FN_SLOPE_RUNOFF_EVENT_VALS" Code="FnSlopeRunoffEventVals"/>
  </CalcFns>
  <Obj Name="SLOPE">
)";
    return testenv::SlopeCellCatalog({"", combo, slope});
}

int RunFnOf(CSubObj* slope, const char* output) {
    CFn* fn = Param(slope, output)->GetFn();
    return fn ? fn->Calc(nullptr, 0) : -2;
}

TEST(RunoffEventsByCell, TheSlopeTakesTheEventDatesOfItsFirstCellsCombinationAndNoValuesOfItsOwn) {
    testenv::PtrCore catalog{Catalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    testenv::MessageCapture messages;
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    const std::vector<std::vector<int>> dates = {{2000}, {1001, 1003, 1005}};
    CAttr* cells = testenv::SetTwoCellSlope(catalog, slope, [&](CSubObj* combo, int c) {
        CAttr* events = Param(combo, "COMBO_RUNOFF_EVENT_DATE");
        events->SetDimSize(static_cast<int>(dates[c].size()));
        for (size_t j = 0; j < dates[c].size(); ++j) CAttr::SetIntAt(events, dates[c][j], static_cast<int>(j), 0);
    });
    // An earlier approach's single event.
    Param(slope, "SLOPE_RUNOFF_EVENT_DATE")->SetFloat(7, 0, 0, kVariantInterval, nullptr);
    Param(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH")->SetFloat(7, 0, 0, kVariantInterval, nullptr);

    EXPECT_GE(RunFnOf(slope, "SLOPE_RUNOFF_EVENT_DATE"), 0);
    CAttr* slopeDates = Param(slope, "SLOPE_RUNOFF_EVENT_DATE");
    ASSERT_EQ(slopeDates->GetCount(), 3) << "segment 0 is on cell c1";
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(slopeDates->GetFloat(j, 0, kVariantInterval, nullptr), dates[1][static_cast<size_t>(j)]) << j;
    EXPECT_GE(RunFnOf(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH"), 0);
    CAttr* depth = Param(slope, "SLOPE_RUNOFF_EVENT_PPT_DEPTH");
    ASSERT_EQ(depth->GetCount(), 3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(depth->GetFloatAt(j, kVariantInterval, nullptr), kNoValueFloat) << j;

    Param(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, nullptr);
    for (int c = 0; c < 2; ++c) Param(cells->GetObj(c), "CELL_COMBO_PTR")->SetEntryObj(0, nullptr);
}

}  // namespace
