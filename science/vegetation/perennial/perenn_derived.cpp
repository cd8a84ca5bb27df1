// Values of the perennial sub-object derived from its other inputs (initial growth portion,
// treat-as-mature, minimum height of full removal, ideal canopy covers) and the validations of
// its forage inputs.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/vegetation/perennial.h"
#include "science/vegetation/perennial/modveg_curves.h"

namespace {

// Values are computed from catalog parameters of one perennial sub-object and stored straight into
// its output attributes. The derivations hand back the result of their stores, joined by OR where
// several rows are written, and 0 when an output they need is absent. The validators judge a typed
// text before it is accepted: 1 lets it through, while 0 refuses it after a message, with the
// nearest allowed value already stored in the edited row. An attribute without an owner object has
// nothing to be compared with, so its text is accepted.
constexpr const char* kAnnualModelled = "VEG_TYPE_ANNUAL_MODELED";

/// A value of the attribute's object at the index in unit; 0 when missing.
double SiblingValue(CSubObj* object, const char* name, int index, const char* unit) {
    // A missing attribute and an index outside its rows both read as 0, so in the validators an
    // absent sibling neither uses up any share nor sets a positive least height.
    CAttr* attr = object ? GetParamEx(name, object, GA_FIND_ONLY | GA_QUIET) : nullptr;
    return attr && index >= 0 && index < attr->GetCount() ? attr->GetFloat(index, 0, kVariantInterval, unit) : 0;
}

/// A typed text in the attribute's template unit converted into unit.
double TypedValue(CAttr* attr, const char* text, int index, const char* unit) {
    return CAttr::TextToFloat(attr, text, index, unit);
}

// The no-value marker is an ordinary number to the formatter, so it is caught first and shown as
// NaN; other values get one decimal.
const char* NumberOrNaN(double value) {
    return value == kNoValueFloat ? "NaN" : FloatNumberText(value, "%3.1f");
}

}  // namespace

// Types other than the two tested leave the output untouched.
int FnVegPerennInitialGrowthPortion(CAttr*, CSubObj* perennial) {
    const std::string type = GetParamStr("PERENN_VEG_TYPE", perennial, 0);
    if (type != kAnnualModelled && type != "VEG_TYPE_PERRENIAL") return 0;
    CAttr* output = FnOutput("VEG_PERENN_INITIAL_GROWTH_PORTION", perennial);
    if (!output) return 0;
    // This comes before the check for an entered portion, so the annual type replaces even a
    // user's value with the no-value marker.
    if (type == kAnnualModelled) return output->SetFloat(kNoValueFloat, 0, 0, kVariantInterval, nullptr);
    // A portion the user entered stays; only a missing one takes the catalog's.
    if (output->GetCount() > 0 && output->GetFloat(0, 0, kVariantInterval, nullptr) >= kZeroBelow) return 0;
    CListing* listing = perennial->CatalogListing("VEG_PERENN_INITIAL_GROWTH_PORTION");
    const double portion = listing ? listing->GetDefaultFloat(nullptr) : 0;
    return output->SetFloat(portion, 0, 0, kVariantInterval, nullptr);
}

// The annual type is mature whatever its masses. Other types are mature only when the three
// starting masses sum to less than kZeroBelow; a root mass of 500 with the other two at 0 stores
// 0.
int FnVegPerennTreatAsMature(CAttr*, CSubObj* perennial) {
    const std::string type = GetParamStr("PERENN_VEG_TYPE", perennial, 0);
    bool mature = true;
    if (type != kAnnualModelled) {
        const double masses =
            ValueAt(GetParam("MODVEG_START_LIVE_ABOVEGROUND_BIOMASS", perennial), 0, nullptr, 0) +
            ValueAt(GetParam("MODVEG_START_STORAGE_BIOMASS", perennial), 0, nullptr, 0) +
            ValueAt(GetParam("MODVEG_START_ROOTMASS", perennial), 0, nullptr, 0);
        mature = masses < kZeroBelow;
    }
    CAttr* output = FnOutput("VEG_PERENN_TREAT_AS_MATURE", perennial);
    return output ? CAttr::SetIntAt(output, mature ? 1 : 0, 0, 0) : 0;
}

