// The interlock of the rain data's number of events and its date list.
#include "science/hydrology/rain_data.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"

namespace {

/// Lookup flags of the other parameter: found or created, bound, not recorded.
constexpr int kFindOrCreate = 3;
/// Insert flags of an appended date: through a command, no message.
constexpr int kAppendFlags = 3;

void SizeDatesToCount(CAttr* count, CSubObj* object) {
    CAttr* dates = GetParamEx("RAIN_DATA_DATE", object, kFindOrCreate);
    if (!dates) return;
    const int n = static_cast<int>(count->GetFloat(count->GetCurIndex(0), 0, kVariantInterval, nullptr));
    const int m = dates->GetSize();
    if (n == m || n < 0) return;
    if (n < m) {
        dates->SetDimSize(n);
    } else {
        while (dates->GetSize() < n)
            if (dates->Insert(dates->GetSize(), kAppendFlags) < 0) break;
    }
    dates->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
    dates->Changed(0);
}

void CountDates(CAttr* dates, CSubObj* object) {
    CAttr* count = GetParamEx("RAIN_DATA_NUM_EVENTS", object, kFindOrCreate);
    if (!count) return;
    const int size = dates->GetSize();
    if (static_cast<int>(count->GetFloat(0, 0, kVariantInterval, nullptr)) != size)
        count->SetFloat(size, 0, 0, kVariantInterval, nullptr);
}

}  // namespace

void InterlockRainDataEvents(CAttr* trigger, CSubObj*) {
    CSubObj* object = trigger ? trigger->GetOwnerObj() : nullptr;
    if (!object) return;
    const std::string name = trigger->GetName();
    if (name == "RAIN_DATA_NUM_EVENTS")
        SizeDatesToCount(trigger, object);
    else if (name == "RAIN_DATA_DATE")
        CountDates(trigger, object);
}

ORVIX_REGISTER_FN(InterlockRainDataEvents);
