// The vegetation instance's construction and reset, its yield-dependent scale factors, and the
// canopy cover of a mass by the two-thirds power curve of the canopy-mass values.
#include "science/vegetation/daily/veg_instance.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

constexpr double kTwoThirds = 0.6666666666666666;
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";

/// Row index of a parameter in unit; 0 when the parameter or the row is missing.
double ParamValue(const char* name, CSubObj* object, const char* unit, int row = 0) {
    // The checks run left to right, so a null object is never passed to GetParam and a row past
    // the end is never read. Callers cannot tell a missing value from a stored 0, which is why the
    // divisors below are tested first.
    CAttr* attr = object ? GetParam(name, object) : nullptr;
    return attr && row >= 0 && row < attr->GetCount() ? attr->GetFloat(row, 0, kVariantInterval, unit) : 0;
}

/// A parameter of the senescence object, found or created there; reported and 0 when neither.
double SenescenceValue(const char* name, CSubObj* senescence, const char* unit) {
    // No null check here, unlike ParamValue: the caller must have a senescence object.
    CAttr* attr = GetParam(name, senescence);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return 0;
    }
    return attr->GetFloat(0, 0, kVariantInterval, unit);
}

}  // namespace

CVegInstance::CVegInstance() {
    Reset();
}

// The attribute pointers are borrowed, so they are dropped and not deleted.
void CVegInstance::Reset() {
    growing = tableDay = daysGrowing = startDay = 0;
    yieldMass = retardSlope = retardYInt = resCoverMassCoeff = 0;
    biomassRemoved = biomassScale = maxBiomassFraction = biomassScaleRoot = senescenceBiomass = 0;
    liveBiomass = deathToFlatPortion = maxLiveCover = 0;
    opKey.clear();
    dateAttr = canopyCoverAttr = liveSurfCoverAttr = fallHeightAttr = rootMassAttr = biomassAttr = nullptr;
    rootMassAddAttr = standResAddAttr = surfResAddByDeathAttr = surfResAddByMechAttr = nullptr;
    yieldRootMassAttr = yieldBiomassAttr = nullptr;
}

// Works in order: biomass from yield, its ratio to the normal biomass, then its share of the
// senescence maximum. VegInstanceCanopyFromMass later reads that share and the root of the scale.
// The yield mass itself is not stored in the instance here.
void VegInstanceSetYieldValues(CSubObj* vegetation, CVegInstance* instance, double yieldMass) {
    if (!vegetation || !instance) return;
    CSubObj* residue = GetParamPtr("VEG_RES", vegetation);
    instance->resCoverMassCoeff = residue ? ParamValue("RES_COVER_MASS_COEFF", residue, nullptr) : 0;
    // The result is dropped; the call matters only as a read of the parameter.
    if (residue) GetParam("RES_CLASS", residue);
    // Written as a negation so that NaN also leaves here. The scales and the two yield attributes
    // then keep their earlier values, while a yield of 0 goes on.
    if (!(yieldMass > -1)) return;

    if (instance->whereGetValues == kPerennialApplied) {
        instance->biomassScale = 1;
        instance->maxBiomassFraction = 1;
        instance->senescenceBiomass = 0;
    } else {
        const double unitMass = ParamValue("VEG_MASS_PER_HARV_UNIT", vegetation, "U_POUND");
        // With 60 lb per unit, 3000 lb/ac becomes 50 units per acre. A missing unit mass gives 0
        // units.
        const double units = unitMass > kZeroBelow ? yieldMass / unitMass : 0;
        // A negative intercept could push the line below 0, so it is cut off here.
        const double biomass = std::max(0.0, VegBiomassFromYield(vegetation, units));
        // A normal yield biomass of 0 gives no finite ratio: the scale stays 0.
        const double normal = ParamValue("VEG_NORMAL_YIELD_BIOMASS", vegetation, "U_POUND_P_AC");
        instance->biomassScale = normal > kZeroBelow ? std::max(0.0, biomass / normal) : 0;

        CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
        double maxBiomass = 0;
        if (senescence) {
            SenescenceValue("VEG_OVERALL_MAX_CANOPY", senescence, "U_PERCENT");
            maxBiomass = SenescenceValue("VEG_OVERALL_MAX_BIOMASS", senescence, "U_POUND_P_AC");
        }
        // Scale times normal gives the yield's biomass back: with biomass 4000, normal 5000 and
        // maximum 8000, the scale is 0.8 and the fraction 0.5.
        instance->maxBiomassFraction =
            maxBiomass > kZeroBelow ? std::max(0.0, instance->biomassScale * normal / maxBiomass) : 0;
        const double yieldBiomass = instance->maxBiomassFraction * maxBiomass;
        const double fraction = senescence ? SenescenceValue("VEG_SENESCE_BIOMASS_FRAC", senescence, "U_FRACTION") : 0;
        instance->senescenceBiomass = fraction > 0.0001 ? fraction * yieldBiomass : 0;
    }
    // Needs a scale of at least 0, which both branches ensure.
    instance->biomassScaleRoot = std::sqrt(instance->biomassScale);
    instance->yieldRootMassAttr = GetParam("ROOT_MASS", vegetation);
    instance->yieldBiomassAttr = GetParam("VEG_BIOMASS", vegetation);
}

