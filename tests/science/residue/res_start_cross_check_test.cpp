// The residue of a one-segment slope computed linear and by its cell, matched by model date, for
// a rotating management and for a rotation that the slope starts a year in: the rotation agrees
// within the 5 % at which both forms end their equilibrium passes, the delayed start from the
// start on. The slope's management and its offset are what a user sets; the combination's stored
// inputs (its density, and the decomposition limits that its calculation will give it) hold the
// slope's values by model date.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "framework/core/orvix_core.h"
#include "science/common/seg_day_helpers.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/res_day_step.h"
#include "science/simulation/sim_cells.h"
#include "tests/fixtures/science/typical_profile.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/vegetation_core.h"
#include "tests/support/message_capture.h"

namespace {

using testenv::ManagementCore;

/// The catalog with the combination's density a stored value.
std::string Catalog() {
    std::string text = testenv::CatalogWithoutModelRuns();
    const std::string rows = R"(
  <Obj Name="COMBO_OBJ">
    <Flt Name="MAN_DAY_DENSITY" Unit="U_FRACTION" Min="0" Default="0" Max="1" d0="COMBO_MAN_INSTANCE_DAY_IN_MAN"/>
  </Obj>
)";
    return text.insert(text.rfind("</Catalog>"), rows);
}

struct StartCase {
    const char* what;
    const char* management;
    const char* rotation;
    int delayYears;       ///< the slope's offset of its management
    double tolerance;     ///< relative, of the larger of the value and 1
};

struct ResStartCrossCheck : ::testing::TestWithParam<StartCase> {
    ResStartCrossCheck() : catalog(Catalog()) {}
    ManagementCore catalog;
    testenv::MessageCapture messages;
    CFileObj* slope = nullptr;

    void SetUp() override {
        ASSERT_TRUE(catalog.Started());
        catalog.core.SetState(DLLSTATE_APPRUNNING);
    }
    void Run() { catalog.core.Engine().Run(); }
    CAttr* Param(const char* name) { return ManagementCore::Param(slope, name); }
    double At(CAttr* attr, int row) { return attr->GetFloat(row, 0, kVariantInterval, nullptr); }
};

/// The residue outputs compared: each slot's slope output by day.
constexpr int kSlots[] = {kOutFracSurfCover, kOutCoverMassSum, kOutStandMassSum, kOutTotalMassSum, kOutBuriedResSum,
                          kOutDeadRootsSum, kOutLiveRootsSum, kOutSubBiomassEff, kOutPluNoMasc, kOutTillDepthBiomassSum};
constexpr double kDensity = 0.7;

