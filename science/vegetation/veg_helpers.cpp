// The daily curve number by hydrologic class (built-in coefficient rows per class and Pullman
// flag), cyclic sums and weighted averages of daily attributes, the biomass of a canopy, and
// the phosphorus uptake and management-layer day functions.
#include "science/vegetation/veg_helpers.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

/// The rows of a cyclic range: end - start + 1, or with end < start wrapped over the period.
int CyclicCount(int start, int end, int period) {
    // Both ends count, so with a period of 365 the range 360 to 5 has 5 - 360 + 365 + 1 = 11 rows:
    // 360 to 364 and then 0 to 5.
    return end < start ? end - start + period + 1 : end - start + 1;
}

/// The row k places after start, wrapped at the period.
int CyclicRow(int start, int k, int period) {
    const int row = start + k;
    // Rows are zero-based, so with a period of 365 the place 7 after row 360 is 367 % 365 = 2. A
    // period of 0 or less turns the wrapping off.
    return period > 0 && row >= period ? row % period : row;
}

double ValueOf(CAttr* attr, int row, int column, const char* unit) {
    return attr->GetFloat(row, column, kVariantInterval, unit);
}

}  // namespace

double AttrCyclicSum(CAttr* attr, int start, int end, int period, int column, const char* unit) {
    const int count = CyclicCount(start, end, period);
    if (!attr || count < 1) return 0;
    double sum = 0;
    for (int k = 0; k < count; ++k) sum += ValueOf(attr, CyclicRow(start, k, period), column, unit);
    return sum;
}

double AttrWeightedPeriodAvg(CAttr* weights, CAttr* values, int start, int end, int period, int column,
                             const char* unit) {
    if (!values) return 0;
    const int count = CyclicCount(start, end, period);
    // Leaving here keeps the plain mean below from dividing by a count of zero or less.
    if (count < 1) return ValueOf(values, start, column, unit);
    double total = 0, weighted = 0, plain = 0;
    for (int k = 0; k < count; ++k) {
        const int row = CyclicRow(start, k, period);
        const double value = ValueOf(values, row, column, unit);
        double weight = weights ? weights->GetFloat(row, 0, kVariantInterval, "U_FRACTION") : 0;
        // The negated test also turns a NaN weight into 0, so it cannot spread into the total.
        if (!(weight > kZeroBelow)) weight = 0;
        total += weight;
        if (weight > 0) weighted += weight * value;
        plain += value;
    }
    // Without a weight attribute the total stays 0 and the plain mean is used. Values 10 and 20
    // with weights 0.25 and 0.75 give 17.5; with both weights 0 they give 15.
    return total < 1e-6 ? plain / count : weighted / total;
}

double VegHasCanopySource(CSubObj* vegetation, int day, const CVegInstance* instance) {
    if (day < 0 || !vegetation || !instance) return 0;
    const double canopy =
        AttrInterpolateByDay(GetParam("VEG_DATE", vegetation), day, GetParam("CANOPY_COVER", vegetation), true, true);
    // The mass values are reached through the senescence object, so a vegetation lacking either
    // one yields 0 here, and the caller's total for that day is then the root mass alone.
    CSubObj* senescence = GetParamPtr("VEG_SENESCE_PTR", vegetation);
    CSubObj* values = senescence ? GetParamPtr("VEG_SENES_CANOPY_MASS_VALUES_PTR", senescence) : nullptr;
    return values ? CanopyMassValuesCanopyScaled(values, day, canopy, instance->biomassScale) : 0;
}

int FnVegPUptakePerLBBiomassGrowth(CAttr*, CSubObj* vegetation) {
    if (!vegetation) return 0;
    CVegInstance instance;
    const double units = GetParamFloat("VEG_NUM_HARV_UNITS", vegetation, 0, 0, kVariantInterval, "U_NUM_P_ACRE");
    const double unitMass = GetParamFloat("VEG_MASS_PER_HARV_UNIT", vegetation, 0, 0, kVariantInterval, "U_POUND");
    // The yield is passed as mass per acre: 150 units of 56 lb are 8400. This has to come before
    // the loop, which hands the instance to VegHasCanopySource for its biomass scale.
    VegInstanceSetYieldValues(vegetation, &instance, units * unitMass);

    CAttr* canopy = GetParam("CANOPY_COVER", vegetation);
    CAttr* dates = GetParam("VEG_DATE", vegetation);
    CAttr* roots = GetParam("ROOT_MASS", vegetation);
    double growth = 0, previous = 0;
    for (int row = 0, n = canopy ? canopy->GetCount() : 0; row < n; ++row) {
        const int day = dates && row < dates->GetCount() ? dates->GetIntAt(row, 0) : -1;
        // A row without a usable date leaves previous untouched, so the next dated row is compared
        // with the last dated one.
        if (day < 0) continue;
        const double root = roots && row < roots->GetCount() ? ValueOf(roots, row, 0, "U_POUND_P_AC") : 0;
        const double total = root + VegHasCanopySource(vegetation, day, &instance);
        // Only rises add up, and a fall still lowers previous, so regrowth counts again: totals of
        // 1000, 600 and 900 give 1000 + 300 = 1300. As previous starts at 0, the first dated row
        // adds its whole total.
        if (total > previous) growth += total - previous;
        previous = total;
    }
    CAttr* uptake = GetParam("VEG_TOTAL_P_UPTAKE", vegetation);
    const double total = ValueAt(uptake, 0, "U_POUND_P_AC", 0);
    CAttr* output = GetOutputParam("VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH");
    if (!output) {
        AppMessageBox(kParamNotFoundMessage, "VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH");
        return 0;
    }
    // A chart without growth stores 0 instead of dividing by zero.
    return output->SetFloat(growth > kZeroBelow ? total / growth : 0, 0, 0, kVariantInterval, "U_NONE");
}

int FnManLayerManDayInSim(CAttr*, CSubObj* object) {
    CSubObj* owner = object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr;
    CAttr* days = owner ? GetParamEx("DAY_IN_SIM", owner, 3) : nullptr;
    CAttr* output = days ? GetOutputParam("MAN_DAY_IN_SIM") : nullptr;
    // Equal sizes end the function before any renumbering, so a repeated call reports no change. A
    // missing DAY_IN_SIM also ends here, because output is then null.
    if (!output || output->GetSize() == days->GetSize()) return 0;
    output->SetDimSize(days->GetSize());
    // Numbering follows the resize so that it covers the rows just added.
    FnIndexFromOne(output, object);
    return 1;
}
