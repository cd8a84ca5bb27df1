// The event chain of a combination: its length to bottom, its adjusted event runoff and
// discharge, its return-period runoff and its event runoff depth.
#include "science/hydrology/combo_event_chain.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/event_adjusted_runoff.h"
#include "science/hydrology/event_runoff_depth.h"
#include "science/hydrology/storm_runoff.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/sim_cells.h"

namespace {

// Routes length and runoff down a chain of combinations and settles the runoff depth of each
// event. The functions share no state in memory; they meet in stored parameters. The length and
// discharge functions each sum their own output over the incoming combinations, so those must hold
// their results first, and the runoff depth function reads the return-period runoff that another
// function here stores. Event series are indexed alike, by position in COMBO_RUNOFF_EVENT_DATE.
constexpr double kSecondsPerHour = 3600;

bool External(CSubObj* combo) { return ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL"; }

/// The model choice of the single-storm object of the combination's management set's control.
std::string StormChoiceOf(CSubObj* combo) {
    // A null set, control or storm object ends the walk without a choice.
    // FnComboRunoffEventCombRunoffDepth then computes its depths, as it does for every choice but
    // the normal one.
    CSubObj* set = GetParamPtr("COMBO_MAN_SET_PTR", combo);
    CSubObj* control = set ? GetParamPtr("MAN_SET_SIM_CNTRL_OBJ_PTR", set) : nullptr;
    CSubObj* storm = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
    return storm ? ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm)) : std::string();
}

/// The event values of the combination's parameter in the unit, as many as it has events.
std::vector<double> EventValues(CSubObj* combo, const char* name, int events, const char* unit) {
    return DayColumn(GetParamIfListed(name, combo), 0, events, unit, kNoValueFloat);
}

int EventCount(CSubObj* combo) {
    CAttr* dates = GetParamIfListed("COMBO_RUNOFF_EVENT_DATE", combo);
    return dates ? dates->GetCount() : 0;
}

}  // namespace

int FnComboLengthToBottom(CAttr*, CSubObj* combo) {
    CAttr* out = SizedOutput("COMBO_LENGTH_TO_BOTTOM", combo);
    if (!combo || !out) return -1;
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        SimNotReadyReport(combo);
        return SimNotReadyStore(out) > 0;
    }
    CIncomingInfoPtrArray infos;
    if (!IncomingInfoAddAll({"COMBO_LENGTH_TO_BOTTOM"}, combo, infos, "")) return 0;
    // The floor at 0 keeps a negative sum from shortening the flow path: 60 ft from uphill and 90
    // ft of its own give 150 ft, while a sum of -1 gives 90 ft.
    const double uphill = std::max(0.0, ComboIncomingValue("SUM", infos, "SIM", combo, "COMBO_LENGTH_TO_BOTTOM", 0, 0, "U_FOOT"));
    const double own = External(combo) ? 0 : ValueOr(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    return WriteValues(out, {uphill + own}, "U_FOOT");
}

