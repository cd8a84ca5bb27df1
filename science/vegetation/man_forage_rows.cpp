// The forage-removal columns of a management's rows that the perennial model's curves give.
#include "science/vegetation/man_forage_rows.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/vegetation/perennial/modveg_curves.h"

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

ORVIX_REGISTER_FN(FnManOpVegNewBiomassMinHtFullRemoval);