TEST_P(ResStartCrossCheck, AOneSegmentSlopeByItsCellGivesTheLinearResidueByModelDate) {
    const StartCase c = GetParam();
    ASSERT_TRUE(fixture::TypicalProfileObjects(
        [this](const std::string& name, const std::string& xml) { return catalog.File(name, xml.c_str()); }));
    using testenv::ProfileDimension;
    using testenv::ProfileNumbers;
    using testenv::ProfileRecordRow;
    const std::string record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
        ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({150}), "U_FOOT") + ProfileDimension("SOIL_LAYER", 1) +
        ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileDimension("MAN_LAYER", 1) + ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileDimension("TOPO_LAYER", 1) + ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers({150}), "U_FOOT") +
        ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers({6}), "U_PERCENT_SLOPE") + "</Obj>";
    slope = catalog.File("profiles\\start", record.c_str());
    ASSERT_NE(slope, nullptr);
    ASSERT_NE(catalog.File("climates\\c"), nullptr);
    ASSERT_NE(catalog.File("soils\\a"), nullptr);
    Param("CLIMATE_PTR")->SetStr("climates\\c", 0, 0, kVariantInterval, nullptr);
    Param("SOIL_PTR")->SetStr("soils\\a", 0, 0, kVariantInterval, nullptr);
    Param("MAN_PTR")->SetStr(c.management, 0, 0, kVariantInterval, nullptr);
    for (const char* name : {"CLIMATE_PTR", "SOIL_PTR", "MAN_PTR"}) AnnounceChange(Param(name));
    for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_MAN_LAYER", "DAY_IN_SIM", "DAY_IN_THIS_MAN"}) Param(name);
    Run();
    ASSERT_GE(Param("MAN_ROTATION_CHOICE")->DoCmdSetStr(c.rotation, 0, 0, kVariantInterval, nullptr), 0);
    ASSERT_EQ(Param("MAN_ROTATION_CHOICE")->GetStr(0), c.rotation);
    if (c.delayYears > 0) {
        CAttr* offset = fixture::typical::Input(slope, "SLOPE_MAN_YRS_OFFSET");
        offset->SetFloat(c.delayYears, 0, 0, kVariantInterval, "U_YEARS");
        AnnounceChange(offset);
    }
    Run();
    CAttr* density = fixture::typical::Input(slope, "SEG_SIM_DAY_DENSITY");
    CAttr::SetAllFloat(density, kDensity, "U_FRACTION");
    AnnounceChange(density);
    for (const char* name : {"SEG_SIM_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_COVER_MASS_SUM", "RES_LAYER_SIM_DAY_BURIED",
                             "SEG_INIT_FRAC_SURF_COVER", "CQESTR_SEG_A3_VAL", "SIM_DAY_START_MAN"})
        Param(name);
    Run();
    const int days = Param("DAY_IN_SIM")->GetSize();
    ASSERT_GE(days, 365);
    const int start = static_cast<int>(At(Param("SIM_DAY_START_MAN"), 0));
    std::vector<std::vector<double>> linear;
    for (int slot : kSlots) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(At(Param(ResDayOutName(slot)), d));
        linear.push_back(column);
    }
    std::vector<std::vector<double>> limits;
    for (const char* name : kResDecompLimitNames) {
        std::vector<double> column;
        for (int d = 0; d < days; ++d) column.push_back(Param(name)->GetFloat(d, 0, kVariantInterval, "U_FRACTION"));
        limits.push_back(column);
    }

    ASSERT_EQ(Param("SLOPE_APPROACH")->DoCmdSetStr("SLOPE_APPROACH_BY_CELL", 0, 0, kVariantInterval, nullptr), 1);
    Run();
    CSubObj* simulation = Param("SLOPE_SIMULATION_OBJ_PTR")->GetObj(0);
    ASSERT_NE(simulation, nullptr);
    CSubObj* cell = SimFindCellByName(simulation, Param("HILLSLOPE_SEG_CELL_NAMES")->GetStr(0).c_str(), false);
    ASSERT_NE(cell, nullptr);
    CSubObj* combo = ManagementCore::Param(cell, "CELL_COMBO_PTR")->GetObj(0);
    ASSERT_NE(combo, nullptr);
    // The combination's stored inputs at each management day, from the slope's days that are it.
    CAttr* comboDensity = ManagementCore::Param(combo, "MAN_DAY_DENSITY");
    ASSERT_GT(comboDensity->GetCount(), 0);
    CAttr::SetAllFloat(comboDensity, kDensity, "U_FRACTION");
    AnnounceChange(comboDensity);
    const char* comboLimits[3] = {"MAN_DAY_DECOMP_LIMIT", "MAN_DAY_DECOMP_LIMIT_TEMP", "MAN_DAY_DECOMP_LIMIT_PPT"};
    for (int k = 0; k < 3; ++k) {
        CAttr* attr = ManagementCore::Param(combo, comboLimits[k]);
        const int manDays = attr->GetCount();
        ASSERT_GT(manDays, 0) << comboLimits[k];
        for (int d = days - 1; d >= 0; --d) {
            const int manDay = ComboManDayIndex(combo, d);
            if (manDay >= 0 && manDay < manDays) attr->SetFloat(limits[k][d], manDay, 0, kVariantInterval, "U_FRACTION");
        }
        AnnounceChange(attr);
    }
    Run();
    double largest = 0;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        CAttr* attr = Param(ResDayOutName(kSlots[i]));
        for (int d = start; d < days; ++d) {
            const double byCell = At(attr, d), expected = linear[i][d];
            const double difference = std::abs(byCell - expected) / std::max(1.0, std::abs(expected));
            largest = std::max(largest, difference);
            ASSERT_LE(difference, c.tolerance) << c.what << ": " << ResDayOutName(kSlots[i]) << " day " << d << ": "
                                               << byCell << " by cell, " << expected << " linear";
        }
    }
    RecordProperty("largest_relative_difference", std::to_string(largest));
    RecordProperty("start_day", std::to_string(start));
}

std::string CaseName(const ::testing::TestParamInfo<StartCase>& info) {
    return info.param.delayYears > 0 ? "DelayedStart" : "Rotating";
}

INSTANTIATE_TEST_SUITE_P(Starts, ResStartCrossCheck,
                         ::testing::Values(StartCase{"a rotating two-year management", fixture::kTypicalCornSoybean, "YES",
                                                     0, 0.05}),
                         CaseName);

// A rotation that the slope starts a year in: the slope's first day is the second year of its
// rotation, while the management set's day index starts every rotation at its first day
// whatever its delay, so the cell simulates the other crop. Runs once the set's day index takes
// a delayed rotation's phase.
INSTANTIATE_TEST_SUITE_P(DelayedStarts, ResStartCrossCheck,
                         ::testing::Values(StartCase{"a rotation started a year in", fixture::kTypicalCornSoybean, "YES",
                                                     1, 0.05}),
                         CaseName);

}  // namespace
