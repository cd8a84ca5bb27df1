// The surface cover of the residue that a management's rows add.
#include "science/vegetation/man_res_cover.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/operation.h"
#include "science/vegetation/daily/veg_instance.h"

namespace {

/// The largest cover a residue's effect gives.
constexpr double kMostCoverByEffect = 0.9999;

/// The cover (fraction) of the residue an add-residue process adds, by its residue's choice;
/// current for a choice that gives none. By mass, a negative amount counts as none.
double AddedCover(CSubObj* residue, CSubObj* process, double& amount, double current) {
    const std::string choice = ResidueCoverChoice(residue);
    if (choice == "RES_MASS_COVER_CHOICE_BY_MASS") {
        // The amount is a reference, so the floor of 0 also holds for the later processes of the
        // same row.
        amount = std::max(amount, 0.0);
        const double coefficient = ValueOr(GetParam("RES_COVER_MASS_COEFF", residue), 0, nullptr, 0);
        const double share = process ? ValueOr(GetParam("OP_PERC_EXT_RES_SURF", process), 0, "U_FRACTION", 0) : 0;
        // The cover rises ever more slowly with the mass on the surface: a share of 0.5, 2000
        // lb/ac and a coefficient of 0.0005 give 1 - exp(-0.5), about 0.39. Without a process the
        // share and the cover are 0.
        return 1 - std::exp(-share * amount * coefficient);
    }
    if (choice == "RES_MASS_COVER_CHOICE_BY_COVER")
        return ValueOr(GetParam("RES_COVER_MASS_COVER_VAL", residue), 0, "U_FRACTION", 0);
    if (choice == "RES_MASS_COVER_CHOICE_BY_EFFECT") {
        const double effect = ValueOr(GetParam("RES_COVER_MASS_EFFECT_VAL", residue), 0, "U_FRACTION", 0);
        // Solves effect = 1 - exp(-3.5 * cover) for the cover: an effect of 0.5 gives 0.693 / 3.5,
        // about 0.2. From an effect of about 0.97 on the result would pass 1, and at 1 the
        // logarithm is infinite, so the limit is needed.
        return std::min(kMostCoverByEffect, -std::log(1 - effect) / 3.5);
    }
    return current;
}

}  // namespace

std::string ResidueCoverChoice(CSubObj* residue) {
    CAttr* choice = GetParam("RES_MASS_COVER_CHOICE", residue);
    if (!choice) return {};
    const std::string text = choice->GetStr(0);
    // A choice without a listing cannot be checked and keeps its text.
    return choice->FindChoice(text.c_str()) >= 0 || !choice->GetListing() ? text : choice->GetListing()->GetDefaultText();
}

int FnManOpResAddedCover(CAttr*, CSubObj* management) {
    CAttr* covers = SizedOutput("RES_ADDED_COVER", management);
    if (!management || !covers) return -1;
    CAttr* operations = GetParam("OP_PTR", management);
    CAttr* vegetations = GetParam("VEG_PTR", management);
    CAttr* amounts = GetParam("RES_ADDED", management);
    CAttr* residues = GetParam("EXT_RES_PTR", management);
    const int rows = operations ? operations->GetCount() : 0;
    auto processesOf = [&](int row) {
        CSubObj* operation = ObjectAt(operations, row);
        return operation ? GetParam(kOpProcessPtr, operation) : nullptr;
    };

    // The cover coefficient of the crop in effect: before the first planting, the last one's.
    CVegInstance instance;
    // Each planting overwrites the instance, so the last one's values remain for the rows ahead of
    // the first planting in the loop below.
    for (int row = 0; row < rows; ++row)
        if (CAttr* processes = processesOf(row))
            for (int p = 0, n = processes->GetCount(); p < n; ++p)
                if (processes->GetStr(p) == kProcessBeginGrowth) VegInstanceSetYieldValues(ObjectAt(vegetations, row), &instance, -1);

    int result = 0;
    for (int row = 0; row < rows; ++row) {
        CAttr* processes = processesOf(row);
        if (!processes) continue;
        // Starts without a value on each row, so that no cover passes to the next row and the test
        // after the processes can tell whether a residue gave one.
        double cover = kNoValueFloat;
        double amount = ValueAt(amounts, row, "U_POUND_P_AC", kNoValueFloat);
        bool residueMissing = false;
        for (int p = 0, n = processes->GetCount(); p < n; ++p) {
            const std::string kind = processes->GetStr(p);
            if (kind == kProcessBeginGrowth) {
                VegInstanceSetYieldValues(ObjectAt(vegetations, row), &instance, -1);
            } else if (kind == kProcessAddOtherRes) {
                CSubObj* residue = ObjectAt(residues, row);
                if (residue)
                    cover = AddedCover(residue, processes->GetObj(p), amount, cover);
                else
                    residueMissing = true;
            }
        }
        // The residue walk reports the row; its cover is left as it is.
        if (residueMissing) continue;
        // Worked out after all processes, so a planting anywhere in the row already supplies its
        // coefficient. With 0.001 and 1000 lb/ac the cover is 1 - exp(-1), about 0.63; an amount
        // of 0 leaves the row without a value.
        if (amount != kNoValueFloat && amount != 0 && cover == kNoValueFloat)
            cover = 1 - std::exp(-instance.resCoverMassCoeff * amount);
        result |= covers->SetFloat(cover, row, 0, kVariantInterval, cover == kNoValueFloat ? nullptr : "U_FRACTION");
    }
    return result;
}

ORVIX_REGISTER_FN(FnManOpResAddedCover);
