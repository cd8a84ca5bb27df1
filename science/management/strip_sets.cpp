// The strip-cropping set of a slope: one group of management strips repeated down the slope.
// The width of one set, how many whole sets fit on the slope, the first strip's default
// management, and the checks of a typed set count and strip width. Lengths are in feet.
#include "science/management/strip_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

constexpr const char* kFoot = "U_FOOT";
constexpr const char* kWidths = "MAN_STRIP_WIDTH_IN_SET";

CSubObj* SlopeOf(CSubObj* set) { return set ? dynamic_cast<CSubObj*>(set->GetOwner()) : nullptr; }

double SlopeLength(CSubObj* set) {
    CSubObj* slope = SlopeOf(set);
    return slope ? ValueOr(GetParam("SLOPE_HORIZ", slope), 0, kFoot, 0) : 0;
}

/// The width of one whole set: the cumulative width at the last row (0 without rows).
double TotalWidth(CSubObj* set) {
    const int rows = GetParam("NUM_MAN_STRIP_BUILD_MANS", set) ? GetParamSize("NUM_MAN_STRIP_BUILD_MANS", set) : 0;
    CAttr* widths = GetParam(kWidths, set);
    if (!widths || rows <= 0 || widths->GetCount() < rows) return 0;
    return widths->GetFloat(rows - 1, 0, kVariantCumulative, kFoot);
}

/// How many whole sets of the width fit on the length; none for a set without width.
int SetsThatFit(double length, double width) {
    return width > kZeroBelow ? static_cast<int>(std::trunc(length / width)) : 0;
}

/// The whole number at the start of a text (blanks skipped, a sign allowed; 0 without a
/// digit); the no value for a missing text or "NaN".
double LeadingWhole(const char* text) {
    if (!text || std::strcmp(text, "NaN") == 0) return kNoValueFloat;
    return static_cast<double>(std::strtol(text, nullptr, 10));
}

int Refuse(CAttr* attr, const char* limitKey, const std::string& limitText, double reset, int index,
           const char* unit) {
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet(limitKey), limitText.c_str(), 0, 0);
    if (attr->SetFloat(reset, index, 0, kVariantInterval, unit) > 0) AnnounceChange(attr);
    return 0;
}

}  // namespace

int FnManStripTotalSetWidth(CAttr*, CSubObj* set) {
    CAttr* total = FnOutput("MAN_TOTAL_SET_WIDTH");
    if (!total || !set) return total ? -1 : 0;
    if (total->GetCount() < 1) return 0;
    return total->SetFloat(TotalWidth(set), 0, 0, kVariantInterval, kFoot);
}

int FnManStripBuildNumSetsOnSlope(CAttr*, CSubObj* set) {
    CAttr* sets = FnOutput("MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE");
    if (!sets || !set) return sets ? -1 : 0;
    return sets->SetFloat(SetsThatFit(SlopeLength(set), TotalWidth(set)), 0, 0, kVariantInterval, nullptr);
}

int FnManStripBuildManPtr(CAttr*, CSubObj* set) {
    CAttr* managements = FnOutput("MAN_STRIP_BUILD_MAN_PTR");
    if (!managements || !set) return managements ? -1 : 0;
    CSubObj* slope = SlopeOf(set);
    CAttr* base = slope ? GetParam("MAN_BASE_PTR", slope) : nullptr;
    // A management the user chose stays; only the exact none takes the slope's base.
    if (managements->GetCount() < 1 || managements->GetStr(0) != "#ENTRY_NONE" || !base) return 0;
    return managements->SetStr(TextAt(base, 0).c_str(), 0, 0, kVariantInterval, nullptr);
}

int ValidateManStripNumSetsOnSlope(CAttr* attr, const char* text, int, int) {
    CSubObj* set = attr ? attr->GetOwnerObj() : nullptr;
    if (!set) return 1;
    const double typed = LeadingWhole(text);
    const double width = ValueOr(GetParamEx("MAN_TOTAL_SET_WIDTH", set, 3 | GA_QUIET), 0, kFoot, 0);
    const int most = SetsThatFit(SlopeLength(set), width);
    if (most >= typed) return 1;
    return Refuse(attr, "OUT_OF_RANGE_NUM_MAN_SETS_HIGH", std::to_string(most), most, 0, nullptr);
}

int ValidateManStripWidthInSet(CAttr* attr, const char* text, int row, int) {
    CSubObj* set = attr ? attr->GetOwnerObj() : nullptr;
    if (!set) return 1;
    // The typed number is in the unit the width is shown in; read into feet.
    const double typed = CAttr::TextToFloat(attr, text, row, kFoot);
    const double others = TotalWidth(set) - ValueOr(attr, row, kFoot, 0);
    const int sets = WholeOr(GetParamEx("MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE", set, 3 | GA_QUIET), 0, nullptr, 0);
    // Without a whole set on the slope there is no set length to keep.
    if (sets < 1) return 1;
    const double limit = SlopeLength(set) / sets;
    if (others + typed <= limit) return 1;
    // Other rows already longer than the limit leave this one no width, never less.
    const double reset = std::max(0.0, limit - others);
    return Refuse(attr, "OUT_OF_RANGE_STRIP_WIDTH_HIGH", FloatNumberText(limit, "%6.2f"), reset, row, kFoot);
}

ORVIX_REGISTER_FN(FnManStripTotalSetWidth);
ORVIX_REGISTER_FN(FnManStripBuildNumSetsOnSlope);
ORVIX_REGISTER_FN(FnManStripBuildManPtr);
ORVIX_REGISTER_FN(ValidateManStripNumSetsOnSlope);
ORVIX_REGISTER_FN(ValidateManStripWidthInSet);
