// VegCanopyFromBiomass: the cover that a standing residue's biomass gives by the canopy-mass
// curve of its vegetation's senescence period, and the relation that the residue follows from
// that point on.
#include "science/soil/standing_canopy.h"
#include "science/common/constants.h"

#include <cfloat>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "science/common/seg_state.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/common/values.h"

namespace {

constexpr const char* kPerennialWithoutOps = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";
constexpr const char* kForceResCanopy = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_FORCE_RES_CANOPY";

// Positions in CResidue::canopyCurve.
enum CurvePart { kHighMass, kLowMass, kMinCanopy, kCover, kLowCanopy, kHighCanopy, kMinCanopyMass, kBiomass };

double Value(CSubObj* object, const char* name, const char* unit) {
    const double value = GetParamFloat(name, object, 0, 0, kVariantInterval, unit);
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
int PeriodOfDay(const std::vector<double>& starts, int day) {
    int count = 0;
    const int n = static_cast<int>(starts.size());
    while (count < n && starts[count] <= day) ++count;
    return count > 0 ? count - 1 : 0;
}

/// A value of a period; 0 outside the periods.
double At(const std::vector<double>& values, int period) {
    return period >= 0 && period < static_cast<int>(values.size()) ? values[period] : 0;
}

/// The values of a period-indexed attribute in unit, the no value as 0.
std::vector<double> PeriodValues(CAttr* attr, const char* unit) {
    std::vector<double> values;
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i) values.push_back(ValueOr(attr, i, unit, 0));
    return values;
}

/// The values of the vegetation as the instance reaches them, read at the first call.
const CCanopyMassValues::Values& FindValues(CCanopyMassValues& known, const CVegInstance* instance,
                                            CSubObj* vegetation) {
    const bool perennial = instance && instance->whereGetValues == kPerennialWithoutOps;
    if (const CCanopyMassValues::Values* kept = known.Known(vegetation, perennial)) return *kept;
    CCanopyMassValues::Values read;
    CSubObj* values = CanopyMassValues(instance, vegetation);
    auto* senescence = values ? dynamic_cast<CSubObj*>(values->GetOwner()) : nullptr;
    read.usable = GetParamBool(kForceResCanopy, vegetation, 0) != 0 && CSubObj::IsType(senescence, "VEG_SENESCENCE");
    if (read.usable) {
        read.senesMaxCanopy = Value(values, "VEG_CANOPY_MASS_SENES_MAX_CANOPY", "U_PERCENT");
        read.senesMaxMass = Value(values, "VEG_CANOPY_MASS_MASS_AT_SENES_MAX_CANOPY", "U_POUND_P_AC");
        read.overallMaxCanopy = Value(values, "VEG_CANOPY_MASS_OVERALL_MAX_CANOPY", "U_PERCENT");
        read.overallMaxMass = Value(values, "VEG_CANOPY_MASS_OVERALL_BIOMASS_AT_MAX_CANOPY", "U_POUND_P_AC");
        read.c0 = PeriodValues(GetParam("VEG_CANOPY_MASS_C0_VALS", values), "U_PERCENT");
        read.b0 = PeriodValues(GetParam("VEG_CANOPY_MASS_B0_VALS", values), "U_POUND_P_AC");
        read.c1 = PeriodValues(GetParam("VEG_CANOPY_MASS_C1_VALS", values), "U_PERCENT");
        read.b1 = PeriodValues(GetParam("VEG_CANOPY_MASS_B1_VALS", values), "U_POUND_P_AC");
        CAttr* starts = GetParam("VEG_CANOPY_MASS_STARTING_DAYS", values);
        for (int i = 0, n = starts ? starts->GetCount() : 0; i < n; ++i)
            read.startingDays.push_back(starts->GetFloat(i, 0, kVariantInterval, nullptr));
        read.minCanopy = Value(senescence, "VEG_SENESCE_MIN_CANOPY", "U_PERCENT");
    }
    return known.Keep(vegetation, perennial, std::move(read));
}

}  // namespace

void VegCanopyFromBiomass(const CVegInstance* instance, CResidue& record, double biomass, CCanopyMassValues& known) {
    double* curve = record.canopyCurve;
    if (curve[kMinCanopy] + curve[kCover] >= kZeroBelow) return;
    CSubObj* vegetation = record.vegetation ? record.vegetation->GetObj(record.vegetationRow) : nullptr;
    if (!vegetation || !(biomass > kZeroBelow)) return;

    const CCanopyMassValues::Values& values = FindValues(known, instance, vegetation);
    if (!values.usable) return;
    int period = PeriodOfDay(values.startingDays, record.growthDay);
    const double minCanopy = values.minCanopy;
    if (minCanopy > At(values.c0, period) && period > 0) --period;

    const double mass = (instance ? instance->biomassScale : 1.0) * biomass;
    const double cover = CurveTwoThirdsPower(values.overallMaxMass, values.senesMaxMass, At(values.c0, period),
                                             At(values.c1, period), values.senesMaxCanopy, values.overallMaxCanopy, 0,
                                             mass, At(values.b0, period), At(values.b1, period));
    curve[kHighMass] = values.overallMaxMass;
    curve[kLowMass] = values.senesMaxMass;
    curve[kMinCanopy] = curve[kLowCanopy] = minCanopy;
    curve[kCover] = cover;
    curve[kHighCanopy] = values.overallMaxCanopy;
    // Without cover no mass reaches the minimum canopy along the relation: 0.
    curve[kMinCanopyMass] = cover > kZeroBelow ? minCanopy / cover * mass : 0;
    curve[kBiomass] = mass;
}
