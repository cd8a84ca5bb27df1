// The retardance adjustment's start function and the day rows of the obsolete rangeland
// sub-object.
#include "science/vegetation/veg_tools.h"
#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"

namespace {

/// The most day rows of a range: a thousand years.
constexpr int kMaxRangeDays = 365 * 1000;

}  // namespace

int FnVegAdjustRetardanceObj(CAttr*, CSubObj* tool) {
    if (!tool) return 0;
    if (GetParamBool("VEG_ADJ_RET_APPLY_GT_ZERO", tool, 0) == 1)
        GetParamFloat("VEG_ADJ_RET_NO_RET_YIELD", tool, 0, 0, kVariantInterval, "U_NUM_P_ACRE");
    else
        GetParamStr("VEG_ADJ_RET_ZERO_YIELD_CLASS", tool, 0);
    GetParamEx("VEG_ADJ_HARV_UNITS", tool, GA_CREATE | GA_BOUND);
    return 1;
}

int FnVegRangeDateWithOp(CAttr*, CSubObj* range) {
    CAttr* opDates = GetParam("VEG_RANGE_OP_DATE", range);
    CAttr* dates = GetParam("VEG_RANGE_DATE", range);
    CAttr* days = GetOutputParam("VEG_RANGE_DATE_WITH_OP");
    if (!opDates || !dates || !days) return 0;
    int first = 0, count = 0;
    if (opDates->GetCount() > 0 && opDates->GetIntAt(0, 0) >= 1 && dates->GetCount() > 0) {
        first = dates->GetIntAt(0, 0);
        count = dates->GetIntAt(dates->GetCount() - 1, 0) - first + 1;
    }
    if (count > kMaxRangeDays) {
        AppMessageBox("MB_VEG_RANGE_DAYS_CAPPED", IntNumberText(kMaxRangeDays), "", 0, 0);
        count = kMaxRangeDays;
    }
    if (count < 1) {
        days->SetDimSize(1);
        return CAttr::SetIntAt(days, kNoValueInt, 0, 0);
    }
    days->SetDimSize(count);
    int result = 0;
    for (int day = 0; day < count; ++day) result |= CAttr::SetIntAt(days, first + day, day, 0);
    return result;
}
