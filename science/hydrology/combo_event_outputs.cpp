// The runoff event outputs of a combination, on its own daily series and its management days.
#include "science/hydrology/combo_event_outputs.h"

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
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/combo_event_chain.h"
#include "science/hydrology/runoff_event_outputs.h"
#include "science/hydrology/storm_runoff.h"
#include "science/simulation/sim_cells.h"

namespace {

// Turns daily results of a combination into one value per runoff event by finding the simulation
// day each event falls on. FnComboRunoffEventOutput first deals with the cases that have nothing
// to compute, then reads whole daily series, fills local series by event and writes them all at
// the end. The event dates and their net runoff depths must be stored beforehand, as both are read
// from the combination. In the main loop j counts events and g is a day of the simulation; mixing
// the two reads the wrong series.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";

/// The event outputs of one value per event, with the unit each is written in.
enum Series { kRunoffRate, kSedDel, kRunoffDelRate, kSedConc, kSedLoad, kManningsN, kOpDepth, kErosivity, kSeries };
// The rows must stand in the order of the enumerators, because the output pointers, the local
// series and the units are all reached by the same Series number.
constexpr struct {
    const char* name;
    const char* unit;
} kOutputs[kSeries] = {
    {"COMBO_RUNOFF_EVENT_RUNOFF_RATE", "U_RATE_MM_P_HR"}, {"COMBO_RUNOFF_EVENT_SED_DEL", "U_MG_P_HA_DAY"},
    {"COMBO_RUNOFF_EVENT_RUNOFF_DEL_RATE", "U_MG_P_HA_DAY"}, {"COMBO_RUNOFF_EVENT_SED_CONC", "U_PPM"},
    {"COMBO_RUNOFF_EVENT_SED_LOAD", "U_KG_P_DAY"},          {"COMBO_RUNOFF_EVENT_MANNINGS_N", nullptr},
    {"COMBO_RUNOFF_EVENT_OP_DEPTH", "U_MM"},                {"COMBO_RUNOFF_EVENT_EVENT_EROSIVITY", "U_METRIC_EROS_STORM"},
};
constexpr const char* kClassMass = "COMBO_RUNOFF_EVENT_SED_CLASS_MASS";
constexpr const char* kTilled = "COMBO_RUNOFF_EVENT_TILL_SINCE_LAST";

/// The no value in every output, the tilled flag by the integer setter.
int StoreNoValues(const std::vector<CAttr*>& floats, CAttr* classMass, CAttr* tilled) {
    int result = 0;
    for (CAttr* out : floats)
        if (out) result |= WriteEvery(out, kNoValueFloat, nullptr);
    if (classMass) result |= WriteEvery(classMass, kNoValueFloat, nullptr);
    if (tilled) result |= CAttr::SetAllInt(tilled, kNoValueInt) > 0;
    return result;
}

/// The values of the combination's parameter at the management day of each simulation day.
std::vector<double> AtManagementDays(CSubObj* combo, const char* name, int days, const char* unit, double missing) {
    CAttr* attr = GetParamIfListed(name, combo);
    std::vector<double> values(static_cast<size_t>(days), missing);
    // Management parameters are indexed by management day, not by simulation day. Mapping them
    // here lets the callers index the result by simulation day, just like the SIM_DAY series.
    for (int d = 0; d < days; ++d) values[static_cast<size_t>(d)] = ValueAt(attr, ComboManDayIndex(combo, d), unit, missing);
    return values;
}

}  // namespace

