// The runoff events of a combination: the days of its management set that its simulation's
// single-storm model makes events of, and the values of each event.
#include "science/hydrology/combo_runoff_events.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/runoff_events.h"
#include "science/hydrology/storm_monthly.h"
#include "science/hydrology/storm_runoff.h"
#include "science/simulation/sim_cells.h"

namespace {

// Picks the simulation days of a combination that become runoff events and stores the date, storm
// data and normal runoff of each. FnComboRunoffEventVals settles external and not-ready
// combinations, then lets one of two branches fill a shared Events object: one matches days to the
// storm model's output events, the other takes days with rain. Both add events through
// Events::Add, which keeps dates and series in step. The dates are stored ahead of the other
// outputs, and other event functions read them back to learn how many events there are.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr double kMmPerInch = 25.4;
constexpr double kDefaultLambda = 0.2;

/// The event outputs in their order, with the unit each is written in.
enum Series { kDayIndex, kPpt, kDuration, kRainDuration, kNormalRunoff, kStart, kPeak, kStorms, kSeries };
// Row and enumerator must agree in position: the final write loop pairs a series with its name and
// unit by number alone.
constexpr struct {
    const char* name;
    const char* unit;
} kOutputs[kSeries] = {
    {"COMBO_RUNOFF_EVENT_SIM_DAY_INDEX", nullptr},      {"COMBO_RUNOFF_EVENT_PPT_DEPTH", "U_MM"},
    {"COMBO_RUNOFF_EVENT_PPT_DURATION", "U_HOURS"},     {"COMBO_RUNOFF_EVENT_RAIN_DATA_DURATION", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "U_MM"}, {"COMBO_RUNOFF_EVENT_START_TIME_HRS", "U_HOURS"},
    {"COMBO_RUNOFF_EVENT_TIME_TO_PEAK", "U_HOURS"},     {"COMBO_RUNOFF_EVENT_NUM_EVENTS", nullptr},
};
constexpr const char* kRatio = "COMBO_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO";
constexpr const char* kRetention = "COMBO_RUNOFF_EVENT_YEARLY_SR";

/// The events of one run: their dates and, by event, the eight series; the yearly values.
struct Events {
    std::vector<int> dates;
    std::vector<std::vector<double>> series = std::vector<std::vector<double>>(kSeries);
    // Only the storm-sequence branch sets these two. Left at the no value, they make
    // FnComboRunoffEventReturnPeriodRunoff give no runoff for a return period.
    double ratio = kNoValueFloat, retention = kNoValueFloat;

