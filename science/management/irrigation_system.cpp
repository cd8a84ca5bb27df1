// An irrigation system's entry forms, its application-depth clean-up and its month labels.
#include "science/management/irrigation_system.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/notify.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

/// The entries of each form of the system, by its IRRIGATION_CHOICE.
struct FormEntries {
    // Compared as text with the system's IRRIGATION_CHOICE, so it must match that value exactly.
    const char* choice;
    std::vector<const char*> entries;
};

// The list is built on the first call and then shared. Each entry name belongs to one form; a name
// listed under two would keep the editability set by the later form.
const std::vector<FormEntries>& Forms() {
    static const std::vector<FormEntries> forms{
        {"IRRIGATION_CHOICE_APPL_RATE", {"IRRIG_BY_APPL_RATE_DATE", "IRRIG_BY_APPL_RATE_RATE"}},
        {"IRRIGATION_CHOICE_APPL_DEPTH", {"IRRIG_BY_APPL_DEPTH_DATE", "IRRIG_BY_APPL_DEPTH_DEPTH"}},
        {"IRRIGATION_CHOICE_DATE_DEPTH", {"IRRIG_BY_DATE_DEPTH_DATE", "IRRIG_BY_DATE_DEPTH_DEPTH"}},
        {"IRRIGATION_CHOICE_SEASON_FREQ_DEPTH",
         {"IRRIG_BY_SEASON_START_DATE", "IRRIG_BY_SEASON_END_DATE", "IRRIG_BY_SEASON_DAYS_BETWEEN",
          "IRRIG_BY_SEASON_DEPTH"}},
        {"IRRIGATION_CHOICE_MONTHLY_DEPTH", {"IRRIG_BY_MONTH_DEPTH"}},
    };
    return forms;
}

}  // namespace

int CleanApplDepths(CAttr* dates, CAttr* depths) {
    const int rows = DimRows(dates);
    // Returning here for an empty date column also protects values.back() below, which needs at
    // least one element.
    if (!depths || rows < 1) return 0;
    std::vector<double> values(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const double depth = ValueAt(depths, row, nullptr, 0);
        values[static_cast<size_t>(row)] = depth < 0 ? 0 : depth;
    }
    // Done after the loop so that it overrides whatever the last row held. With three dates,
    // depths of 2, -1 and 5 become 2, 0 and no value; with one date, only the no value is left.
    values.back() = kNoValueFloat;
    return WriteValues(depths, values, nullptr);
}

int FnIrrigationObj(CAttr*, CSubObj* system) {
    if (!system) return 1;
    const std::string choice = GetParamStr("IRRIGATION_CHOICE", system, 0);
    for (const FormEntries& form : Forms())
        for (const char* name : form.entries)
            if (CAttr* entry = UnrecordedParam(system, name)) {
                // Closing and opening happen in the same pass, so a choice that matches no form
                // leaves all listed entries closed.
                entry->SetEditable(choice == form.choice);
                AnnounceChange(entry);
            }
    if (choice == "IRRIGATION_CHOICE_APPL_DEPTH") {
        CAttr* depths = UnrecordedParam(system, "IRRIG_BY_APPL_DEPTH_DEPTH");
        // The depths were fetched outside the function's own outputs, so a change to them has to
        // be announced here. FnIrrigByApplDepthDepth cleans its own output and simply returns the
        // result.
        if (CleanApplDepths(GetParam("IRRIG_BY_APPL_DEPTH_DATE", system), depths)) AnnounceChange(depths);
    }
    // The notifications come last, so that views redraw with the final editability and the cleaned
    // depths.
    system->CoreNotify(NOTIFY_ENTITY_INVALIDATE, system);
    if (CAttr* holder = system->GetOwnerAttr()) holder->NotifyViews();
    return 1;
}

int FnIrrigByApplDepthDepth(CAttr*, CSubObj* system) {
    CAttr* depths = FnOutput("IRRIG_BY_APPL_DEPTH_DEPTH");
    if (!system) return 0;
    return CleanApplDepths(GetParam("IRRIG_BY_APPL_DEPTH_DATE", system), depths);
}

int FnIrrigByMonthTable(CAttr*, CSubObj* system) {
    CAttr* labels = FnOutput("IRRIG_BY_MONTH_YR_MONTH_STR");
    if (!system || !labels) return 0;
    // Resizing is skipped when the twelve rows are already there; month 1 goes to row 0 and month
    // 12 to row 11.
    int result = DimRows(labels) != 12 ? SizeRoot(labels, 12) : 0;
    for (int month = 1; month <= 12; ++month)
        result |= labels->SetStr((std::to_string(month) + "/1").c_str(), month - 1, 0, kVariantInterval, nullptr);
    return result;
}

ORVIX_REGISTER_FN(FnIrrigationObj);
ORVIX_REGISTER_FN(FnIrrigByApplDepthDepth);
ORVIX_REGISTER_FN(FnIrrigByMonthTable);