double VegBiomassFromYield(CSubObj* vegetation, double yield) {
    const double a = ParamValue("VEG_BIOMASS_COEFF_A", vegetation, nullptr);
    const double b = ParamValue("VEG_BIOMASS_COEFF_B", vegetation, nullptr);
    // A negative slope does not count as a slope here and goes on to the low-yield test.
    if (b >= kZeroBelow) return a + b * yield;
    const double lowYield = ParamValue("VEG_BIOMASS_COEFF_LOW_YIELD", vegetation, "U_NUM_P_ACRE");
    if (!(lowYield > yield)) return a + b * yield;
    // With a low yield of 20 and a low biomass of 1000, a yield of 10 gives 500 lb/ac.
    return ParamValue("VEG_BIOMASS_COEFF_LOW_BIOMASS", vegetation, "U_POUND_P_AC") * yield / lowYield;
}

double VegInstanceCanopyFromMass(CSubObj* values, int day, double mass, const CVegInstance* instance,
                                 int senescent) {
    if (!values) return 0;
    const double fraction = instance ? instance->maxBiomassFraction : 1;
    const double root = instance ? instance->biomassScaleRoot : 1;
    CAttr* starts = GetParam("VEG_CANOPY_MASS_STARTING_DAYS", values);
    int row = 0;
    // Takes the last row starting on or before the day, so the rows must be in ascending order:
    // starts 0, 30, 60 and day 45 give row 1. A day before the first start uses row 0.
    for (int i = 0, n = starts ? starts->GetCount() : 0; i < n && starts->GetIntAt(i, 0) <= day; ++i) row = i;
    const double y0 = ParamValue("VEG_CANOPY_MASS_C0_VALS", values, "U_PERCENT", row);
    const double x0 = ParamValue("VEG_CANOPY_MASS_B0_VALS", values, "U_POUND_P_AC", row);
    const double y1 = ParamValue("VEG_CANOPY_MASS_C1_VALS", values, "U_PERCENT", row);
    const double x1 = ParamValue("VEG_CANOPY_MASS_B1_VALS", values, "U_POUND_P_AC", row);
    const double lowMax = ParamValue("VEG_CANOPY_MASS_SENES_MAX_CANOPY", values, "U_PERCENT");
    const double lowMass = ParamValue("VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", values, "U_POUND_P_AC");
    const double highMax = ParamValue("VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", values, "U_PERCENT");
    const double highMass = ParamValue("VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", values, "U_POUND_P_AC");
    // The curve is defined for the full-size stand, so a mass of 1000 at fraction 0.5 is looked up
    // as 2000. The cover found is then scaled by the root.
    const double x = fraction > kZeroBelow ? mass / fraction : 0;
    return CurveTwoThirdsPower(highMass, lowMass, y0, y1, lowMax, highMax, senescent, x, x0, x1) * root;
}

double CurveTwoThirdsPower(double highMass, double lowMass, double y0, double y1, double lowMax, double highMax,
                           int senescent, double x, double x0, double x1) {
    // An x just under x0, within the tolerance, counts as being at x0 and goes on to the middle
    // curve.
    if (senescent || (x0 > x && !FloatEqualTol(x, x0, -0.01))) {
        const double d = lowMass < kZeroBelow ? highMass : lowMass;
        // Without either mass there is no low curve (and no finite ratio).
        if (!(d > kZeroBelow)) return 0;
        const double r = x / d;
        // With lowMax 40 and lowMass 1000, an x of 125 gives 40 x 0.25 = 10. A negative ratio
        // never reaches the power, which would return NaN.
        return r >= kZeroBelow ? lowMax * std::pow(r, kTwoThirds) : 0;
    }
    if (x < x1) {
        // Rows whose two points share their mass have no middle curve: y0 (no division by 0).
        if (std::fabs(x1 - x0) <= kZeroBelow) return y0;
        const double t = (x - x0) / (x1 - x0);
        // The absolute value is needed because an x let through just below x0 makes t slightly
        // negative. From (1000, 20) to (2000, 60), an x of 1125 gives t 0.125 and a cover of 30.
        return std::fabs(t) < kZeroBelow ? y0 : y0 + (y1 - y0) * std::pow(std::fabs(t), kTwoThirds);
    }
    if (!(highMass > kZeroBelow) || x / highMass < 0) return highMax;
    return highMax * std::pow(x / highMass, kTwoThirds);
}