// The output is not resized here: rows are written up to the shorter of the two counts, and each
// height comes from the impact text of the same row.
int FnVegPerennMinHtFullRemoval(CAttr*, CSubObj* perennial) {
    CAttr* impacts = GetParam("VEG_PERENN_REMOVAL_HT_IMPACT", perennial);
    const int rows = impacts ? impacts->GetCount() : 0;
    if (rows == 0) return 0;
    CAttr* output = FnOutput("VEG_PERENN_MIN_HT_FULL_REMOVAL", perennial);
    if (!output) return 0;
    int result = 0;
    for (int row = 0; row < rows && row < output->GetCount(); ++row) {
        const double height = PerennRemovalHtImpactCoeff(GetParamStr("VEG_PERENN_REMOVAL_HT_IMPACT", perennial, row));
        result |= output->SetFloat(height, row, 0, kVariantInterval, "U_INCH");
    }
    return result;
}

int FnModVegIdealCanopyVals(CAttr*, CSubObj* perennial) {
    CAttr* live = FnOutput("MODVEG_IDEAL_LIVE_CANOPY_COVER", perennial);
    CAttr* residue = FnOutput("MODVEG_IDEAL_RES_CANOPY_COVER", perennial);
    CAttr* total = FnOutput("MODVEG_IDEAL_TOTAL_CANOPY_COVER", perennial);
    if (!live || !residue || !total) return 0;
    CSubObj* values = GetParamPtr("VEG_PERENN_CANOPY_MASS_VALUES_PTR", perennial);
    CAttr* liveMass = GetParam("MODVEG_IDEAL_LIVE_ABOVEGROUND_BIOMASS", perennial);
    CAttr* standingMass = GetParam("MODVEG_IDEAL_STANDING_RESIDUE_MASS", perennial);
    CAttr* dates = GetParam("VEG_PERENN_DATE", perennial);
    // All three scale factors are 1, so one neutral instance serves both the live and the residue
    // conversion of every row.
    CVegInstance fullScale;
    fullScale.biomassScale = fullScale.maxBiomassFraction = fullScale.biomassScaleRoot = 1;
    // A missing mass series, or one shorter than the live cover output, counts as mass 0 for the
    // rows it lacks.
    auto massAt = [](CAttr* attr, int row) {
        return attr && row < attr->GetCount() ? attr->GetFloat(row, 0, kVariantInterval, "U_POUND_P_AC") : 0;
    };
    int result = 0;
    // The live cover output sets the number of rows; the other two are bounds-checked before each
    // store because their counts may be smaller.
    for (int row = 0, n = live->GetCount(); row < n; ++row) {
        // A row beyond the model's dates counts its own day.
        const int day = dates && row < dates->GetCount() ? dates->GetIntAt(row, 0) : row;
        // The last argument is 0 for live mass and 1 for standing residue. Both covers are held to
        // 0 to 100 because the combination below treats them as fractions of the ground.
        const double liveCover =
            std::clamp(VegInstanceCanopyFromMass(values, day, massAt(liveMass, row), &fullScale, 0), 0.0, 100.0);
        const double resCover =
            std::clamp(VegInstanceCanopyFromMass(values, day, massAt(standingMass, row), &fullScale, 1), 0.0, 100.0);
        // Covers overlap rather than add: the uncovered fractions are multiplied. Live 60 and
        // residue 50 leave 0.4 * 0.5 = 0.2 open, giving 80 percent, not 110.
        const double totalCover = std::clamp(100 * (1 - (1 - resCover / 100) * (1 - liveCover / 100)), 0.0, 100.0);
        result |= live->SetFloat(liveCover, row, 0, kVariantInterval, "U_PERCENT");
        if (row < residue->GetCount()) result |= residue->SetFloat(resCover, row, 0, kVariantInterval, "U_PERCENT");
        if (row < total->GetCount()) result |= total->SetFloat(totalCover, row, 0, kVariantInterval, "U_PERCENT");
    }
    return result;
}