int FnComboRunoffEventOutput(CAttr*, CSubObj* combo) {
    std::vector<CAttr*> floats;
    for (const auto& output : kOutputs) floats.push_back(SizedOutput(output.name, combo));
    CAttr* classMassOut = SizedOutput(kClassMass, combo);
    CAttr* tilledOut = SizedOutput(kTilled, combo);
    if (!combo) return -1;
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        int result = 0;
        for (CAttr* out : floats)
            if (out) result |= SimNotReadyStore(out) > 0;
        for (CAttr* out : {classMassOut, tilledOut})
            if (out) result |= SimNotReadyStore(out) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CSubObj* storm = ComboSetStormObj(combo);
    const std::string choice = ComboSetStormChoice(combo);
    // An unknown choice leaves whatever the outputs held before, unlike the normal choice below,
    // which overwrites them.
    if (choice != kNormal && choice != kSequence && choice != kUserEntered) return 0;
    const std::vector<int> dates = DateValues(GetParamIfListed("COMBO_RUNOFF_EVENT_DATE", combo));
    // A lone event dated below 1 is the placeholder of a run without events. Several events are
    // processed even if one of them has such a date.
    if (choice == kNormal || dates.empty() || (dates.size() == 1 && dates[0] < 1))
        return StoreNoValues(floats, classMassOut, tilledOut);

    CSubObj* set = GetParamPtr("COMBO_MAN_SET_PTR", combo);
    const std::vector<int> days = DateValues(GetParamIfListed("MAN_SET_DAY_IN_SIM", set));
    const int n = static_cast<int>(days.size());
    const size_t events = dates.size();
    // Whatever the code below does not fill is stored as the no value; this covers every series
    // when the set has no simulation days.
    std::vector<std::vector<double>> series(kSeries, std::vector<double>(events, kNoValueFloat));
    std::vector<int> tilled(events, kNoValueInt);
    const int bins = GetParamIfListed("COMBO_NUM_SED_BINS", combo) ? GetParamSize("COMBO_NUM_SED_BINS", combo) : 0;
    std::vector<std::vector<double>> classMass(static_cast<size_t>(bins), std::vector<double>(events, kNoValueFloat));
    // An external combination starts from a zero operation depth and a zero tilled flag, so
    // without simulation days these two are stored as 0 and not as the no value.
    if (ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL") {
        series[kOpDepth].assign(events, 0);
        tilled.assign(events, 0);
    }
    if (n > 0) {
        CSubObj* stormDays = GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set);
        const std::vector<double> duration =
            DayColumn(stormDays ? GetParamIfListed("STORM_SEQ_SIM_DAY_DURATION", stormDays) : nullptr, 0, n, "U_HOURS", 0);
        const std::vector<double> netDepth =
            DayColumn(GetParamIfListed("COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", combo), 0, static_cast<int>(events), "U_MM",
                      kNoValueFloat);
        // The delivery is stored per area in tons per acre: read within that dimension.
        const std::vector<double> delivery = DayColumn(GetParamIfListed("SIM_DAY_SED_DEL_PER_AREA", combo), 0, n, "U_MG_P_HA", 0);
        const std::vector<double> erosivity =
            DayColumn(GetParamIfListed("SIM_DAY_EROSIVITY_COMBO", combo), 0, n, "U_METRIC_EROS_STORM", 0);
        const std::vector<double> massRatio = DayColumn(GetParamIfListed("SIM_DAY_SED_MASS_RATIO", combo), 0, n, nullptr, 0);
        const std::vector<double> manningsN = AtManagementDays(combo, "MAN_DAY_MANNINGS_N", n, nullptr, 0);
        CAttr* binMass = GetParamIfListed("SIM_DAY_SED_BIN_MASS", combo);
        std::vector<std::vector<double>> binDays;
        for (int k = 0; k < bins; ++k) binDays.push_back(DayColumn(binMass, k, n, "U_POUND_P_FT", 0));
        // A day without an event is marked by -1, since 0 is the index of the first event.
        std::vector<int> eventOfDay(static_cast<size_t>(n), -1);
        for (size_t j = 0; j < events; ++j) {
            // The event's date is wrapped into the simulation, which requires the days to run one
            // after another without gaps. With 730 days starting at day number 100, date 130 gives
            // day 30, and date 95 gives -5, which wraps to day 725. The widening to long long
            // keeps the subtraction from overflowing.
            const size_t g = static_cast<size_t>(PositiveMod(static_cast<long long>(dates[j]) - days[0], n));
            // When two events wrap to the same day, the earlier one keeps it in the map used for
            // the operation search; the other series are still filled for both.
            if (eventOfDay[g] < 0) eventOfDay[g] = static_cast<int>(j);
            const double m = netDepth[j];
            double r = 0;
            series[kRunoffDelRate][j] = series[kSedConc][j] = 0;
            // The tolerance lets a net depth a hair under zero count as zero. A depth clearly
            // negative leaves the runoff rate at the no value and the sediment delivery at 0.
            if (m > -kZeroBelow) {
                r = delivery[g];
                // 12 mm over 3 hours gives 4 mm per hour; a storm without a duration gives 0,
                // which avoids a division by zero.
                series[kRunoffRate][j] = duration[g] > kZeroBelow ? m / duration[g] : 0;
                // The delivery rate by runoff and the concentration need both water and sediment,
                // so with either one absent they keep the 0 set above.
                if (m > kZeroBelow && r > kZeroBelow) {
                    series[kRunoffDelRate][j] = r;
                    series[kSedConc][j] = EventSedConcPpm(r, m);
                }
            }
            // Unlike the delivery rate by runoff, this takes the day's delivery even when the net
            // depth is 0: a delivery of 0.5 is stored here as 0.5 and there as 0.
            series[kSedDel][j] = r;
            series[kManningsN][j] = manningsN[g];
            series[kErosivity][j] = erosivity[g];
            // The day's mass in each sediment class is scaled by that day's mass ratio, so 20 lb
            // per ft at a ratio of 0.5 gives 10.
            for (int k = 0; k < bins; ++k) classMass[static_cast<size_t>(k)][j] = binDays[static_cast<size_t>(k)][g] * massRatio[g];
        }
        // Missing operation depths are passed as -1 to keep them apart from a real depth of 0,
        // whereas a missing portion simply disturbs nothing. The call needs the finished
        // day-to-event map, so it follows the loop.
        OperationBeforeEvents(AtManagementDays(combo, "MAN_DAY_OP_DEPTH", n, "U_MM", -1),
                              AtManagementDays(combo, "MAN_DAY_OP_PORTION_DIST", n, "U_PERCENT", 0),
                              ValueOr(GetParamIfListed("SINGLE_STORM_TILLAGE_RESET_PORTION", storm), 0, "U_PERCENT", 0),
                              eventOfDay, series[kOpDepth], tilled);
    }
    int result = 0;
    for (int k = 0; k < kSeries; ++k)
        if (floats[static_cast<size_t>(k)])
            result |= WriteValues(floats[static_cast<size_t>(k)], series[static_cast<size_t>(k)], kOutputs[k].unit);
    CBulkWrite classWrite(classMassOut, "U_POUND_P_FT");
    for (int k = 0; k < bins; ++k) classWrite.Column(k, classMass[static_cast<size_t>(k)]);
    result |= classWrite.Done();
    // The tilled flag is an integer parameter, so it is stored index by index with the integer
    // setter and not with the bulk float writes.
    if (tilledOut)
        for (size_t j = 0; j < events; ++j) result |= CAttr::SetIntAt(tilledOut, tilled[j], static_cast<int>(j), 0) > 0;
    return result;
}

ORVIX_REGISTER_FN(FnComboRunoffEventOutput);