    /// Adds an event of the date, every value the no value.
    size_t Add(int date) {
        // Date and series grow by one together, so a single index serves them all. No event is
        // removed later, which keeps a returned index valid for the whole run.
        dates.push_back(date);
        for (auto& s : series) s.push_back(kNoValueFloat);
        return dates.size() - 1;
    }
};

/// Every output of the run, the date first.
std::vector<CAttr*> AllOutputs(CSubObj* combo) {
    std::vector<CAttr*> all = {FnOutput("COMBO_RUNOFF_EVENT_DATE", combo)};
    for (const auto& output : kOutputs) all.push_back(SizedOutput(output.name, combo));
    all.push_back(SizedOutput(kRatio, combo));
    all.push_back(SizedOutput(kRetention, combo));
    return all;
}

/// The value at every index of every output: 0 for an external combination.
int StoreZeros(CSubObj* combo) {
    int result = 0;
    for (CAttr* output : AllOutputs(combo)) {
        if (!output) continue;
        // The date is an integer parameter and takes the integer setter; the others are floats.
        // The event count already there is kept, and only the values become 0.
        if (output == FnOutput("COMBO_RUNOFF_EVENT_DATE", combo))
            for (int j = 0; j < output->GetCount(); ++j) result |= CAttr::SetIntAt(output, 0, j, 0) > 0;
        else
            result |= WriteEvery(output, 0, nullptr);
    }
    return result;
}

/// The storm-sequence days of the set's storm-day object, read in the unit.
std::vector<double> StormDays(CSubObj* stormDays, const char* name, int days, const char* unit) {
    return DayColumn(GetParamIfListed(name, stormDays), 0, days, unit, 0);
}

/// The storm-sequence branch: a day whose day of the year is one of the model's output
/// events, with a yearly runoff ratio and an erosivity that count, is an event.
void SequenceEvents(CSubObj* combo, CSubObj* storm, CSubObj* set, CSubObj* stormDays, double lambda, Events& out) {
    CAttr* dayAttr = GetParamIfListed("MAN_SET_DAY_IN_SIM", set);
    const std::vector<int> days = DateValues(dayAttr);
    const int n = static_cast<int>(days.size());
    const double ratio = ValueOr(GetParamIfListed("SS_YEARLY_RUNOFF_RATIO", storm), 0, nullptr, 0);
    GetParamIfListed("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", storm);
    const std::vector<double> erosivity = StormDays(stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", n, "U_METRIC_EROS_STORM");
    // Without a yearly runoff ratio above the tolerance no output event is looked up at all,
    // whatever the erosivity of the days.
    const std::vector<int> dates =
        ratio > kZeroBelow ? SequenceEventDates(days, DateValues(GetParamIfListed("SS_OUTPUT_EVENT_SIM_DAY", storm)), erosivity)
                           : std::vector<int>();
    // Leaving the object empty makes the caller store its placeholder event.
    if (dates.empty()) return;

    // The soil of the first management day stands for the whole run; a later change of soil does
    // not alter the hydrologic class used here. Without a soil the class is empty.
    CSubObj* soil = ObjectAt(GetParamIfListed("MAN_DAY_SOIL_PTR", combo), 0);
    const std::string hydClass =
        soil && GetParamIfListed("HYDROLOGIC_CLASS", soil) ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
    const SequenceMonthlyRunoff monthly =
        SSSequenceMonthlyRunoff(dayAttr, GetParamIfListed("SIM_DAY_CN", combo), GetParamIfListed("SIM_DAY_ADJUSTED_CN", combo),
                                0, GetParamPtr("COMBO_CLIMATE_PTR", combo), hydClass, lambda);
    // Both conditions are needed before element 0 of the yearly retention may be read. When they
    // fail, the yearly values and the normal runoff of true storm days stay the no value, but the
    // storm depth and durations are still filled.
    const bool haveYear = !monthly.empty && !monthly.runoff.yearlyRetention.empty();
    CFloatArray daily(kYearDays);
    if (haveYear) {
        out.retention = monthly.runoff.yearlyRetention[0];
        out.ratio = monthly.ratio;
        CFloatArray months(12);
        // A result with fewer than twelve months is padded with the no value, so the
        // disaggregation gets a full year and the read never passes the end of the values.
        for (int m = 0; m < 12; ++m)
            months[m] = m < static_cast<int>(monthly.values.size()) ? monthly.values[static_cast<size_t>(m)] : kNoValueFloat;
        ClimateDisaggregateToDays(12, months, daily, true, false);
    }
    const bool keepNegative = ComboModelCoeffInt(combo, "ERV_COEFF_ADJ_STORM_EVENT_ADJ_FOR_NEG_RUNOFF") > 0;
    CAttr* trueEvent = GetParamIfListed("STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT", stormDays);
    const std::vector<double> depth = StormDays(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", n, "U_MM");
    const std::vector<double> duration = StormDays(stormDays, "STORM_SEQ_SIM_DAY_DURATION", n, "U_HOURS");
    const std::vector<double> rainDuration = StormDays(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", n, "U_HOURS");
    const std::vector<double> storms = StormDays(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", n, nullptr);
    const int start = WholeNumberAt(GetParamIfListed("MAN_SET_JULIAN_DAY_START_SIM", set), 0);
    std::unordered_map<int, size_t> eventOf;
    // The dates must be distinct. Add runs before the map looks for the date, so a repeated one
    // would gain a second event that no day ever fills.
    for (int date : dates) eventOf.emplace(date, out.Add(date));
    for (int m = 0; m < n; ++m) {
        const auto event = eventOf.find(days[static_cast<size_t>(m)]);
        // The day index doubles as the mark of a filled event: once it is set, a later day with
        // the same date is passed over and the first one's values stand.
        if (event == eventOf.end() || out.series[kDayIndex][event->second] != kNoValueFloat) continue;
        const size_t j = event->second, i = static_cast<size_t>(m);
        double g = kNoValueFloat;
        if (haveYear) {
            // The daily runoff spread from the monthly values is scaled by the yearly ratio, so 8
            // mm at a ratio of 0.5 gives 4 mm. The simulation day is first turned into a day of
            // the year, because the daily array covers one year while the simulation may cover
            // several.
            g = daily[SimDayOfYear(start, m)] * ratio;
            // A result under the tolerance becomes 0 unless the model coefficient asks for
            // negative runoff to be kept for the later event adjustment.
            if (g < kZeroBelow && !keepNegative) g = 0;
        }
        const bool trueDay = trueEvent && m < trueEvent->GetCount() && trueEvent->GetInt(m, 0) > 0;
        out.series[kDayIndex][j] = m;
        // A day not marked as a true event of the sequence still becomes an event with its storm
        // depth and durations, but with a normal runoff of 0. Start time and time to peak are not
        // set in this branch and remain the no value.
        out.series[kNormalRunoff][j] = trueDay ? g : 0;
        out.series[kPpt][j] = depth[i];
        out.series[kDuration][j] = duration[i];
        out.series[kRainDuration][j] = rainDuration[i];
        // The number of events is cut to a whole number, not rounded: 2.9 becomes 2.
        out.series[kStorms][j] = std::trunc(storms[i]);
    }
}

/// The user-entered branch: a day with a storm depth is an event (irrigation alone is not);
/// its runoff is that of its rain and its management day's irrigation.
void UserEnteredEvents(CSubObj* combo, CSubObj* set, CSubObj* stormDays, double lambda, Events& out) {
    const std::vector<int> days = DateValues(GetParamIfListed("MAN_SET_DAY_IN_SIM", set));
    const int n = static_cast<int>(days.size());
    const std::vector<double> rainIn = StormDays(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", n, "U_INCH");
    const std::vector<double> duration = StormDays(stormDays, "STORM_SEQ_SIM_DAY_DURATION", n, "U_HOURS");
    const std::vector<double> rainDuration = StormDays(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", n, "U_HOURS");
    const std::vector<double> start = StormDays(stormDays, "STORM_SEQ_SIM_DAY_START_TIME_HRS", n, "U_HOURS");
    const std::vector<double> peak = StormDays(stormDays, "STORM_SEQ_SIM_DAY_TIME_TO_PEAK", n, "U_HOURS");
    const std::vector<double> storms = StormDays(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", n, nullptr);
    const std::vector<double> cn = DayColumn(GetParamIfListed("SIM_DAY_ADJUSTED_CN", combo), 0, n, nullptr, 0);
    CAttr* irrigation = GetParamIfListed("MAN_DAY_IRRIG_DEPTH", combo);
    std::unordered_map<int, size_t> seen;
    for (int d = 0; d < n; ++d) {
        const size_t i = static_cast<size_t>(d);
        // The order of the two tests matters: emplace runs only for a day with rain, so a dry day
        // does not use up its date for a later wet one. The map serves purely as a set of dates
        // seen, and its stored 0 is not an event index. Writing the rain test as a negated
        // greater-than also turns away a NaN depth.
        if (!(rainIn[i] > kZeroBelow) || !seen.emplace(days[i], 0).second) continue;
        // Irrigation belongs to the management day, so the simulation day is mapped to it first,
        // while the rain is read by simulation day.
        const double irrigationIn = ValueOr(irrigation, ComboManDayIndex(combo, d), "U_INCH", 0);
        const size_t j = out.Add(days[i]);
        out.series[kDayIndex][j] = d;
        // Rain and irrigation both enter in inches, and a missing irrigation counts as 0 so that
        // the no value never reaches the runoff formula.
        out.series[kNormalRunoff][j] =
            EventRainIrrigationRunoff(rainIn[i], irrigationIn == kNoValueFloat ? 0 : irrigationIn, cn[i], lambda);
        // The depth was read in inches for the runoff above but is written in millimetres: 2
        // inches are stored as 50.8.
        out.series[kPpt][j] = rainIn[i] * kMmPerInch;
        out.series[kDuration][j] = duration[i];
        out.series[kRainDuration][j] = rainDuration[i];
        out.series[kStart][j] = start[i];
        out.series[kPeak][j] = peak[i];
        out.series[kStorms][j] = std::trunc(storms[i]);
    }
}

}  // namespace

int FnComboRunoffEventVals(CAttr*, CSubObj* combo) {
    if (!combo) return -1;
    // This test comes before the readiness test, so an external combination gets its zeros even
    // when it is not ready to calculate.
    if (ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL") return StoreZeros(combo);
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        int result = 0;
        for (CAttr* output : AllOutputs(combo))
            if (output) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    CSubObj* storm = control ? GetParamPtr("SIM_CNTRL_STORM_SEQUENCE_PTR", control) : nullptr;
    CSubObj* set = GetParamPtr("COMBO_MAN_SET_PTR", combo);
    // A set of another type ends the run with 0 and untouched outputs; a missing control, storm
    // object or storm-day object counts as a failure and gives -1.
    if (set && !CSubObj::IsType(set, "MAN_SET_OBJ")) return 0;
    CSubObj* stormDays = set ? GetParamPtr("MAN_SET_STORM_SEQ_SIM_DAY_OBJ_PTR", set) : nullptr;
    if (stormDays && !CSubObj::IsType(stormDays, "STORM_SEQ_SIM_DAY_OBJ")) stormDays = nullptr;
    if (!control || !storm || !stormDays) return -1;
    GetParamIfListed("MAN_SET_STORM_EVENT_DATE", set);
    GetParamIfListed("MAN_SET_STORM_EVENT_RETURN_PERIOD", set);
    const double lambda = ValueOr(GetParamIfListed("SIM_CNTRL_CN_INITIAL_ABSTRACTION_COEFF", control), 0, nullptr,
                                  kDefaultLambda);
    const std::string choice = ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm));
    Events events;
    if (choice == kSequence)
        SequenceEvents(combo, storm, set, stormDays, lambda, events);
    else if (choice == kUserEntered)
        UserEnteredEvents(combo, set, stormDays, lambda, events);
    // The normal choice and any unknown one also arrive here without events. One event with the no
    // value throughout is then stored, so nothing from an earlier run survives in the outputs.
    if (events.dates.empty()) events.Add(kNoValueInt);

    int result = StoreEventDates(FnOutput("COMBO_RUNOFF_EVENT_DATE", combo), events.dates);
    for (int k = 0; k < kSeries; ++k)
        if (CAttr* output = SizedOutput(kOutputs[k].name, combo))
            result |= WriteValues(output, events.series[static_cast<size_t>(k)], kOutputs[k].unit);
    // The yearly values are repeated at every index, so a reader may take them from index 0
    // whatever the number of events.
    if (CAttr* ratio = SizedOutput(kRatio, combo)) result |= WriteEvery(ratio, events.ratio, nullptr);
    if (CAttr* retention = SizedOutput(kRetention, combo)) result |= WriteEvery(retention, events.retention, nullptr);
    return result;
}

ORVIX_REGISTER_FN(FnComboRunoffEventVals);
