// Test support of the daily residue calculation: a one-segment fallow without rotation whose
// management spreads straw flat on its first day and disks the whole surface 60 days later, the
// disk burying a fixed share of the flat residue (no depth or speed adjustment), on a stored
// profile; its residue outputs calculated through the engine.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "framework/catalog/attr.h"
#include "framework/core/engine.h"
#include "science/management/operation.h"
#include "tests/fixtures/science/typical_profile.h"
#include "tests/science/management/management_core.h"
#include "tests/science/slope/profile_record.h"

namespace testenv {

inline constexpr int kFallowDiskDay = 60;        ///< simulation day of the disking
inline constexpr double kFallowBurial = 0.6;     ///< share of the flat residue the disk buries
inline constexpr double kFallowSpread = 3000;    ///< lb/ac of straw spread
inline constexpr double kFallowDecomp = 0.012;   ///< per day, the straw's surface decomposition
inline constexpr double kFallowCoverMass = 0.00045;  ///< the straw's cover-mass coefficient

/// Stores the fallow's objects and profile ("profiles\\fallow"), runs the engine with its residue
/// outputs bound; the slope. Call it under ASSERT_NO_FATAL_FAILURE.
inline void StoreFallow(ManagementCore& catalog, CFileObj*& slope) {
    using testenv::ProfileDimension;
    using testenv::ProfileNumbers;
    using testenv::ProfileRecordRow;
    auto param = [](CSubObj* object, const char* name) { return ManagementCore::Param(object, name); };
    CFileObj* straw = catalog.File("residues\\straw");
    ASSERT_NE(straw, nullptr);
    param(straw, "RES_MASS_COVER_CHOICE")->SetStr("RES_MASS_COVER_CHOICE_BY_MASS", 0, 0, kVariantInterval, nullptr);
    catalog.Set(straw, "RES_SURF_DECOMP_COEFF", kFallowDecomp, "U_P_DAY");
    catalog.Set(straw, "RES_COVER_MASS_COEFF", kFallowCoverMass, "U_NONE");
    param(straw, "RES_COVER_MASS_COEFF")->SetCalcFn("");
    ASSERT_NE(catalog.Operation("operations\\spread", {"OP_PROCESS_ADD_OTHER_RES"}), nullptr);
    CFileObj* disk = catalog.Operation("operations\\fallow-disk", {"OP_PROCESS_DISTURB_SURF"});
    ASSERT_NE(disk, nullptr);
    CSubObj* process = param(disk, "OP_PROCESS_PTR")->GetObj(0);
    ASSERT_NE(process, nullptr);
    catalog.Set(process, "OP_INCORP_DEPTH", 4, "U_INCH");
    catalog.Set(process, "OP_PERC_SURF_DIST", 100, "U_PERCENT");
    for (const char* name : {"TILL_DEPTH_MIN", "TILL_DEPTH_MAX"}) catalog.Set(process, name, 0, "U_INCH");
    for (const char* name : {"OP_SPEED_MIN", "OP_SPEED_MAX", "OP_SPEED"}) catalog.Set(disk, name, 0, "U_MILES_P_HR");
    CAttr* burial = param(process, "OP_DIST_SURF_BURIAL_COEFF");
    burial->SetCalcFn("");
    burial->SetCustom(true);
    for (int i = 0; i < burial->GetCount(); ++i) burial->SetFloat(kFallowBurial, i, 0, kVariantInterval, "U_FRACTION");
    CFileObj* fallow = catalog.File("managements\\fallow");
    ASSERT_NE(fallow, nullptr);
    ManagementCore::Rows(fallow, {100, 100 + kFallowDiskDay}, {"operations\\spread", "operations\\fallow-disk"},
                         {"", ""});
    param(fallow, "EXT_RES_PTR")->SetStr("residues\\straw", 0, 0, kVariantInterval, nullptr);
    param(fallow, "RES_ADDED")->DoCmdSetStr(std::to_string(kFallowSpread).c_str(), 0, 0, -2, "U_POUND_P_AC");

    const std::string record =
        "<Obj><Type>SLOPE</Type><Science>20231213</Science>" +
        ProfileRecordRow("Flt", "SLOPE_HORIZ", "", ProfileNumbers({100}), "U_FOOT") + ProfileDimension("SOIL_LAYER", 1) +
        ProfileRecordRow("Flt", "SOIL_HORIZ", "SOIL_LAYER", ProfileNumbers({100}), "U_FOOT") +
        ProfileDimension("MAN_LAYER", 1) + ProfileRecordRow("Flt", "MAN_HORIZ", "MAN_LAYER", ProfileNumbers({100}), "U_FOOT") +
        ProfileDimension("TOPO_LAYER", 1) + ProfileRecordRow("Flt", "TOPO_HORIZ", "TOPO_LAYER", ProfileNumbers({100}), "U_FOOT") +
        ProfileRecordRow("Flt", "TOPO_STEEP", "TOPO_LAYER", ProfileNumbers({5}), "U_PERCENT_SLOPE") + "</Obj>";
    slope = catalog.File("profiles\\fallow", record.c_str());
    ASSERT_NE(slope, nullptr);
    ASSERT_NE(catalog.File("climates\\c"), nullptr);
    ASSERT_NE(catalog.File("soils\\a"), nullptr);
    param(slope, "CLIMATE_PTR")->SetStr("climates\\c", 0, 0, kVariantInterval, nullptr);
    param(slope, "SOIL_PTR")->SetStr("soils\\a", 0, 0, kVariantInterval, nullptr);
    param(slope, "MAN_PTR")->SetStr("managements\\fallow", 0, 0, kVariantInterval, nullptr);
    // The management runs once from the first day: nothing lies buried before the disking.
    CAttr* choice = fixture::typical::Input(slope, "MAN_ROTATION_CHOICE");
    choice->SetStr("NO", 0, 0, kVariantInterval, nullptr);
    AnnounceChange(choice);
    for (const char* name : {"SEGMENT", "SEG_MAN", "SEG_SOIL", "SEG_MAN_LAYER", "DAY_IN_SIM", "DAY_IN_THIS_MAN"})
        param(slope, name);
    catalog.core.Engine().Run();
    CAttr* start = fixture::typical::Input(slope, "SIM_DAY_START_MAN");
    start->SetFloat(0, 0, 0, kVariantInterval, nullptr);
    AnnounceChange(start);
    for (const char* name : {"SEG_SIM_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_COVER_MASS_SUM", "SEG_SIM_DAY_BURIED_RES_SUM"})
        param(slope, name);
    catalog.core.Engine().Run();
    ASSERT_EQ(param(slope, "SEGMENT")->GetSize(), 1);
    ASSERT_GT(param(slope, "DAY_IN_SIM")->GetSize(), kFallowDiskDay + 30);
}

}  // namespace testenv
