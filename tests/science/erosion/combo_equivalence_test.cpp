// A combination that carries the inputs of the first chain's uniform profile (one segment of
// 150 ft at 6 %, R = 100 spread evenly over the year) gives the profile's erosivity, exponents,
// LS at the top and bottom and native classes day by day: the profile's own daily inputs held
// on the combination's days, everything else the engine's own.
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
#include "tests/science/erosion/combo_inputs.h"
#include "tests/science/erosion/first_chain_profile.h"

namespace {

using testenv::ManagementCore;

CAttr* Param(CSubObj* object, const char* name) { return ManagementCore::Param(object, name); }

// Empties the calculation function before writing, so that a later run keeps the held values, and
// announces the change last, so that whatever depends on the parameter is told about the finished
// column. It sets no dimension size; the test does that by hand where it holds a day dimension.
void Hold(CSubObj* object, const char* name, const std::vector<double>& values, const char* unit) {
    CAttr* attr = Param(object, name);
    attr->SetCalcFn("");
    WriteValues(attr, values, unit);
    AnnounceChange(attr);
}

TEST(ComboEquivalence, ACombinationOfTheUniformProfilesInputsGivesItsFactorsDayByDay) {
    ManagementCore catalog{testenv::CatalogWithComboInputs(false)};
    ASSERT_TRUE(catalog.Started());
    CFileObj* slope = nullptr;
    std::vector<std::string> tables = testenv::FirstChainObjectTables();
    tables.push_back(testenv::FirstChainProfileTable("uniform", {150}, {6}));
    // The helper's own fatal assertions would only return from the helper. The wrapper ends the
    // test here instead of letting it go on with a slope that is still null.
    ASSERT_NO_FATAL_FAILURE(testenv::StoreFirstChainProfile(catalog, tables, slope));
    // The returned attributes are dropped: what counts is that each output is asked for on the
    // profile before the run below.
    for (const char* output : {"SEG_SIM_DAY_EROSIVITY", "SIM_DAY_EI", "SEG_SIM_DAY_RILL_EXP", "SEG_SIM_DAY_SLOPE_LENGTH_EXPON",
                               "SEG_SIM_DAY_BETA_LEFT_SIDE", "SEG_SIM_DAY_LS_TOP_VAL", "SEG_SIM_DAY_LS_BOTTOM_VAL",
                               "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SED_NATIVE_MASS_FRAC"})
        Param(slope, output);
    catalog.Run();
    const int days = GetParamSize("DAY_IN_SIM", slope);
    ASSERT_EQ(days, 365);
    // Reads the profile's column at the moment of the call, so it must not be used before the run
    // above has filled it.
    const auto column = [&](const char* name, const char* unit) { return DayColumn(Param(slope, name), 0, days, unit); };

    // The set starts on the profile's first day of the year; management day i is simulation day i.
    CFileObj* set = catalog.File("management-sets\\uniform");
    ASSERT_NE(set, nullptr);
    // Both sides must start on the same day of the year, or day i would take the climate's share
    // of a different day and every erosivity would be shifted.
    Hold(set, "MAN_SET_JULIAN_DAY_START_SIM", {static_cast<double>(GetParamInt("JULIAN_DAY_START_SIM", slope, 0, 0, kVariantInterval, nullptr))}, nullptr);
    CAttr* setDays = Param(set, "MAN_SET_DAY_IN_SIM");
    setDays->SetCalcFn("");
    // The dimension gets its 365 entries before the values go in; the index vector then numbers
    // them 0 to 364.
    setDays->SetDimSize(days);
    std::vector<double> index(days);
    for (int i = 0; i < days; ++i) index[i] = i;
    WriteValues(setDays, index, nullptr);
    AnnounceChange(setDays);
    // The identity mapping: simulation day 10 uses management day 10. This is what allows the
    // profile's simulation-day columns to be held as management-day columns further down.
    Hold(set, "MAN_SET_MAN_DAY_INDEX_IN_SIM", index, nullptr);

    // The name carries the inputs as keys, and the file system opens the combination from it. The
    // steepness of 6 has to match the 6 given to the profile table, and the climate, soil and set
    // must be those the profile uses.
    const std::string name = ComboNameFormat("COMBO_CLIMATE_PTR=\"climates\\even\"", "COMBO_MAN_SET_PTR=\"management-sets\\uniform\"",
                                             "COMBO_CURRENT_SOIL_PTR=\"soils\\silt-loam\"", "COMBO_INITIAL_STEEP=\"6\"",
                                             "COMBO_TYPE=\"COMBO_TYPE_HILLSLOPE\"", nullptr);
    CSubObj* combo = catalog.core.FileSys().OpenByRefName(name.c_str());
    ASSERT_NE(combo, nullptr);
    CAttr* manDays = Param(combo, "COMBO_MAN_INSTANCE_DAY_IN_MAN");
    manDays->SetCalcFn("");
    // One management day for each simulation day. Just the size is set here; the MAN_DAY columns
    // held below have this many entries.
    manDays->SetDimSize(days);
    AnnounceChange(manDays);
    CAttr* soils = Param(combo, "MAN_DAY_SOIL_PTR");
    soils->SetCalcFn("");
    // The soil is a pointer for each day, so the same soil has to be written 365 times; a single
    // entry would leave the other days without it.
    for (int i = 0; i < days; ++i) soils->SetStr("soils\\silt-loam", i, 0, kVariantInterval, nullptr);
    AnnounceChange(soils);
    // Each column is read and written in the same unit, so the number passes through without a
    // conversion of its own.
    Hold(combo, "MAN_DAY_BURIED_RES_SUM", column("SEG_SIM_DAY_BURIED_RES_SUM", "U_LB_P_AC_P_IN"), "U_LB_P_AC_P_IN");
    Hold(combo, "MAN_DAY_DENSITY", column("SEG_SIM_DAY_DENSITY", "U_FRACTION"), "U_FRACTION");
    Hold(combo, "MAN_DAY_PLU", column("SEG_SIM_DAY_PLU", "U_FRACTION"), "U_FRACTION");
    Hold(combo, "MAN_DAY_FRAC_SURF_COVER", column("SEG_SIM_DAY_FRAC_SURF_COVER", "U_PERCENT"), "U_PERCENT");
    // The profile is a single segment that begins at the top of the slope, so the distance to its
    // upper end is zero on each day.
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_TOP", std::vector<double>(days, 0), "U_FOOT");
    Hold(combo, "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", column("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT"), "U_FOOT");
    for (const char* output : {"SIM_DAY_EI_COMBO", "SIM_DAY_EROSIVITY_COMBO", "SIM_DAY_LS_TOP_VAL", "COMBO_NATIVE_PART_CLASS_MASS_FRAC"})
        Param(combo, output);
    // The second run calculates the combination from the held inputs. The profile's outputs were
    // read before it to fill those inputs and are read again after it for the comparison.
    catalog.Run();
    ASSERT_EQ(GetParamSize("COMBO_DAY_IN_SIM", combo), days);

    // A combination's output and the profile's counterpart, both read in the one unit so that the
    // numbers can be compared directly.
    struct Pair {
        const char* combo;
        const char* slope;
        const char* unit;
    };
    const Pair pairs[] = {
        {"SIM_DAY_EI_COMBO", "SIM_DAY_EI", "U_FRACTION"},
        {"SIM_DAY_EROSIVITY_COMBO", "SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM"},
        {"MAN_DAY_RILL_EXP", "SEG_SIM_DAY_RILL_EXP", "U_NONE"},
        {"SIM_DAY_SLOPE_LENGTH_EXPON", "SEG_SIM_DAY_SLOPE_LENGTH_EXPON", "U_FRACTION"},
        {"SIM_DAY_BETA_LEFT_SIDE", "SEG_SIM_DAY_BETA_LEFT_SIDE", "U_NONE"},
        {"SIM_DAY_LS_TOP_VAL", "SEG_SIM_DAY_LS_TOP_VAL", "U_NONE"},
        {"SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_LS_BOTTOM_VAL", "U_NONE"},
    };
    for (const Pair& pair : pairs) {
        const std::vector<double> probe = column(pair.slope, pair.unit);
        // Two columns of zeros would agree without proving anything, so the profile must have at
        // least one positive day.
        EXPECT_GT(*std::max_element(probe.begin(), probe.end()), 0) << pair.slope << ": a profile value to compare";
        const std::vector<double> combos = DayColumn(Param(combo, pair.combo), 0, days, pair.unit, kNoValueFloat);
        const std::vector<double> segments = column(pair.slope, pair.unit);
        // The tolerance is absolute up to a magnitude of 1 and relative above it: 1e-6 for a value
        // of 0.5, 2.5e-4 for a value of 250. The fatal assertion stops at the first day that
        // differs instead of reporting up to 365.
        for (int d = 0; d < days; ++d)
            ASSERT_NEAR(combos[d], segments[d], 1e-6 * std::max(1.0, std::fabs(segments[d]))) << pair.combo << " day " << d;
    }
    const Pair classes[] = {{"COMBO_NATIVE_PART_CLASS_MASS_FRAC", "SED_NATIVE_MASS_FRAC", "U_FRACTION"},
                            {"COMBO_NATIVE_PART_CLASS_DIAMETER", "SED_NATIVE_DIAMETER", "U_MM"},
                            {"COMBO_NATIVE_PART_CLASS_FALL_VEL", "SED_NATIVE_FALL_VEL", "U_FT_P_SEC"},
                            {"COMBO_NATIVE_PART_CLASS_SPECIFIC_GRAV", "SED_NATIVE_SPECIFIC_GRAV", nullptr},
                            {"COMBO_NATIVE_PART_CLASS_CLAY_FRAC", "SED_NATIVE_PART_CLAY_FRAC", "U_FRACTION"},
                            {"COMBO_NATIVE_PART_CLASS_SILT_FRAC", "SED_NATIVE_PART_SILT_FRAC", "U_FRACTION"},
                            {"COMBO_NATIVE_PART_CLASS_SAND_FRAC", "SED_NATIVE_PART_SAND_FRAC", "U_FRACTION"},
                            {"COMBO_NATIVE_PART_CLASS_OM_FRAC", "SED_NATIVE_PART_OM_FRAC", "U_FRACTION"}};
    // The class count is the size of this parameter. It must hold before the loop below, which
    // reads indexes 0 to 4 on both sides.
    ASSERT_EQ(GetParamSize("COMBO_NUM_PART_CLASSES", combo), 5) << "the control's soil aggregates are off";
    for (const Pair& pair : classes)
        for (int c = 0; c < 5; ++c) {
            // Here the index is a particle class, not a day. The small absolute term keeps the
            // tolerance above zero for a fraction of 0; for 0.2 the allowance is 2.01e-7.
            const double expected = Param(slope, pair.slope)->GetFloat(c, 0, kVariantInterval, pair.unit);
            EXPECT_NEAR(Param(combo, pair.combo)->GetFloat(c, 0, kVariantInterval, pair.unit), expected,
                        1e-9 + 1e-6 * std::fabs(expected))
                << pair.combo << " " << c;
        }
}

}  // namespace
