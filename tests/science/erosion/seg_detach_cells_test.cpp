// The daily detachment of a slope by cells, on the slope fragment and a small catalog of a
// simulation with two cells: each segment's days copied from its cell, the no value kept.
#include <gtest/gtest.h>

#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "science/erosion/soil_loss_summaries.h"
#include "science/erosion/seg_detach.h"
#include "tests/science/slope/cell_catalog.h"
#include "tests/science/slope/day_inputs.h"
#include "tests/support/catalog_core.h"
#include "tests/support/test_env.h"

namespace {

using testenv::CatalogCore;

constexpr double kNoValue = -1.0e8;

std::string Catalog() {
    return testenv::SlopeCellCatalog(
        {R"(    <Flt Name="CELL_SIM_DAY_DETACH" Unit="U_TON_P_AC" Min="-10000000" Default="0" Max="100000" d0="4"/>
)",
         "", ""});
}

TEST(SlopeSimulationCells, EachSegmentTakesItsCellsDaysAndANoValueDayStays) {
    CatalogCore catalog{Catalog()};
    ASSERT_TRUE(catalog.Started());
    catalog.core.SetState(DLLSTATE_APPRUNNING);
    CSubObj* slope = catalog.Obj("SLOPE", "profiles\\s");
    // The segments and days are held, and the target, which the test writes through the helper
    // itself, with every output of their functions.
    for (const char* name : {"SEGMENT", "DAY_IN_SIM", "SEG_SIM_DAY_DETACH"}) testenv::HoldFnOutputs(slope, name);
    CatalogCore::Attr(slope, "SEGMENT")->SetDimSize(2);
    CatalogCore::Attr(slope, "DAY_IN_SIM")->SetDimSize(4);
    CAttr* target = CatalogCore::Attr(slope, "SEG_SIM_DAY_DETACH");
    EXPECT_EQ(SlopeSimulationCells(slope, 4, 2, "CELL_SIM_DAY_DETACH", target, "U_TON_P_AC", 1.0), -1)
        << "no simulation object";

    CSubObj* simulation = catalog.Obj("SIMULATION_OBJ", "simulations\\s");
    CAttr* names = CatalogCore::Attr(simulation, "SIM_CELL_NAME");
    CAttr* cells = CatalogCore::Attr(simulation, "SIM_CELL_PTR");
    for (int c = 0; c < 2; ++c) {
        names->SetStr(("c" + std::to_string(c)).c_str(), c, 0, 70, nullptr);
        CAttr* days = CatalogCore::Attr(cells->GetObj(c), "CELL_SIM_DAY_DETACH");
        for (int d = 0; d < 4; ++d) days->SetFloat(c == 1 && d == 2 ? kNoValue : 10.0 * c + d, d, 0, 70, "U_TON_P_AC");
    }
    CAttr* segmentCells = CatalogCore::Attr(slope, "HILLSLOPE_SEG_CELL_NAMES");
    segmentCells->SetStr("c1", 0, 0, 70, nullptr);
    segmentCells->SetStr("c0", 1, 0, 70, nullptr);
    CatalogCore::Attr(slope, "SLOPE_SIMULATION_OBJ_PTR")->SetEntryObj(0, simulation);

    EXPECT_EQ(SlopeSimulationCells(slope, 4, 2, "CELL_SIM_DAY_DETACH", target, "U_TON_P_AC", 2.0), 1);
    const double segment0[] = {20, 22, kNoValue, 26};
    for (int d = 0; d < 4; ++d) {
        EXPECT_DOUBLE_EQ(target->GetFloat(d, 0, 70, "U_TON_P_AC"), segment0[d]) << d;
        EXPECT_DOUBLE_EQ(target->GetFloat(d, 1, 70, "U_TON_P_AC"), 2.0 * d) << d;
    }
    // The rate of segment 0 leaves the no-value day out of the sum but not out of the days.
    EXPECT_DOUBLE_EQ(SegSimDayDetachPortion(0, 4, target, "U_TON_P_AC"), 68.0);
}

}  // namespace
