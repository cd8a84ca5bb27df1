// Durations of a management (the minimum its dates need, the hand value and the one in use),
// the management duration and year offsets of a slope's layers, each layer's rotation choice
// and the merge offset of merged layers.
#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "science/common/constants.h"
#include "science/common/values.h"
#include "science/management/management.h"
#include "science/management/operation.h"

namespace {

constexpr const char* kYears = "U_YEARS";

/// The whole years of an entry, truncated toward zero; 0 without the attribute or the entry.
int WholeYears(CAttr* attr, int index = 0) {
    return WholeAt(attr, index, kYears, 0);
}

int StoreYears(CAttr* attr, int years, int index = 0) {
    return attr ? attr->SetFloat(years, index, 0, kVariantInterval, kYears) : 0;
}

/// Forces a value outside the function's own outputs: entered, and announced when it changed.
void ForceYears(CAttr* attr, int years, int index = 0) {
    if (!attr) return;
    attr->SetCustom(true);
    if (StoreYears(attr, years, index) > 0) AnnounceChange(attr);
}

void ReportTooShort(int minimum) {
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_RESET", TitlesGet("OUT_OF_RANGE_DURATION_LOW"),
                  IntNumberText(minimum));
}

/// A hand duration of a rotating management below the minimum its dates need is reported
/// with the minimum; true when so, and the hand value is to be reset to 0. Without a hand
/// value (0) or rotation, any stands.
bool HandBelowMinimum(int handYears, int minimum, bool rotates) {
    if (handYears == 0 || !rotates || handYears >= minimum) return false;
    ReportTooShort(minimum);
    return true;
}

bool Rotates(CSubObj* management) {
    return GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0) != 0;
}

}  // namespace

int FnDurationInManMin(CAttr*, CSubObj* management) {
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* minimum = GetOutputParam("DURATION_IN_MAN_MIN");
    if (!minimum) return 0;
    const int rows = dates ? dates->GetCount() : 0;
    int years = 1;
    if (rows > 0) {
        const long long span = static_cast<long long>(dates->GetIntAt(rows - 1, 0)) - dates->GetIntAt(0, 0);
        years = std::max<long long>(1, (span + kYearDays) / kYearDays);
    }
    return StoreYears(minimum, years);
}

int FnDurationInManHand(CAttr*, CSubObj* management) {
    CAttr* hand = GetOutputParam("DURATION_IN_MAN_HAND");
    GetParam("OP_DATE", management);
    const int minimum = WholeYears(GetParam("DURATION_IN_MAN_MIN", management));
    return HandBelowMinimum(WholeYears(hand), minimum, Rotates(management)) ? StoreYears(hand, 0) : 0;
}

int FnDurationInMan(CAttr*, CSubObj* management) {
    // The hand value as typed, stored or imported meets the same check as after a date edit.
    CAttr* handAttr = GetParam("DURATION_IN_MAN_HAND", management);
    int hand = WholeYears(handAttr);
    const int minimum = WholeYears(GetParam("DURATION_IN_MAN_MIN", management));
    if (HandBelowMinimum(hand, minimum, Rotates(management))) {
        ForceYears(handAttr, 0);
        hand = 0;
    }
    return StoreYears(GetOutputParam("DURATION_IN_MAN"), hand == 0 ? minimum : hand);
}

void InterlockDurationInMan(CAttr* attr, CSubObj* management) {
    if (!attr || !management) return;
    CAttr* hand = GetParamEx("DURATION_IN_MAN_HAND", management, 3);
    const int years = WholeYears(attr);
    const int minimum = WholeYears(GetParamEx("DURATION_IN_MAN_MIN", management, 3));
    if (years < minimum) {
        ReportTooShort(minimum);
        ForceYears(attr, minimum);
        ForceYears(hand, 0);
    } else {
        ForceYears(hand, years);
    }
}

