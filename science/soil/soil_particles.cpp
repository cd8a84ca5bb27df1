// The particle classes, sediment make-up and texture-keyed values of a soil. The classes come
// from the sediment-class relations of the slope science; sand is taken as the rest of clay
// and silt.
#include "science/soil/soil_particles.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/particles.h"
#include "science/common/finite_guard.h"

namespace {

/// A percentage of the soil; 0 when missing or without a value.
double Percent(CSubObj* soil, const char* name) {
    const double value = GetParamFloat(name, soil, 0, 0, kVariantInterval, "U_PERCENT");
    // The threshold lies slightly below 0, so a tiny negative left by rounding passes through
    // unchanged.
    return value < -kZeroBelow ? 0 : value;
}

/// The classes of a soil, each array in class order.
struct SoilClasses {
    // The index is the class: clay, silt, sand, small aggregate, large aggregate, the order in
    // which FnParticleFractions writes the names.
    CFloatArray fraction{kSedClassCount}, clay{kSedClassCount}, silt{kSedClassCount}, sand{kSedClassCount},
        organic{kSedClassCount};
    CFloatArray gravity{kSedClassCount}, fallVelocity{kSedClassCount}, diameter{kSedClassCount};
    double specificSurface = 0;
};

// Both output functions take their classes from here, so the values they publish for one soil
// agree.
SoilClasses ClassesOf(CSubObj* soil) {
    const double clay = Percent(soil, "CLAY"), silt = Percent(soil, "SILT");
    // Taken as the remainder, so the three sum to 100 whatever SAND holds: clay 20 and silt 50
    // give 30. A soil with neither clay nor silt counts as pure sand.
    const double sand = 100 - clay - silt, organic = Percent(soil, "ORGANIC_MATTER");
    SoilClasses classes;
    SedClassDistribution(sand, silt, clay, organic, classes.fraction, classes.clay, classes.silt,
                         classes.sand, classes.organic);
    SedClassDefaults(clay, classes.gravity, classes.fallVelocity, classes.diameter);
    // The order of the percentages differs from the call above. All are doubles, so a swap would
    // compile unnoticed.
    classes.specificSurface = SoilSpecificSurface(silt, clay, sand, organic);
    return classes;
}

/// Stores the class values into an output of the running function through the run's finite
/// guard.
int StoreClasses(const char* name, CFloatArray values, const char* unit, CFiniteGuard& guard) {
    // An output that the running function does not have is skipped and counts as success, so one
    // function can serve runs that ask for only some outputs.
    CAttr* output = GetOutputParam(name);
    if (!output) return 0;
    // The guard must see the values before they are written to the attribute.
    guard.Values(values.GetData(), values.GetSize());
    return values.WriteAttr(values.GetSize(), output, 0, kVariantInterval, unit);
}

void ReportNotFinite(const CFiniteGuard& guard) {
    // Called once after all stores of a run, so the values that the shared guard noted are
    // reported together and not output by output.
    guard.Report("MB_SOIL_CLASS_VALUE_NOT_FINITE", nullptr, nullptr, MSG_ONCE_PER_KEY);
}

/// A texture class and its intake families: the first, or the next one from each clay
/// fraction limit on.
struct IntakeFamilies {
    // clayLimits[k] is the clay fraction from which families[k + 1] applies. Unused families are
    // null and unused limits are 0, so the null test must come before the limit: any clay would
    // pass a limit of 0.
    const char* texture;
    const char* families[3];
    double clayLimits[2];
};

// The limits are fractions, not percentages. A new texture needs its families in order of rising
// clay, since the search stops at the first limit not reached.
const IntakeFamilies kIntakeFamilies[] = {
    {"TEXTURE_SAND", {"INTAKE_FAMILY_SAND"}, {}},
    {"TEXTURE_LOAMY_SAND", {"INTAKE_FAMILY_LOAMY_SAND"}, {}},
    {"TEXTURE_SANDY_LOAM", {"INTAKE_FAMILY_SANDY_LOAM"}, {}},
    {"TEXTURE_LOAM", {"INTAKE_FAMILY_LOAM"}, {}},
    {"TEXTURE_SILT", {"INTAKE_FAMILY_SILT"}, {}},
    {"TEXTURE_SILT_LOAM", {"INTAKE_FAMILY_SILT_LOAM"}, {}},
    {"TEXTURE_SANDY_CLAY_LOAM",
     {"INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_200", "INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_275"},
     {0.275}},
    {"TEXTURE_CLAY_LOAM", {"INTAKE_FAMILY_CLAY_LOAM_GT_275", "INTAKE_FAMILY_CLAY_LOAM_GT_340"}, {0.34}},
    {"TEXTURE_SILTY_CLAY_LOAM",
     {"INTAKE_FAMILY_SILTY_CLAY_LOAM_GT_275", "INTAKE_FAMILY_SILTY_CLAY_LOAM_GT_340"},
     {0.34}},
    {"TEXTURE_SANDY_CLAY", {"INTAKE_FAMILY_SANDY_CLAY_GT_350", "INTAKE_FAMILY_SANDY_CLAY_GT_450"}, {0.45}},
    {"TEXTURE_SILTY_CLAY", {"INTAKE_FAMILY_SILTY_CLAY"}, {}},
    {"TEXTURE_CLAY",
     {"INTAKE_FAMILY_CLAY_GT_400", "INTAKE_FAMILY_CLAY_GT_500", "INTAKE_FAMILY_HEAVY_CLAY_GT_600"},
     {0.5, 0.6}},
};

struct FuelRatio {
    const char* texture;
    double ratio;
};

// A texture that is not listed gets the ratio 1.0 in FnSoilFuelUseRatio, the same as the silt and
// loam entries.
const FuelRatio kFuelRatios[] = {
    {"TEXTURE_SAND", 0.85},           {"TEXTURE_LOAMY_SAND", 0.875},
    {"TEXTURE_SANDY_LOAM", 0.9},      {"TEXTURE_SILT", 1.0},
    {"TEXTURE_SILT_LOAM", 1.0},       {"TEXTURE_LOAM", 1.0},
    {"TEXTURE_SANDY_CLAY_LOAM", 1.1}, {"TEXTURE_CLAY_LOAM", 1.2},
    {"TEXTURE_SANDY_CLAY", 1.225},    {"TEXTURE_SILTY_CLAY_LOAM", 1.25},
    {"TEXTURE_SILTY_CLAY", 1.275},    {"TEXTURE_CLAY", 1.3},
};

/// The part of a size class that the ratio counts: 1 - e^(-0.05 x) of its percentage x.
double SizeTerm(double percent) {
    // Rises from 0 towards 1 and flattens: 20 percent gives 0.632 and 100 percent gives 0.993.
    return 1 - std::exp(-0.05 * percent);
}

}  // namespace

