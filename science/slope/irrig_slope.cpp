// The days of a slope's longest management, and the notes shown when a user switches
// irrigation or drainage on.
#include "science/slope/irrig_slope.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

constexpr int kUserChange = 2;  ///< the validation flag of a change the user made
constexpr const char* kEntryNone = "#ENTRY_NONE";

/// The text at the index before the change.
std::string OldText(CAttr* attr, int index) { return attr ? TextAt(attr, RowOrCurrent(attr, index)) : ""; }

/// A user's change from no irrigation system to one notes MB_CHANGE_TO_IRRIG.
int NoteIrrigationOn(CAttr* attr, const char* text, int index, int flags) {
    if (!(flags & kUserChange)) return 1;
    if (StrEqualNoCase(OldText(attr, index), kEntryNone) && !(text && StrEqualNoCase(text, kEntryNone)))
        AppMessageBox("MB_CHANGE_TO_IRRIG", "", "", 0, 0);
    return 1;
}

}  // namespace

int FnMaxManNumDays(CAttr*, CSubObj* slope) {
    CAttr* days = FnOutput("MAX_MAN_NUM_DAYS");
    if (!slope) return 1;
    CAttr* managements = GetParam("MAN_PTR", slope);
    CAttr* durations = GetParam("MAN_DURATION", slope);
    int years = 0;
    for (int layer = 0, n = managements ? managements->GetCount() : 0; layer < n; ++layer)
        years = std::max(years, WholeOr(durations, layer, "U_YEARS", 0));
    const int count = years * kYearDays;
    if (count > 0 && DimRows(days) != count) SizeRoot(days, count);
    FnIndexFromOne(days);
    return 1;
}

int ValidateDrainSystemPtr(CAttr* attr, const char* text, int index, int flags) {
    if (!(flags & kUserChange)) return 1;
    const std::string old = OldText(attr, index);
    if ((old.empty() || StrEqualNoCase(old, kEntryNone)) && !StrEqualNoCase(old, text ? text : ""))
        AppMessageBox("MB_CHANGE_TO_DRAINAGE", "", "", 0, 0);
    return 1;
}

int ValidateSlopeManIrrigObjPtr(CAttr* attr, const char* text, int index, int flags) {
    return NoteIrrigationOn(attr, text, index, flags);
}

int ValidateManInstanceIrrigObjPtr(CAttr* attr, const char* text, int index, int flags) {
    return NoteIrrigationOn(attr, text, index, flags);
}

ORVIX_REGISTER_FN(FnMaxManNumDays);
ORVIX_REGISTER_FN(ValidateDrainSystemPtr);
ORVIX_REGISTER_FN(ValidateSlopeManIrrigObjPtr);
ORVIX_REGISTER_FN(ValidateManInstanceIrrigObjPtr);
