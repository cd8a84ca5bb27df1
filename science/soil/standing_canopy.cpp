// VegCanopyFromBiomass: the cover that a standing residue's biomass gives by the canopy-mass
// curve of its vegetation's senescence period, and the relation that the residue follows from
// that point on.
#include "science/soil/standing_canopy.h"

#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/slope/seg_state.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

constexpr const char* kPerennialWithoutOps = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kForceResCanopy = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_FORCE_RES_CANOPY";

// Positions in CResidue::canopyCurve.
enum CurvePart { kHighMass, kLowMass, kMinCanopy, kCover, kLowCanopy, kHighCanopy, kMinCanopyMass, kBiomass };

double Value(CSubObj* object, const char* name, const char* unit) {
    const double value = GetParamFloat(name, object, 0, 0, kVariantInterval, unit);
    return value == kNoValueFloat ? 0 : value;
}

double ValueAt(CAttr* attr, int index, const char* unit) {
    if (!attr || index < 0 || index >= attr->GetCount()) return 0;
    const double value = attr->GetFloat(index, 0, kVariantInterval, unit);
    return value == kNoValueFloat ? 0 : value;
}

/// The canopy-mass values the record's vegetation gives standing residue: its perennial's for a
/// perennial applied without operations, else its senescence's; null when a link is missing.
CSubObj* CanopyMassValues(const CVegInstance* instance, CSubObj* vegetation) {
    if (instance && instance->whereGetValues == kPerennialWithoutOps) {
        CSubObj* perennial = GetParamPtr("VEG_PERENNIAL_PTR", vegetation);
        return perennial ? GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennial) : nullptr;
    }
    CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
    return senescence ? GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence) : nullptr;
}

/// The period of the day: the last period start not after it (the first period before any).
int PeriodOfDay(CAttr* starts, int day) {
    int count = 0;
    const int n = starts ? starts->GetCount() : 0;
    while (count < n && starts->GetFloat(count, 0, kVariantInterval, nullptr) <= day) ++count;
    return count > 0 ? count - 1 : 0;
}

}  // namespace

void VegCanopyFromBiomass(const CVegInstance* instance, CResidue& record, double biomass) {
    double* curve = record.canopyCurve;
    if (curve[kMinCanopy] + curve[kCover] >= FLT_MIN) return;
    CSubObj* vegetation = record.vegetation ? record.vegetation->GetObj(record.vegetationRow) : nullptr;
    if (!vegetation || !(biomass > FLT_MIN)) return;

    CSubObj* values = CanopyMassValues(instance, vegetation);
    if (GetParamBool(kForceResCanopy, vegetation, 0) == 0) return;
    auto* senescence = values ? dynamic_cast<CSubObj*>(values->GetOwner()) : nullptr;
    if (!CSubObj::IsType(senescence, "VEG_SENESCENCE")) return;
    const double senesMaxCanopy = Value(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "U_PERCENT");
    const double senesMaxMass = Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", "U_POUND_P_AC");
    const double overallMaxCanopy = Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "U_PERCENT");
    const double overallMaxMass = Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", "U_POUND_P_AC");

    CAttr* c0 = GetParam("VEG_CANOPY_MASS_C0_VALS", values);
    CAttr* b0 = GetParam("VEG_CANOPY_MASS_B0_VALS", values);
    CAttr* c1 = GetParam("VEG_CANOPY_MASS_C1_VALS", values);
    CAttr* b1 = GetParam("VEG_CANOPY_MASS_B1_VALS", values);
    int period = PeriodOfDay(GetParam("VEG_CANOPY_MASS_STARTING_DAYS", values), record.growthDay);
    const double minCanopy = Value(senescence, "VEG_SENESCE_MIN_CANOPY", "U_PERCENT");
    if (minCanopy > ValueAt(c0, period, "U_PERCENT") && period > 0) --period;

    const double mass = (instance ? instance->biomassScale : 1.0) * biomass;
    const double cover = CurveTwoThirdsPower(overallMaxMass, senesMaxMass, ValueAt(c0, period, "U_PERCENT"),
                                             ValueAt(c1, period, "U_PERCENT"), senesMaxCanopy, overallMaxCanopy, 0,
                                             mass, ValueAt(b0, period, "U_POUND_P_AC"),
                                             ValueAt(b1, period, "U_POUND_P_AC"));
    curve[kHighMass] = overallMaxMass;
    curve[kLowMass] = senesMaxMass;
    curve[kMinCanopy] = curve[kLowCanopy] = minCanopy;
    curve[kCover] = cover;
    curve[kHighCanopy] = overallMaxCanopy;
    // Without cover no mass reaches the minimum canopy along the relation: 0.
    curve[kMinCanopyMass] = cover > FLT_MIN ? minCanopy / cover * mass : 0;
    curve[kBiomass] = mass;
}