double SoilRillRatio(double sand, double silt, double clay) {
    // The limits also keep the base of the power below from being negative, for which an exponent
    // of 2.5 has no real result.
    const double s = std::clamp(sand, 0.0, 100.0), i = std::clamp(silt, 0.0, 100.0);
    const double c = std::clamp(clay, 0.0, 100.0);
    // For sand 40, silt 40 and clay 20 the terms are 0.236 for silt, 0.346 for sand and 0.044 for
    // clay, together about 0.626.
    return 2.7 * std::pow(i / 100, 2.5) * SizeTerm(i) + s / 100 * SizeTerm(s) + 0.35 * c / 100 * SizeTerm(c);
}

double SoilSpecificSurface(double silt, double clay, double sand, double organic) {
    // Turns percentages into fractions and puts clay before silt, as the called function takes
    // them.
    return SedSpecificSurfaceArea(clay / 100, silt / 100, sand / 100, organic / 100);
}

int FnParticleFractions(CAttr*, CSubObj* soil) {
    if (!soil) return -1;
    int result = 0;
    if (CAttr* names = GetOutputParam("PARTICLE_FRAC_NAME")) {
        // These keys must stay in class order, since index k labels element k of the arrays stored
        // below.
        const char* keys[kSedClassCount] = {"CLAY", "SILT", "SAND", "SMALL_AGGREGATE", "LARGE_AGGREGATE"};
        for (int k = 0; k < kSedClassCount; ++k)
            result |= names->SetStr(TitlesGet(keys[k]), k, 0, kVariantInterval, nullptr);
    }
    const SoilClasses classes = ClassesOf(soil);
    CFiniteGuard notFinite;
    result |= StoreClasses("PARTICLE_FRAC", classes.fraction, "U_FRACTION", notFinite);
    result |= StoreClasses("PARTICLE_FRAC_FALL_VEL", classes.fallVelocity, "U_FT_P_SEC", notFinite);
    result |= StoreClasses("PARTICLE_FRAC_DIA", classes.diameter, "U_MM", notFinite);
    result |= StoreClasses("PARTICLE_FRAC_SG", classes.gravity, nullptr, notFinite);
    // An array of one element lets the single value take the same guarded path as the class
    // arrays.
    CFloatArray surface(1);
    surface[0] = classes.specificSurface;
    result |= StoreClasses("SOIL_SPEC_SURF_AREA", surface, "U_M2_P_G", notFinite);
    ReportNotFinite(notFinite);
    return result;
}

