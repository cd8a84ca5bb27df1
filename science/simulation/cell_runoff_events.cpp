// The runoff events of a cell: the event lists and yearly values of its own combination,
// each read and written in its unit; the no value where the cell has no events to report.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/simulation/sim_cells.h"

namespace {

// Copies the runoff events and yearly runoff values of a cell's first combination into the cell's
// own outputs. Constant tables pair each output with its source and the units to read and write,
// and FnCellRunoffEventVals walks them, so a further list of one entry per event needs only a new
// row. The date list is the root: it is sized to the number of events before the other event lists
// are filled. A cell that is not ready, is external, or has no combination or no runoff goes to
// ClearAll instead, which writes the no value and leaves the sizes alone.
struct EventCopy {
    const char* output;
    const char* source;
    const char* readUnit;   ///< null: the catalog unit, a whole number or a yes-no by its kind
    const char* writeUnit;
};
/// The event lists of one entry per event.
constexpr EventCopy kEventCopies[] = {
    {"CELL_RUNOFF_EVENT_DATE", "COMBO_RUNOFF_EVENT_DATE", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_SIM_DAY_INDEX", "COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_PPT_DEPTH", "COMBO_RUNOFF_EVENT_PPT_DEPTH", "U_INCH", "U_INCH"},
    {"CELL_RUNOFF_EVENT_DURATION", "COMBO_RUNOFF_EVENT_PPT_DURATION", "U_HOURS", "U_HOURS"},
    {"CELL_RUNOFF_EVENT_RAIN_DATA_DURATION", "COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS", "U_HOURS"},
    {"CELL_RUNOFF_EVENT_PPT_START_TIME", "COMBO_RUNOFF_EVENT_START_TIME_HRS", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "COMBO_RUNOFF_EVENT_TIME_TO_PEAK", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_NUM_EVENTS", "COMBO_RUNOFF_EVENT_NUM_EVENTS", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_ADJUST_NET_INFIL", "COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_EVENT_EROSIVITY", "COMBO_RUNOFF_EVENT_EVENT_EROSIVITY", "U_METRIC_EROS_STORM", "U_METRIC_EROS_STORM"},
    {"CELL_RUNOFF_EVENT_RUNOFF_RATE", "COMBO_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR", "U_RATE_MM_P_HR"},
    {"CELL_RUNOFF_EVENT_SED_DEL", "COMBO_RUNOFF_EVENT_SED_DEL", "U_LB_P_FT2_DAY", "U_LB_P_FT2"},
    {"CELL_RUNOFF_EVENT_RUNOFF_DEL_RATE", "COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_LB_P_FT2_DAY", "U_LB_P_FT2"},
    {"CELL_RUNOFF_EVENT_MANNINGS_N", "COMBO_RUNOFF_EVENT_MANNINGS_N", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_OP_DEPTH", "COMBO_RUNOFF_EVENT_OP_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_TILL_SINCE_LAST", "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "U_MM", "U_MM"},
    {"CELL_RUNOFF_EVENT_ADJUST_DISCHARGE", "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT", "U_FT3_P_FT"},
    {"CELL_RUNOFF_EVENT_SED_CONC", "COMBO_RUNOFF_EVENT_SED_CONC", "U_PPM", "U_PPM"},
    {"CELL_RUNOFF_EVENT_SED_LOAD", "COMBO_RUNOFF_EVENT_SED_LOAD", "U_KG_P_DAY", "U_KG_P_DAY"},
};
// Kept out of the table above because it has a second dimension, the sediment class, and is copied
// once for each class.
constexpr EventCopy kClassMass = {"CELL_RUNOFF_EVENT_SED_CLASS_MASS", "COMBO_RUNOFF_EVENT_SED_CLASS_MASS", "U_POUND_P_DAY",
                                  "U_POUND_P_DAY"};
/// The yearly values, from the first entry of their sources.
constexpr EventCopy kYearlyCopies[] = {
    {"CELL_RUNOFF_EVENT_YEARLY_SR", "COMBO_RUNOFF_EVENT_YEARLY_SR", nullptr, nullptr},
    {"CELL_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", nullptr, nullptr},
};
constexpr const char* kRoot = "CELL_RUNOFF_EVENT_DATE";

/// Every output holds the no value at every existing entry, sizes kept.
int ClearAll(CSubObj* cell) {
    // Only a positive store result counts as a change; a negative one would otherwise set every
    // bit of the combined result.
    int result = 0;
    for (const EventCopy& copy : kEventCopies)
        if (CAttr* output = FnOutput(copy.output, cell)) result |= SimNotReadyStore(output) > 0;
    for (const EventCopy* copy : {&kClassMass, &kYearlyCopies[0], &kYearlyCopies[1]})
        if (CAttr* output = FnOutput(copy->output, cell)) result |= SimNotReadyStore(output) > 0;
    return result;
}

/// Whether the combination has runoff in the simulation: its normal runoff depths, no values
/// left out, sum above zero.
bool HasRunoff(CSubObj* combo) {
    // An empty list, or one of zeros and no values, sums to 0 and gives false; 0, the no value and
    // 0.3 sum to 0.3 inch. Adding the no value in would distort the sum, so it is skipped.
    double sum = 0;
    for (double depth : AttrSeries(GetParamIfListed("COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", combo), "U_INCH"))
        if (depth != kNoValueFloat) sum += depth;
    return sum > kZeroBelow;
}

}  // namespace

int FnCellRunoffEventVals(CAttr*, CSubObj* cell) {
    if (!cell) return 0;
    // These three are looked up ahead of the early returns, so they are recorded as inputs even in
    // a run that ends by clearing, and a later change of one can bring the function back.
    const std::string type = GetParamStr("CELL_TYPE", cell, 0);
    CAttr* pointers = GetParam("CELL_COMBO_PTR", cell);
    CAttr* classes = GetParam("CELL_NUM_SED_CLASSES", cell);
    if (!SimObjReadyToCalc(cell, 0, 0)) {
        const int result = ClearAll(cell);
        SimNotReadyReport(cell);
        return result;
    }
    CSubObj* combo = pointers && pointers->GetCount() > 0 ? pointers->GetObj(0) : nullptr;
    // An external cell reports no events of its own; without a combination or without runoff
    // there are none to report either.
    if (type == "CELL_TYPE_EXTERNAL" || !combo || !HasRunoff(combo)) return ClearAll(cell);
    CAttr* dates = GetParamIfListed("COMBO_RUNOFF_EVENT_DATE", combo);
    const int events = dates ? dates->GetCount() : 0;
    int result = 0;
    // The size is set before any event is copied, because the lists below follow this root. The
    // count is compared before and after, so a change in the number of events is reported even if
    // the values copied are the same.
    if (CAttr* root = FnOutput(kRoot, cell)) {
        const int before = root->GetCount();
        root->SetDimSize(events);
        result |= root->GetCount() != before ? 1 : 0;
    }
    for (const EventCopy& copy : kEventCopies) {
        CAttr* output = SizedOutput(copy.output, cell);
        CAttr* source = GetParamIfListed(copy.source, combo);
        if (!output) continue;
        // A combination without this list must not leave the events of an earlier run standing, so
        // the output is cleared and the loop goes on with the next row.
        if (!source) {
            result |= SimNotReadyStore(output) > 0;
            continue;
        }
        // The factor 1.0 leaves amounts unscaled. Where a row's units differ, the number read in
        // the first is stored under the second: 0.02 read as U_LB_P_FT2_DAY is written as 0.02
        // U_LB_P_FT2.
        result |= AttrCopyScaled(source, output, copy.readUnit, copy.writeUnit, 0, 0, 0, 1.0) > 0;
    }
    const int classCount = classes ? classes->GetCount() : 0;
    if (CAttr* output = SizedOutput(kClassMass.output, cell)) {
        CAttr* source = GetParamIfListed(kClassMass.source, combo);
        if (!source) result |= SimNotReadyStore(output) > 0;
        // Class c of the source goes to class c of the output: 5 classes make 5 passes, 0 to 4.
        // Without a source the loop does not start, and the clearing above stands.
        for (int c = 0; c < classCount && source; ++c)
            result |= AttrCopyScaled(source, output, kClassMass.readUnit, kClassMass.writeUnit, c, c, 0, 1.0) > 0;
    }
    for (const EventCopy& copy : kYearlyCopies) {
        // Yearly values do not follow the number of events, so the output is taken as it is and
        // not sized from the date list.
        CAttr* output = FnOutput(copy.output, cell);
        CAttr* source = GetParamIfListed(copy.source, combo);
        if (!output) continue;
        result |= source ? AttrCopyScaled(source, output, copy.readUnit, copy.writeUnit, 0, 0, 0, 1.0) > 0
                         : SimNotReadyStore(output) > 0;
    }
    return result;
}

ORVIX_REGISTER_FN(FnCellRunoffEventVals);
