// A hillslope combination that carries the inputs of the first chain's uniform profile (one
// segment of 150 ft at 6 %) gives the profile's curve numbers, water depths, runoff values and
// erodibility day by day, the unadjusted curve number but limited to 100: the profile's cover,
// roughness, density, biomass, flow-roughness, irrigation and runoff-adjustment series and its
// erosivity held on the combination's days, everything else the engine's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/combo_name.h"
#include "framework/core/file_sys.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    ASSERT_NE(attr, nullptr) << name;
    attr->SetCalcFn("");
    attr->SetCustom(true);
    WriteValues(attr, values, unit);
    AnnounceChange(attr);
}

/// A combination series and its segment twin on the profile, in one unit.
struct Pair {
    const char* combo;
    const char* slope;
    const char* unit;
    bool positive = true;  ///< the profile has a value above 0 to compare on some day
};

/// The profile's daily inputs of the hydrology that other areas give a combination.
constexpr Pair kHeldInputs[] = {
    {"MAN_DAY_FRAC_SURF_COVER", "SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION"},
    {"MAN_DAY_NON_EROD_COVER", "SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION"},
    {"MAN_DAY_NON_EROD_COVER_PERM", "SEG_SIM_DAY_NON_EROD_COVER_PERM", "U_FRACTION"},
    {"MAN_DAY_ROUGHNESS", "SEG_SIM_DAY_ROUGHNESS", "U_INCH"},
    {"MAN_DAY_DENSITY", "SEG_SIM_DAY_DENSITY", "U_FRACTION"},
    {"MAN_DAY_SUB_BIOMASS_SUM", "SEG_SIM_DAY_SUB_BIOMASS_SUM", "U_KG_P_HA"},
    {"MAN_DAY_LIVE_BIOMASS", "SEG_SIM_DAY_LIVE_BIOMASS", "U_KG_P_HA"},
    {"MAN_DAY_COVER_MASS_SUM", "SEG_SIM_DAY_COVER_MASS_SUM", "U_KG_P_HA"},
    {"MAN_DAY_MANNINGS_N", "SEG_SIM_DAY_MANNINGS_N", "U_NONE"},
    {"MAN_DAY_COVER_ROUGH_N", "SEG_SIM_DAY_COVER_ROUGH_N", "U_NONE"},
    {"MAN_DAY_TRANSPORT_FACTOR", "SEG_SIM_DAY_TRANSPORT_FACTOR", "U_NONE"},
    {"MAN_DAY_IRRIG_DEPTH", "SEG_SIM_DAY_IRRIG_DEPTH", "U_INCH"},
    {"MAN_DAY_RUNOFF_ADJUSTMENT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", "U_NONE"},
};

