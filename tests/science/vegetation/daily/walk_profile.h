// Test support of the daily vegetation walks: the stored two-segment profile, the planting,
// kill and disk operations and the empty management the engine cases start from, and a chart
// vegetation laid out row by row.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/file_obj.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"
#include "tests/science/vegetation/veg_chart_core.h"

namespace testenv {

/// Stores a profile of two 75 ft segments at 8 %, the operations "operations\\plant" (begin
/// growth), "operations\\kill" (kill) and "operations\\disk" (surface disturbance) and an empty
/// "managements\\m". Call it under ASSERT_NO_FATAL_FAILURE.
inline void StoreWalkProfile(ManagementCore& catalog, const std::string& profile, CFileObj*& slope,
                             CFileObj*& management) {
    const std::string record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science>" + ProfileRecord({75, 75}, {8, 8}) + "</Obj>";
    slope = catalog.File(profile, record.c_str());
    ASSERT_NE(slope, nullptr);
    ASSERT_TRUE(catalog.Operation("operations\\plant", {"OP_PROCESS_BEGIN_GROWTH"}));
    ASSERT_TRUE(catalog.Operation("operations\\kill", {"OP_PROCESS_KILL_CROP"}));
    ASSERT_TRUE(catalog.Operation("operations\\disk", {"OP_PROCESS_DISTURB_SURF"}));
    management = catalog.File("managements\\m");
    ASSERT_NE(management, nullptr);
}

/// One chart row of a test vegetation (%, %, ft, lb/ac, lb/ac).
struct ChartRow {
    int day;
    double canopy, liveCover, fallHeight, rootMass, biomass;
};

/// A chart vegetation scaled 4 times (biomass 20000 lb/ac against a normal 5000 whatever the
/// yield), of the type given, retardance class 3 at every yield and no residue-addition rates.
inline CFileObj* ChartVegetation(ManagementCore& catalog, const std::string& name, const std::vector<ChartRow>& rows,
                                 const char* type = "VEG_TYPE_ANNUAL") {
    CFileObj* vegetation = catalog.Vegetation(name, 56, 150);
    if (!vegetation) return nullptr;
    auto set = [&](const char* parameter, double value, const char* unit, int index = 0) {
        CAttr* attr = ManagementCore::Param(vegetation, parameter);
        attr->SetFloat(value, index, 0, kVariantInterval, unit);
        AnnounceChange(attr);
    };
    // The chart and the yield line are the test's own, not those of the canopy and the points.
    HoldAsEntered(vegetation, kVegYieldOutputs);
    HoldAsEntered(vegetation, kVegChartOutputs);
    set("VEG_BIOMASS_COEFF_A", 20000, nullptr);
    set("VEG_BIOMASS_COEFF_B", 0, nullptr);
    set("VEG_NORMAL_YIELD_BIOMASS", 5000, "U_POUND_P_AC");
    AttrSetStr(ManagementCore::Param(vegetation, "VEG_TYPE"), type, 0, 0, "");
    EXPECT_TRUE(ManagementCore::FlatRetardance(vegetation, "MOD_RETARD")) << "class 3 at every yield";
    CAttr* dates = ManagementCore::Param(vegetation, "VEG_DATE");
    dates->SetDimSize(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = static_cast<int>(i);
        CAttr::SetIntAt(dates, rows[i].day, r, 0);
        set("CANOPY_COVER", rows[i].canopy, "U_PERCENT", r);
        set("LIVE_SURF_COVER", rows[i].liveCover, "U_PERCENT", r);
        set("FALL_HEIGHT", rows[i].fallHeight, "U_FOOT", r);
        set("ROOT_MASS", rows[i].rootMass, "U_POUND_P_AC", r);
        set("VEG_BIOMASS", rows[i].biomass, "U_POUND_P_AC", r);
        for (const char* rate :
             {"STAND_RES_ADD_RATE", "SURF_RES_ADD_BY_DEATH_RATE", "SURF_RES_ADD_BY_MECH_RATE", "ROOTMASS_ADD_BY_DEATH_RATE"})
            set(rate, 0, "U_LB_P_AC_DAY", r);
    }
    AnnounceChange(dates);
    return vegetation;
}

}  // namespace testenv