int FnComboRunoffEventAdjustValues(CAttr*, CSubObj* combo) {
    CAttr* depthOut = SizedOutput("COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", combo);
    CAttr* netOut = SizedOutput("COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", combo);
    CAttr* dischargeOut = SizedOutput("COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", combo);
    if (!combo) return -1;
    GetParamIfListed("COMBO_INITIAL_WIDTH", combo);
    GetParamIfListed("COMBO_TYPE", combo);
    const char* discharge = "COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE";
    CIncomingInfoPtrArray infos;
    if (!IncomingInfoAddAll({discharge}, combo, infos, "COMBO_RUNOFF_EVENT_DATE")) return 0;
    const EventAdjustCoeffs coeffs = ComboEventAdjustCoeffsOf(combo);
    const double length = ValueOr(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    const std::vector<int> dates = DateValues(GetParamIfListed("COMBO_RUNOFF_EVENT_DATE", combo));
    const int events = static_cast<int>(dates.size());
    CAttr* days = GetParamIfListed("COMBO_DAY_IN_SIM", combo);
    const int dayCount = days ? days->GetCount() : 0;
    const std::vector<double> depthIn = EventValues(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", events, "U_INCH");
    const std::vector<double> lengths = DayColumn(GetParamIfListed("SIM_DAY_EROSION_LENGTH_TO_BOTTOM", combo), 0, dayCount, "U_FOOT", 0);
    const std::vector<double> strips = DayColumn(GetParamIfListed("SIM_DAY_STRIP_ADD_WIDTH", combo), 0, dayCount, "U_FOOT", 0);
    const std::vector<double> loads = DayColumn(GetParamIfListed("SIM_DAY_SED_LOAD_BOTTOM", combo), 0, dayCount, "U_POUND_P_FT", 0);
    // All three series start at the no value, so an event skipped in the loop keeps it in every
    // output.
    std::vector<double> adjusted(static_cast<size_t>(events), kNoValueFloat), net(adjusted), flow(adjusted);
    for (int e = 0; e < events; ++e) {
        const size_t j = static_cast<size_t>(e);
        // FnComboRunoffEventVals stores date 0 at each event of an external combination, and those
        // events are passed over here.
        if (dates[j] <= 0) continue;
        const int day = AttrCyclicIndexOf(dates[j], days);
        // Holds the day inside the daily series: with 365 days an index of -1 reads day 0 and one
        // of 400 reads day 364. With no days at all d is 0 and the dayCount test below keeps it
        // from being used.
        const size_t d = static_cast<size_t>(std::clamp(day, 0, std::max(0, dayCount - 1)));
        const double incoming = ComboIncomingValue("SUM", infos, "EVENT", combo, discharge, e, 0, "U_FT3_P_FT");
        EventAdjustInput in;
        in.horizFt = length;
        // The adjustment takes a flow per second while the stored discharge is per hour, so it is
        // divided by 3600 here and multiplied back after the call: a stored 7200 enters as 2, and
        // a result of 2 is stored as 7200.
        in.inflow = std::max(0.0, incoming) / kSecondsPerHour;
        // A missing normal runoff counts as no runoff of its own, so the discharge from uphill is
        // still routed through this combination.
        in.depthIn = depthIn[j] == kNoValueFloat ? 0 : depthIn[j];
        if (dayCount > 0) {
            in.lengthToBottomFt = lengths[d];
            // The strip width takes part only when the coefficients ask for it; otherwise the
            // day's width is ignored even if it is stored.
            in.stripWidthFt = coeffs.useStripWidth ? strips[d] : 0;
            in.sedLoadLbPerFt = loads[d];
        }
        const EventAdjusted out = EventAdjustSegment(in, coeffs);
        adjusted[j] = out.adjustedIn;
        net[j] = out.netIn;
        flow[j] = out.discharge * kSecondsPerHour;
    }
    // The single bars make all three writes run. A short-circuiting || would skip the remaining
    // outputs as soon as one store reported a change.
    return WriteValues(depthOut, adjusted, "U_INCH") | WriteValues(netOut, net, "U_INCH") |
           WriteValues(dischargeOut, flow, "U_FT3_P_FT");
}

int FnComboRunoffEventReturnPeriodRunoff(CAttr*, CSubObj* combo) {
    CAttr* out = SizedOutput("COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", combo);
    if (!combo || !out) return -1;
    const int events = EventCount(combo);
    const std::vector<double> periods = EventValues(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD", events, "U_YEARS");
    std::vector<double> runoff(static_cast<size_t>(events), kNoValueFloat);
    // Only the first event with a period above the tolerance counts. Periods of 0, 10 and 25 years
    // give a runoff at event 1 for the 10-year storm, and events 0 and 2 keep the no value.
    const auto first = std::find_if(periods.begin(), periods.end(), [](double t) { return t > kZeroBelow; });
    // Index 0 is enough because FnComboRunoffEventVals writes the yearly retention and ratio alike
    // at every index. It sets them only in its storm-sequence branch, so under user-entered storms
    // both are the no value and the whole output stays so.
    const double sr = ValueAt(GetParamIfListed("COMBO_RUNOFF_EVENT_YEARLY_SR", combo), 0, nullptr, kNoValueFloat);
    const double ratio = ValueAt(GetParamIfListed("COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", combo), 0, nullptr, kNoValueFloat);
    // Without the storm sequence's yearly values there is no storm of a return period.
    if (first != periods.end() && sr != kNoValueFloat && ratio != kNoValueFloat)
        runoff[static_cast<size_t>(first - periods.begin())] = ReturnPeriodRunoffMm(
            GetParamPtr("COMBO_CLIMATE_PTR", combo), GetParamPtr("COMBO_CURRENT_SOIL_PTR", combo), sr, ratio, *first);
    return WriteValues(out, runoff, "U_MM");
}

int FnComboRunoffEventCombRunoffDepth(CAttr*, CSubObj* combo) {
    CAttr* runoffOut = SizedOutput("COMBO_RUNOFF_EVENT_RUNOFF_DEPTH", combo);
    CAttr* infilOut = SizedOutput("COMBO_EVENT_ADJUST_NET_INFIL_DEPTH", combo);
    if (!combo) return -1;
    // Under the normal choice the events carry no storm to split into runoff and infiltration, so
    // both outputs are cleared and none of the event series is read.
    if (StormChoiceOf(combo) == "SINGLE_STORM_MODEL_CHOICE_NORMAL")
        return WriteEvery(runoffOut, kNoValueFloat, nullptr) | WriteEvery(infilOut, kNoValueFloat, nullptr);
    const int events = EventCount(combo);
    const std::vector<double> periodRunoff = EventValues(combo, "COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF", events, "U_MM");
    const std::vector<double> normal = EventValues(combo, "COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", events, "U_MM");
    const std::vector<double> ppt = EventValues(combo, "COMBO_RUNOFF_EVENT_PPT_DEPTH", events, "U_MM");
    std::vector<double> runoff(static_cast<size_t>(events)), infiltrated(runoff);
    for (size_t i = 0; i < runoff.size(); ++i) {
        // A return-period runoff replaces the normal one: 12 mm against a normal 8 mm gives 12 mm,
        // while 0 falls back to the 8 mm.
        runoff[i] = periodRunoff[i] > kZeroBelow ? periodRunoff[i] : normal[i];
        // The no value is tested first because it must not enter the subtraction. With 30 mm of
        // precipitation, 12 mm of runoff leaves 18 mm to infiltrate, and 35 mm of runoff leaves 0
        // rather than -5.
        infiltrated[i] = runoff[i] == kNoValueFloat || ppt[i] == kNoValueFloat ? kNoValueFloat : std::max(0.0, ppt[i] - runoff[i]);
    }
    return WriteValues(runoffOut, runoff, "U_MM") | WriteValues(infilOut, infiltrated, "U_MM");
}

ORVIX_REGISTER_FN(FnComboLengthToBottom);
ORVIX_REGISTER_FN(FnComboRunoffEventAdjustValues);
ORVIX_REGISTER_FN(FnComboRunoffEventReturnPeriodRunoff);
ORVIX_REGISTER_FN(FnComboRunoffEventCombRunoffDepth);