/// What the combination must give as the profile does.
constexpr Pair kCompared[] = {
    {"SIM_DAY_ADJUSTED_CN", "SEG_SIM_DAY_ADJUSTED_CN", "U_NONE"},
    {"MAN_DAY_TOTAL_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_WATER_DEPTH", "U_INCH"},
    {"MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "U_INCH"},
    {"SIM_DAY_RUNOFF", "SEG_SIM_DAY_RUNOFF", "U_INCH"},
    {"SIM_DAY_RAINFALL_EXCESS", "SEG_SIM_DAY_RAINFALL_EXCESS", "U_RATE_FT_P_SEC"},
    {"SIM_DAY_DISCHARGE", "SEG_SIM_DAY_DISCHARGE", "U_FT3_P_FT_P_SEC"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT", false},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT"},
    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT"},
    {"MAN_DAY_ERODIBILITY", "SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD"},
    {"MAN_DAY_EROD_NO_IRRIG", "SEG_SIM_DAY_EROD_NO_IRRIG", "U_ENGLISH_EROD"},
    {"MAN_DAY_ERODIBILITY_RATIO", "SEG_SIM_DAY_ERODIBILITY_RATIO", "U_NONE"},
};

TEST(ComboHydrologyEquivalence, ACombinationOfTheUniformProfilesInputsGivesItsHydrologyDayByDay) {
    ManagementCore catalog{};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    tables.push_back(testenv::FirstChainProfileTable("uniform", {150}, {6}));
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    for (const Pair& pair : kHeldInputs) Param(slope, pair.slope);
    for (const Pair& pair : kCompared) Param(slope, pair.slope);
    Param(slope, "SEG_SIM_DAY_CN");
    catalog.Run();
    const int days = GetParamSize("DAY_IN_SIM", slope);
    ASSERT_EQ(days, 365);
    const auto column = [&](const char* name, const char* unit) { return DayColumn(Param(slope, name), 0, days, unit); };

    // The set starts on the profile's first day of the year; management day i is simulation day i.
    CFileObj* set = catalog.File("management-sets\\uniform");
    ASSERT_NE(set, nullptr);
    Hold(set, "MAN_SET_JULIAN_DAY_START_SIM",
         {static_cast<double>(GetParamInt("JULIAN_DAY_START_SIM", slope, 0, 0, kVariantInterval, nullptr))}, nullptr);
    CAttr* setDays = Param(set, "MAN_SET_DAY_IN_SIM");
    setDays->SetCalcFn("");
    setDays->SetDimSize(days);
    std::vector<double> index(static_cast<size_t>(days));
    for (int i = 0; i < days; ++i) index[static_cast<size_t>(i)] = i;
    WriteValues(setDays, index, nullptr);
    AnnounceChange(setDays);
    Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", index, nullptr);
    const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\even\"", "COMBO_MAN_SET_PTR=\"management-sets\\uniform\"",
                                             "COMBO_CURRENT_SOIL_PTR=\"soils\\silt-loam\"", "COMBO_INITIAL_STEEP=\"6\"",
                                             "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    manDays->SetCalcFn("");
    manDays->SetDimSize(days);
    AnnounceChange(manDays);
    CAttr* soils = Param(combo, "MAN_DAY_SOIL_PTR");
    soils->SetCalcFn("");
    for (int i = 0; i < days; ++i) soils->SetStr("soils\\silt-loam", i, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    Hold(combo, "COMBO_LENGTH", {150}, "U_FOOT");
    // The day's erosivity is the erosion's (its own equivalence is the erosion's test).
    Hold(combo, "SIM_DAY_EROSIVITY_COMBO", column("SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM"), "U_ENGLISH_EROS_STORM");
    for (const Pair& pair : kHeldInputs) Hold(combo, pair.combo, column(pair.slope, pair.unit), pair.unit);
    for (const Pair& pair : kCompared) Param(combo, pair.combo);
    Param(combo, "SIM_DAY_CN");
    catalog.Run();
    ASSERT_EQ(GetParamSize("COMBO_DAY_IN_SIM", combo), days);

    for (const Pair& pair : kCompared) {
        const std::vector<double> segments = column(pair.slope, pair.unit);
        const std::vector<double> combos = DayColumn(Param(combo, pair.combo), 0, days, pair.unit, kNoValueFloat);
        if (pair.positive)
            EXPECT_GT(*std::max_element(segments.begin(), segments.end()), 0) << pair.slope << ": a profile value to compare";
        int differing = 0;
        for (int d = 0; d < days; ++d) {
            const double expected = segments[static_cast<size_t>(d)], got = combos[static_cast<size_t>(d)];
            if (std::fabs(got - expected) > 1e-6 * std::max(1.0, std::fabs(expected))) {
                if (differing++ < 3) ADD_FAILURE() << pair.combo << " day " << d << ": " << got << " against " << expected;
            }
        }
        EXPECT_EQ(differing, 0) << pair.combo;
    }
    // The unadjusted curve number differs only where the profile's passes 100.
    const std::vector<double> cn = DayColumn(Param(combo, "SIM_DAY_CN"), 0, days, nullptr, kNoValueFloat);
    const std::vector<double> segmentCn = column("SEG_SIM_DAY_CN", nullptr);
    for (int d = 0; d < days; ++d)
        ASSERT_NEAR(cn[static_cast<size_t>(d)], std::min(segmentCn[static_cast<size_t>(d)], 100.0), 1e-6) << "day " << d;
}

}  // namespace
