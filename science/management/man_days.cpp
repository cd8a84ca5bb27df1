// The days of a management (its day dimension and the julian day of its first operation) and
// the rotation length of each management layer of a slope, which remembers the management
// length it last took over so that a user's entry holds until the management changes.
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "science/common/values.h"
#include "science/management/management.h"

namespace {

constexpr const char* kYears = "U_YEARS";

int StoreYears(CAttr* attr, double years, int index) {
    return attr->SetFloat(years, index, 0, kVariantInterval, kYears);
}

/// The management a layer runs: its merged management when it has one, else its own.
CSubObj* LayerManagement(CAttr* merged, CAttr* managements, int layer) {
    CSubObj* management = ObjectAt(merged, layer);
    // managements is used without a test, so the caller must have checked it, as FnManDuration
    // does.
    return management ? management : managements->GetObj(layer);
}

}  // namespace

int FnManParameters(CAttr*, CSubObj* management) {
    CAttr* dates = GetParam("OP_DATE", management);
    CAttr* duration = GetParam("DURATION_IN_MAN", management);
    CAttr* days = GetOutputParam("DAY_IN_MAN");
    CAttr* julian = GetOutputParam("JULIAN_DAY_FIRST_OP");
    if (!days || !julian) return 0;
    int firstDay = 1;
    if (dates && dates->GetCount() > 0) {
        // The day within the year is the remainder by the year length: with 365 days, date 400
        // gives 35. A remainder of 0 is the last day of a year, so 730 becomes 365. Without
        // operations the day stays 1.
        firstDay = dates->GetIntAt(0, 0) % kYearDays;
        if (firstDay == 0) firstDay = kYearDays;
    }
    // Part years are dropped, so 2.9 years give 730 days. The next line raises a missing or
    // shorter duration to one full year, so the day dimension is never empty.
    long long count = static_cast<long long>(std::trunc(ValueAt(duration, 0, kYears, 0))) * kYearDays;
    if (count < kYearDays) count = kYearDays;
    // The dimension is sized before its days are numbered, so that the numbering covers the new
    // length.
    days->SetDimSize(static_cast<int>(count));
    FnIndexFromOne(days, management);
    return julian->SetFloat(firstDay, 0, 0, kVariantInterval, "U_NONE");
}

int FnManDuration(CAttr*, CSubObj* slope) {
    GetParam("MAN_BASE_PTR", slope);
    CAttr* managements = GetParam("MAN_PTR", slope);
    CAttr* merged = GetParam("MERGE_MAN_PTR", slope);
    GetParam("MAN_ROTATION_CHOICE", slope);
    CAttr* durations = GetOutputParam("MAN_DURATION");
    CAttr* stored = GetOutputParam("STORE_DURATION_IN_MAN");
    CAttr* hand = GetParamEx("MAN_DURATION_HAND", slope, 3);
    if (!hand) AppMessageBox(kParamNotFoundMessage, "MAN_DURATION_HAND");
    if (!managements || !durations || !stored || !hand) return 0;
    int result = 0;
    for (int layer = 0, n = managements->GetCount(); layer < n; ++layer) {
        CSubObj* management = LayerManagement(merged, managements, layer);
        const double own = management ? ValueAt(GetParam("DURATION_IN_MAN", management), 0, kYears, 0) : 0;
        const double minimum =
            management ? ValueAt(GetParam("DURATION_IN_MAN_MIN", management), 0, kYears, 0) : 0;
        // The management length this layer last took over; comparing it with the present one shows
        // whether the management has changed since.
        const double taken = ValueAt(stored, layer, kYears, 0);
        const double entered = ValueAt(hand, layer, kYears, 0);
        const bool noEntry = entered == 0;
        // Equal within one part in 10,000: for a length of 2 years the difference may be up to
        // 0.0002. The management is then unchanged and the user's entry, if there is one, holds.
        if (std::fabs(own) * 0.01 >= std::fabs(own - taken) * 100) {
            result |= StoreYears(durations, noEntry ? own : entered, layer);
        } else if (noEntry) {
            result |= StoreYears(stored, own, layer);
            result |= StoreYears(durations, own, layer);
        } else if (minimum > ValueAt(durations, layer, kYears, 0)) {
            // The duration in use is too short for the changed management, so the entry is
            // dropped. If the length goes from 1 to 3 with a minimum of 3 and 2 years in use, hand
            // becomes 0 and the other two become 3.
            result |= StoreYears(hand, 0, layer);
            result |= StoreYears(stored, minimum, layer);
            result |= StoreYears(durations, minimum, layer);
        } else {
            // The entry survives the change, but the new length is recorded so that the next run
            // treats the management as unchanged.
            result |= StoreYears(stored, own, layer);
            result |= StoreYears(durations, entered, layer);
        }
    }
    return result;
}
