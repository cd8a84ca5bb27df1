// The soil-carbon summary of a cell: its combination's daily organic-matter additions summed to
// a yearly addition over whole years, the climate's yearly degree days, and from them the stable
// organic matter and the organic matter at a chosen time in the future.
#include "science/simulation/cell_soil_carbon.h"

#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/simulation/sim_cells.h"

namespace {

constexpr const char* kMassUnit = "U_POUND_P_AC";
constexpr const char* kDegreeDays = "U_CQESTR_DEGREE_DAYS";

/// The sum of the values, no values skipped.
double SumOf(const std::vector<double>& values) {
    // A list that is empty or holds nothing but no values sums to 0, so a sum of 0 does not tell
    // missing days from days that added nothing.
    double sum = 0;
    for (double value : values)
        if (value != kNoValueFloat) sum += value;
    return sum;
}

/// The five outputs in the order stored.
struct CarbonOutputs {
    CAttr* a3 = nullptr;
    CAttr* add = nullptr;
    CAttr* cdd = nullptr;
    CAttr* stable = nullptr;
    CAttr* future = nullptr;
    // Entries may be null where an output was not found, so a caller has to check each one before
    // using it.
    std::vector<CAttr*> All() const { return {a3, add, cdd, stable, future}; }
};

// Each store's result is reduced to 0 or 1 before the OR, so that a negative result does not count
// as a change.
int StoreNoValues(const CarbonOutputs& out) {
    int result = 0;
    for (CAttr* output : out.All())
        if (output) result |= SimNotReadyStore(output) > 0;
    return result;
}

int Store(CAttr* output, double value, const char* unit) {
    // An infinite or undefined result of the exponentials is stored as the no value; a missing
    // output counts as unchanged.
    return output ? WriteEvery(output, std::isfinite(value) ? value : kNoValueFloat, unit) : 0;
}

}  // namespace

// The guard keeps the divisor 1 - e^0 = 0 out of the division. For add 100 and q -0.5 the result
// is 100 / (1 - 0.607), about 254. A positive q makes the divisor, and so the result of a positive
// addition, negative.
double StableOrganicMatter(double add, double q) {
    return std::fabs(q) > kZeroBelow ? add / (1 - std::exp(q)) : 0;
}

// At 0 years the result is the mean itself; with a negative q the gap to the stable value shrinks
// each year. Stable 254, mean 200, q -0.5 and 2 years give 254 - 54 x 0.368, about 234.
double OrganicMatterAt(double stable, double mean, double q, double years) {
    return stable - (stable - mean) * std::exp(q * years);
}

int FnCellCQESTRCalc(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    CarbonOutputs out;
    out.a3 = FnOutput("CELL_CQESTR_A3_VAL", cell);
    out.add = FnOutput("CELL_CQESTR_ANNUAL_SOM_ADD", cell);
    out.cdd = FnOutput("CELL_CQESTR_ANNUAL_CDD", cell);
    out.stable = FnOutput("CELL_CQESTR_STABLE_SOM", cell);
    out.future = FnOutput("CELL_CQESTR_SOM_AT_DESIRED_TIME", cell);
    if (!SimObjReadyToCalc(cell, 0, 0)) {
        const int result = StoreNoValues(out);
        SimNotReadyReport(cell);
        return result;
    }
    CSubObj* combo = ObjectAt(GetParam("CELL_COMBO_PTR", cell), 0);
    if (!combo) return StoreNoValues(out);
    CSubObj* control = ObjectAt(GetParamIfListed("COMBO_SIM_CNTRL_PTR", combo), 0);
    CSubObj* carbon = control ? ObjectAt(GetParamIfListed("SIM_CNTRL_CQESTR_OBJ_PTR", control), 0) : nullptr;
    CAttr* doCalc = carbon ? GetParamIfListed("CQESTR_DO_CALC", carbon) : nullptr;
    // The count is checked before the read, and only a stored 1 turns the calculation on.
    if (!doCalc || doCalc->GetCount() < 1 || doCalc->GetInt(0, 0) != 1) return StoreNoValues(out);
    const double future = ValueOr(GetParamIfListed("CQESTR_DESIRED_TIME_IN_FUTURE", carbon), 0, "U_YEARS", 0);

    const int n = GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    GetParamIfListed("MAN_DAY_CQESTR_ACCT_DEPTH_SOM_MASS_ADD", combo);
    GetParamIfListed("MAN_DAY_CQESTR_ACCT_DEPTH_SOM", combo);
    const double added = SumOf(DayColumn(GetParamIfListed("MAN_DAY_CQESTR_SOM_MASS_ADD", combo), 0, n, kMassUnit, kNoValueFloat));
    const double fullDepth = SumOf(DayColumn(GetParamIfListed("MAN_DAY_CQESTR_FULL_DEPTH_SOM", combo), 0, n, kMassUnit, kNoValueFloat));
    const double a3 = ValueAt(GetParamIfListed("COMBO_CQESTR_A3_VAL", combo), 0, "U_NONE", 0);
    CSubObj* climate = ObjectAt(GetParam("CELL_CLIMATE_PTR", cell), 0);
    const double cdd = SumOf(AttrSeries(climate ? GetParamIfListed("DAILY_CQESTR_DEGREE_DAYS", climate) : nullptr, kDegreeDays));

    // The nearest whole number of years; below half a year there is no yearly addition.
    const int years = static_cast<int>(std::trunc(n / 365.0 + 0.5));
    const bool known = a3 != kNoValueFloat;
    const double add = years > 0 ? added / years : kNoValueFloat;
    double stable = kNoValueFloat, som = kNoValueFloat;
    // The exponent needs a3 and the yearly addition needs a year. At least one year also means n
    // is above 0, which the division by n below relies on.
    if (known && years > 0) {
        const double q = cdd * a3;
        stable = StableOrganicMatter(add, q);
        // The daily full-depth values become their mean over the n days, the starting point of the
        // approach. A stable value that is zero or negative gives 0 instead of a projection.
        som = stable > kZeroBelow ? OrganicMatterAt(stable, fullDepth / n, q, future) : 0;
    }
    // The a3 value and the degree days are stored even when there are too few days for a yearly
    // addition, so those two can hold numbers beside no values.
    int result = Store(out.a3, known ? a3 : kNoValueFloat, "U_NONE");
    result |= Store(out.cdd, cdd, kDegreeDays);
    result |= Store(out.add, add, kMassUnit);
    result |= Store(out.stable, stable, kMassUnit);
    result |= Store(out.future, som, kMassUnit);
    return result;
}

ORVIX_REGISTER_FN(FnCellCQESTRCalc);
