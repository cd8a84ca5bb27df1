// The worksheet's start function and its combined accounting period.
#include "science/indices/worksheets.h"

#include <set>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"
#include "science/simulation/sim_params.h"

namespace {

// Keeps a worksheet's general fuel and the fuels of its alternatives in step, with the trigger's
// name deciding the direction. A changed general fuel is pushed to every alternative, and a
// changed alternative is gathered back into the general one. Other triggers move no fuel but still
// refresh the views.
constexpr const char* kGeneralFuel = "WORK_GENERAL_FUEL_PTR";
constexpr const char* kAltFuels = "WORK_ALT_SLOPE_FUEL_PTR";

/// The general fuel gathered from the alternatives: their one fuel, "#ENTRY_CUSTOM" for
/// several, empty without alternatives.
std::string GatheredFuel(CAttr* altFuels) {
    // The set folds equal fuels together, so three alternatives with the same text count as one
    // fuel; an empty text counts as a fuel too.
    std::set<std::string> texts;
    for (int i = 0, n = DimRows(altFuels); i < n; ++i) texts.insert(altFuels->GetStr(i));
    if (texts.empty()) return {};
    return texts.size() == 1 ? *texts.begin() : "#ENTRY_CUSTOM";
}

/// Marks each alternative slope's fuel as the user's entry, so that a save keeps it.
void KeepAlternativeFuels(CSubObj* worksheet) {
    // Rows without a slope object, or whose slope lacks the fuel attribute, are passed over.
    CAttr* alternatives = GetParam("WORK_ALT_SLOPE_PTR", worksheet);
    for (int i = 0, n = DimRows(alternatives); i < n; ++i)
        if (CSubObj* slope = ObjectAt(alternatives, i))
            if (CAttr* fuel = GetParamEx("SLOPE_FUEL_PTR", slope, 3)) fuel->SetCustom(true);
}

}  // namespace

int FnWorksheetObj(CAttr* trigger, CSubObj* worksheet) {
    if (!worksheet) return -1;
    CAttr* general = GetParam(kGeneralFuel, worksheet);
    CAttr* altFuels = GetParam(kAltFuels, worksheet);
    const std::string changed = trigger ? trigger->GetName() : std::string();
    int result = 0;
    if (changed == kGeneralFuel) {
        if (altFuels) CAttr::SetAllStr(altFuels, TextAt(general, 0).c_str(), kVariantInterval, nullptr);
        KeepAlternativeFuels(worksheet);
        result = 1;
    } else if (changed == kAltFuels || changed == "SLOPE_FUEL_PTR") {
        const std::string fuel = GatheredFuel(altFuels);
        // An empty result, from no alternatives or from alternatives that are all blank, leaves
        // the general fuel as it was.
        if (general && !fuel.empty()) {
            general->SetCustom(true);
            result = StoreChanged(general->SetStr(fuel.c_str(), 0, 0, kVariantInterval, nullptr));
        }
    }
    // Comes after the fuels are stored, so that views redrawn by it find the new texts.
    worksheet->CoreNotify(NOTIFY_ENTITY_INVALIDATE, worksheet);
    if (CAttr* holder = worksheet->GetOwnerAttr()) holder->NotifyViews();
    return result;
}

int FnWorkWICombAcctPeriod(CAttr*, CSubObj*) {
    AppMessageBox(kParamNotFoundMessage, "FN_WORK_WI_COMB_ACCT_PERIOD");
    return 0;
}

ORVIX_REGISTER_FN(FnWorksheetObj);
ORVIX_REGISTER_FN(FnWorkWICombAcctPeriod);
