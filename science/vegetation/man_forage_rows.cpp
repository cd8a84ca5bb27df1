// The columns of a management's rows that the vegetation's models give: the height below which
// a forage removal takes everything and the largest canopy of a planting's yield.
#include "science/vegetation/man_forage_rows.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial/modveg_curves.h"

namespace {

// Fills two columns of a management's rows through registered functions that size or fetch the
// output and write it row by row. One looks up a height in inches from the row's removal-impact
// text. The other loads the planting's yield into a temporary vegetation instance and scales the
// largest chart canopy by the factor found there. A row without an answer gets the no-value
// marker, written without a unit, so it stays distinct from a real zero.
constexpr const char* kPerennialApplied = "VEG_CHOICE_WHERE_GET_VALUES_PERENNIAL_APPLY_WO_OPS";

/// The largest canopy (%) of a row's planting at its yield; no value for none.
double RowMaxCanopy(CSubObj* management, CSubObj* vegetation, CAttr* units, int row) {
    // Leaves before the yield check, so the stored units of such a row are not touched.
    if (!vegetation || GetParamStr("VEG_CHOICE_WHERE_GET_VALUES", vegetation, 0) == kPerennialApplied)
        return kNoValueFloat;
    double yield = ValueAt(units, row, "U_NUM_P_ACRE", kNoValueFloat);
    ManOpVegStoredYieldCheck(management, vegetation, yield, units, row, false);
    CVegInstance instance;
    // The instance takes a mass, so harvest units are multiplied by pounds per unit: 150 units at
    // 56 pounds give 8400. A missing unit mass counts as 0.
    VegInstanceSetYieldValues(vegetation, &instance,
                              yield * ValueOr(GetParam("VEG_MASS_PER_HARV_UNIT", vegetation), 0, "U_POUND", 0));
    int at = 0;
    const double largest = AttrMaxIndex(GetParam("CANOPY_COVER", vegetation), at, "U_PERCENT");
    // The scaled canopy can pass full cover: 1.3 times 85 is 110.5 and is cut to 100, while 0.5
    // times 80 stays 40.
    return std::clamp(instance.biomassScaleRoot * largest, 0.0, 100.0);
}

}  // namespace

int FnManOpVegNewBiomassMinHtFullRemoval(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL", management);
    if (!out) return 1;
    CAttr* impacts = GetParam("MAN_OP_VEG_NEW_BIOMASS_REMOVAL_HT_IMPACT", management);
    for (int row = 0, n = out->GetCount(); row < n; ++row) {
        const std::string impact = TextAt(impacts, row);
        if (impact.empty())
            out->SetFloat(kNoValueFloat, row, 0, kVariantInterval, nullptr);
        else
            out->SetFloat(PerennRemovalHtImpactCoeff(impact), row, 0, kVariantInterval, "U_INCH");
    }
    return 1;
}

int FnManOpVegMaxCanopy(CAttr*, CSubObj* management) {
    CAttr* out = SizedOutput("MAN_OP_VEG_MAX_CANOPY", management);
    if (!out) return 0;
    // Fetched only for the read; the result is not used.
    GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* units = GetParam("MAN_OP_VEG_NUM_HARV_UNITS", management);
    int result = 0;
    for (int row = 0, n = vegetations ? vegetations->GetCount() : 0; row < n; ++row) {
        const double canopy = RowMaxCanopy(management, ObjectAt(vegetations, row), units, row);
        result |= out->SetFloat(canopy, row, 0, kVariantInterval, canopy == kNoValueFloat ? nullptr : "U_PERCENT");
    }
    return result;
}

ORVIX_REGISTER_FN(FnManOpVegNewBiomassMinHtFullRemoval);
ORVIX_REGISTER_FN(FnManOpVegMaxCanopy);