int FnSetSoilSedimentVars(CAttr*, CSubObj* soil) {
    if (!soil) return -1;
    const SoilClasses classes = ClassesOf(soil);
    CFiniteGuard notFinite;
    int result = StoreClasses("SOIL_SED_NATIVE_MASS_FRAC", classes.fraction, "U_FRACTION", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_FALL_VEL", classes.fallVelocity, "U_FT_P_SEC", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_DIAMETER", classes.diameter, "U_MM", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_SPECIFIC_GRAV", classes.gravity, nullptr, notFinite);
    // These four give the make-up of each class, whereas SOIL_SED_NATIVE_MASS_FRAC gives the share
    // of each class in the whole.
    result |= StoreClasses("SOIL_SED_NATIVE_PART_CLAY_FRAC", classes.clay, "U_FRACTION", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_PART_SILT_FRAC", classes.silt, "U_FRACTION", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_PART_SAND_FRAC", classes.sand, "U_FRACTION", notFinite);
    result |= StoreClasses("SOIL_SED_NATIVE_PART_OM_FRAC", classes.organic, "U_FRACTION", notFinite);
    ReportNotFinite(notFinite);
    return result;
}

int FnSoilRillRatio(CAttr*, CSubObj* soil) {
    CAttr* output = GetOutputParam("SOIL_RILL_RATIO");
    if (!soil || !output) return -1;
    // Uses the stored SAND, not the remainder that ClassesOf takes, so the three need not sum to
    // 100 here.
    const double ratio = SoilRillRatio(Percent(soil, "SAND"), Percent(soil, "SILT"), Percent(soil, "CLAY"));
    return output->SetFloat(ratio, 0, 0, kVariantInterval, nullptr);
}

int FnSoilIntakeFamilyGroup(CAttr*, CSubObj* soil) {
    CAttr* output = GetOutputParam("SOIL_INTAKE_FAMILY_GROUP");
    if (!soil || !output) return -1;
    const std::string texture = GetParamStr("TEXTURE_NAME", soil, 0);
    for (const IntakeFamilies& entry : kIntakeFamilies) {
        if (texture != entry.texture) continue;
        int k = 0;
        // Textures with a single family skip the search and never read the clay. For TEXTURE_CLAY
        // with 55 percent, 0.55 reaches 0.5 but not 0.6, so k stops at 1 and gives
        // INTAKE_FAMILY_CLAY_GT_500. A clay exactly at a limit takes the higher family.
        if (entry.families[1]) {
            const double clay = Percent(soil, "CLAY") / 100;
            while (k < 2 && entry.families[k + 1] && clay >= entry.clayLimits[k]) ++k;
        }
        return output->StoreStr(entry.families[k], 0);
    }
    return 0;
}

int FnSoilFuelUseRatio(CAttr*, CSubObj* soil) {
    CAttr* output = GetOutputParam("SOIL_FUEL_USE_RATIO");
    if (!soil || !output) return -1;
    const std::string texture = GetParamStr("TEXTURE_NAME", soil, 0);
    // Stays in force when the texture is empty or not in the table, so an output is written in
    // either case.
    double ratio = 1.0;
    for (const FuelRatio& entry : kFuelRatios)
        if (texture == entry.texture) ratio = entry.ratio;
    return output->SetFloat(ratio, 0, 0, kVariantInterval, nullptr);
}