// The edited portion may take only what the other two portions of the same row leave of 1; its own
// stored value plays no part. With the others at 0.3 and 0.2 the limit is 0.5, so a typed 0.6 is
// refused and 0.5 is stored. An attribute with another name gets the limit 0.
int ValidateVegPerennForageAffected(CAttr* attr, const char* text, int index, int) {
    CSubObj* perennial = attr ? attr->GetOwnerObj() : nullptr;
    if (!perennial) return 1;
    const double s = SiblingValue(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES", index, "U_FRACTION");
    const double t = SiblingValue(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES", index, "U_FRACTION");
    const double x = SiblingValue(perennial, "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL", index, "U_FRACTION");
    const std::string name = attr->GetName();
    const double limit = name == "VEG_PERENN_PORTION_AFFECTED_TO_SURF_RES"    ? 1 - t - x
                         : name == "VEG_PERENN_PORTION_AFFECTED_TO_STAND_RES" ? 1 - s - x
                         : name == "VEG_PERENN_PORTION_AFFECTED_TO_EXTERNAL"  ? 1 - s - t
                                                                              : 0;
    // A tolerance far below what can be typed keeps an exact fill-up from being refused.
    if (TypedValue(attr, text, index, "U_FRACTION") <= limit + 1e-9) return 1;
    AppMessageBox("MB_BAD_FORAGE_AFFECTED_VAL", "", "", 0, 0);
    // Stored portions may already exceed 100 % together: the value put back is never negative.
    attr->SetFloat(std::max(0.0, limit), index, 0, kVariantInterval, "U_FRACTION");
    return 0;
}

// No text is refused here: every path returns 1, and the values read are discarded.
int ValidateVegPerennForageSeason(CAttr* attr, const char*, int index, int) {
    CSubObj* perennial = attr ? attr->GetOwnerObj() : nullptr;
    if (!perennial) return 1;
    GetParam("VEG_PERENN_NUM_YRS_TO_MODEL", perennial);
    if (const int rows = attr->GetCount(); rows > 0) {
        attr->GetFloat(rows - 1, 0, kVariantCumulative, nullptr);
        // An index outside the rows skips only this read; the last row's cumulative value has
        // already been read.
        if (index >= 0 && index < rows) attr->GetFloat(index, 0, kVariantInterval, nullptr);
    }
    return 1;
}

// Every row is held against row 0 of the minimum height. With a least height of 4 inches, a typed
// 4 passes, while 3 is refused and replaced by 4.
int ValidateVegPerennForageEndHeight(CAttr* attr, const char* text, int index, int) {
    CSubObj* perennial = attr ? attr->GetOwnerObj() : nullptr;
    if (!perennial) return 1;
    const double value = TypedValue(attr, text, index, "U_INCH");
    const double least = SiblingValue(perennial, "VEG_PERENN_MIN_HEIGHT_FULL_PROD", 0, "U_INCH");
    // The negated test accepts equal heights and also a NaN on either side, which least <= value
    // would refuse.
    if (!(least > value)) return 1;
    // The first text is copied into a string before the second is formatted, so the message does
    // not depend on both returned pointers staying valid together.
    const std::string shown = NumberOrNaN(value);
    AppMessageBox("MB_BAD_PERENN_END_HEIGHT", shown.c_str(), NumberOrNaN(least), 0, 0);
    // The refused row takes the least height (not row 0, which another row's edit would change).
    attr->SetFloat(least, index, 0, kVariantInterval, "U_INCH");
    return 0;
}