void InterlockManDuration(CAttr* attr, CSubObj* slope) {
    if (!attr || !slope) return;
    CAttr* managements = GetParamEx("MAN_PTR", slope, 3);
    CAttr* choices = GetParamEx("MAN_ROTATION_CHOICE", slope, 3);
    CAttr* hand = GetParamEx("MAN_DURATION_HAND", slope, 3);
    bool reported = false;
    for (int layer = 0, n = managements ? managements->GetCount() : 0; layer < n; ++layer) {
        CSubObj* management = managements->GetObj(layer);
        if (!management) continue;
        const int years = WholeYears(attr, layer);
        const int minimum = WholeYears(GetParamEx("DURATION_IN_MAN_MIN", management, 3));
        const bool rotates = choices && layer < choices->GetCount() && choices->GetStr(layer) == "YES";
        if (years < minimum && rotates) {
            if (!reported) ReportTooShort(minimum);
            reported = true;
            ForceYears(attr, minimum, layer);
            ForceYears(hand, 0, layer);
        } else {
            ForceYears(hand, years, layer);
        }
    }
}

void InterlockSlopeManOffset(CAttr* attr, CSubObj* slope) {
    if (!attr || !slope) return;
    const bool forward = attr->GetName() == "SLOPE_MAN_YRS_OFFSET";
    if (!forward && attr->GetName() != "SLOPE_MAN_YRS_OFFSET_INVERSE") return;
    // The other offset is taken only once bound: binding it runs the offsets' function, whose
    // outputs run this interlock again.
    CAttr* other = GetParamEx(forward ? "SLOPE_MAN_YRS_OFFSET_INVERSE" : "SLOPE_MAN_YRS_OFFSET", slope,
                              GA_CREATE | GA_BOUND | GA_NO_BIND | GA_QUIET);
    if (!other) return;
    const int row = attr->GetCurIndex(0);
    const int duration = WholeYears(GetParamEx("MAN_DURATION", slope, 3), row);
    const int offset = WholeYears(attr, row);
    const int value = offset < 0 ? kNoValueInt : offset == 0 ? 0 : duration - offset;
    other->SetCustom(true);
    const int changed = StoreYears(other, value, row);
    if (!forward && changed > 0) AnnounceChange(other);
}

int FnManRotationChoice(CAttr*, CSubObj* slope) {
    CAttr* choices = GetOutputParam("MAN_ROTATION_CHOICE");
    if (!choices) return 0;
    CSubObj* system = GetParamPtr("STRIP_BARRIER_SYSTEM_PTR", slope);
    if (system && GetParamStr("STRIP_BARRIER_TYPE", system, 0) == "STRIP_BARRIER_TYPE_ROT")
        return CAttr::SetAllStr(choices, "YES", kVariantInterval, nullptr);
    CAttr* managements = GetParam("MAN_PTR", slope);
    int result = 0;
    for (int layer = 0, n = managements ? managements->GetCount() : 0; layer < n; ++layer) {
        CSubObj* management = managements->GetObj(layer);
        if (!management) continue;
        const int rotates = GetParamBool("MAN_BASE_ROTATION_CHOICE", management, 0);
        result |= choices->SetStr(rotates == 0 ? "NO" : "YES", layer, 0, kVariantInterval, nullptr);
    }
    return result;
}

int FnMergeManYrsOffset(CAttr*, CSubObj* slope) {
    GetParam("MAN_PTR", slope);
    CAttr* choices = GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* offsets = GetOutputParam("SLOPE_MAN_MERGE_YRS_OFFSET");
    if (!choices || !offsets) return 0;
    int result = 0;
    for (int layer = 0, n = choices->GetCount(); layer < n; ++layer) {
        if (choices->GetStr(layer) != "NO_WITH_MERGE")
            result |= StoreYears(offsets, kNoValueInt, layer);
        else if (WholeYears(offsets, layer) < 0)
            result |= StoreYears(offsets, 0, layer);
    }
    return result;
}
