// FnManDaysVegNRidgeHeight and FnManDaySoilPtr: per-management-day values of a combination
// beside its daily vegetation values.
#include "science/vegetation/daily/man_day_soil.h"

#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"

namespace {

/// The management of the combination's management instance; null without either.
CSubObj* ComboManagement(CSubObj* combo) {
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    return instance ? GetParamPtr("MAN_INSTANCE_MAN_PTR", instance) : nullptr;
}

/// The number of management days: the size of COMBO_MAN_INSTANCE_DAY_IN_MAN, 0 when missing.
int ManagementDays(CSubObj* combo) {
    CAttr* days = GetParam("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    return days ? days->GetSize() : 0;
}

/// Whether the operation has a surface-disturbing process.
bool DisturbsSurface(CSubObj* operation) {
    CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
    for (int p = 0, n = processes ? processes->GetCount() : 0; p < n; ++p)
        if (processes->GetStr(p) == "OP_PROCESS_DISTURB_SURF") return true;
    return false;
}

/// Stores the soil text at the day where it differs from the one held; 1 when it did.
int StoreSoil(CAttr* soils, int day, const std::string& soil) {
    if (day >= soils->GetCount() || soils->GetStr(day) == soil) return 0;
    return soils->SetStr(soil.c_str(), day, 0, kVariantInterval, nullptr) > 0;
}

}  // namespace

int FnManDaysVegNRidgeHeight(CAttr* /*trigger*/, CSubObj* combo) {
    if (!combo) return 0;
    CAttr* ridge = SizedOutput("MAN_DAY_VEG_RIDGE_HEIGHT", combo);
    CAttr* roughness = SizedOutput("MAN_DAY_VEGETATION_N", combo);
    const bool external = GetParamStr("COMBO_TYPE", combo, 0) == "COMBO_TYPE_EXTERNAL";
    // Both outputs are sized to the management days.
    ManagementDays(combo);
    const int result = WriteEvery(ridge, 0, nullptr) | WriteEvery(roughness, 0, nullptr);
    return external ? result : 1;
}

int FnManDaySoilPtr(CAttr* /*trigger*/, CSubObj* combo) {
    CAttr* soils = combo ? SizedOutput("MAN_DAY_SOIL_PTR", combo) : nullptr;
    if (!soils) return 0;
    if (StrEqualNoCase(GetParamStr("COMBO_SIM_GENERAL_TYPE", combo, 0), "SIM_GENERAL_TYPE_ONE_DAY")) {
        const std::string current = GetParamStr("COMBO_CURRENT_SOIL_PTR", combo, 0);
        return soils->GetCount() > 0 && soils->SetStr(current.c_str(), 0, 0, kVariantInterval, nullptr) > 0;
    }
    CSubObj* soil = GetParamPtr("COMBO_CURRENT_SOIL_PTR", combo);
    std::string s = soil ? CSubObj::GetFilename(soil) : std::string();
    CSubObj* management = ComboManagement(combo);
    const int n = ManagementDays(combo);
    // Day 0 holds the current soil; its store does not count. Without days every value the
    // output has takes it.
    if (n < 1) {
        CAttr::SetAllStr(soils, s.c_str(), kVariantInterval, nullptr);
        return 0;
    }
    StoreSoil(soils, 0, s);

    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    CAttr* opSoils = management ? GetParam("MAN_OP_SOIL_PTR", management) : nullptr;
    const int m = dates ? dates->GetCount() : 0;
    const int first = m > 0 ? IntAt(dates, 0, 0) : 0;
    // i: the next operation; t: its management day (n + 1, never reached, when none is left).
    int i = 0;
    long long t = m > 0 ? 0 : static_cast<long long>(n) + 1;
    int result = 0;
    for (int d = 0; d <= n; ++d) {
        while (t == d) {
            if (DisturbsSurface(ObjectAt(operations, i))) {
                const std::string named = TextAt(opSoils, i);
                if (!named.empty() && !StrEqualNoCase(named, "#ENTRY_NONE")) s = named;
            }
            if (i >= m - 1) {
                t = static_cast<long long>(n) + 1;
                break;
            }
            ++i;
            t = static_cast<long long>(IntAt(dates, i, first)) - first;
        }
        if (d + 1 < n) result |= StoreSoil(soils, d + 1, s);
    }
    return result;
}

ORVIX_REGISTER_FN(FnManDaysVegNRidgeHeight);
ORVIX_REGISTER_FN(FnManDaySoilPtr);
