// The runoff events of a slope: their dates by the single-storm model's choice and the values
// of each event for the segments and the slope.
#include "science/hydrology/runoff_events.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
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
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_monthly.h"
#include "science/hydrology/storm_runoff.h"
#include "science/simulation/sim_cells.h"

namespace {

// The choice decides the path: the normal choice gets no event dates, the storm sequence and
// user-entered storms each have their own branch for dates and for values, and any other choice
// leaves the stored dates as they are.
constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr const char* kByCell = "SLOPE_APPROACH_BY_CELL";
constexpr double kMmPerInch = 25.4;

// The remainder keeps the sign of the date in C++, so -1 gives -1; a caller that uses the result
// as an index has to rule out negative dates first.
int DayOfYear(int date) { return date % kYearDays; }

bool ByCell(CSubObj* slope) { return ChoiceOrDefault(GetParamIfListed("SLOPE_APPROACH", slope)) == kByCell; }

std::string StormChoice(CSubObj* storm) { return ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm)); }

/// The first index of each date.
std::unordered_map<int, int> IndexOfDates(const std::vector<int>& dates) {
    std::unordered_map<int, int> index;
    // emplace leaves a key that is already there alone, which is what keeps the first index: dates
    // 400, 410, 400 map 400 to 0, not 2.
    for (size_t j = 0; j < dates.size(); ++j) index.emplace(dates[j], static_cast<int>(j));
    return index;
}

}  // namespace

// The set only answers whether a date was seen; the order comes from the vector, so 5, 3, 5 gives
// 5, 3.
std::vector<int> Distinct(const std::vector<int>& dates) {
    std::vector<int> out;
    std::unordered_set<int> seen;
    for (int d : dates)
        if (seen.insert(d).second) out.push_back(d);
    return out;
}

namespace {

/// The storm-sequence day object's daily series of the slope, read in the unit.
std::vector<double> StormDaySeries(CSubObj* stormDays, const char* name, int days, const char* unit) {
    // The series belongs to the whole slope, hence column 0 where the segment series pass their
    // segment. Callers index the result by simulation day without a bounds check, so they rely on
    // one value for each of the days.
    return DayColumn(stormDays ? GetParamIfListed(name, stormDays) : nullptr, 0, days, unit, 0);
}

/// The event dates under user-entered storms: days whose storm depth and some segment's
/// irrigation add up to water.
std::vector<int> UserEnteredEventDates(const std::vector<int>& days, const std::vector<double>& stormIn,
                                       CAttr* irrigation, int segments) {
    std::vector<int> dates;
    const int n = static_cast<int>(days.size());
    // One flag per day is shared by all segments: a dry day on which just one segment is irrigated
    // is still an event of the whole slope. Without segments no flag is set, whatever the rain.
    std::vector<bool> wet(days.size(), false);
    for (int s = 0; s < segments; ++s) {
        // Irrigation is read in inches because it is added to the storm depth, which the caller
        // also reads in inches.
        const std::vector<double> irrigIn = DayColumn(irrigation, s, n, "U_INCH", 0);
        for (int d = 0; d < n; ++d)
            if (irrigIn[static_cast<size_t>(d)] + stormIn[static_cast<size_t>(d)] > kZeroBelow) wet[static_cast<size_t>(d)] = true;
    }
    // Collecting in a second pass, after all segments have set their flags, gives the dates in day
    // order rather than grouped by segment.
    for (int d = 0; d < n; ++d)
        if (wet[static_cast<size_t>(d)]) dates.push_back(days[static_cast<size_t>(d)]);
    return Distinct(dates);
}

}  // namespace

// The output must not be null, as it is used without a check. The dates are taken by value so that
// the placeholder entry never reaches the caller's list.
int StoreEventDates(CAttr* out, std::vector<int> dates) {
    // With this entry the dimension never shrinks to 0, so a slope without events still has one
    // row, holding the no value.
    if (dates.empty()) dates.push_back(kNoValueInt);
    int result = 0;
    // The resize comes before the writes so that each index below exists, and it sets the result
    // to 1 even if the values written afterwards turn out unchanged.
    if (out->GetCount() != static_cast<int>(dates.size())) {
        const CEngineUpdateLock lock(AppEngine());
        out->SetDimSize(static_cast<int>(dates.size()));
        result = 1;
    }
    // Comparing with 0 reduces each return to 0 or 1; OR-ing in a raw negative code would swamp
    // the result's change flag.
    for (size_t j = 0; j < dates.size(); ++j) result |= CAttr::SetIntAt(out, dates[j], static_cast<int>(j), 0) > 0;
    return result;
}

namespace {

/// The event dates of a slope of cells: those of the combination of its first segment's cell,
/// the dimension brought to their count; -1 without the slope's simulation, the no value in one
/// entry when the cell does not resolve.
int EventDatesFromFirstCell(CSubObj* slope, CAttr* out) {
    // The dates are reached in steps: slope, simulation, the cell named by the slope's first
    // segment, that cell's combination, its date list. Only a missing simulation is an error.
    CSubObj* simulation = SlopeSimulationObj(slope);
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return -1;
    const std::string name = TextAt(GetParamIfListed("HILLSLOPE_SEG_CELL_NAMES", slope), 0);
    CSubObj* cell = SimFindCellByName(simulation, name.c_str(), true);
    CSubObj* combo = cell ? GetParamPtr("CELL_COMBO_PTR", cell) : nullptr;
    CAttr* dates = combo ? GetParamIfListed("COMBO_RUNOFF_EVENT_DATE", combo) : nullptr;
    // A break at any step after the simulation, or an empty list, ends here and stores the single
    // no-value entry.
    if (!dates || dates->GetCount() < 1) return StoreEventDates(out, {});
    int result = 0;
    if (out->GetCount() != dates->GetCount()) {
        const CEngineUpdateLock lock(AppEngine());
        out->SetDimSize(dates->GetCount());
        result = 1;
    }
    // The scale of 1.0 copies the dates unchanged; the target already has the source's size at
    // this point.
    return result | (AttrCopyScaled(dates, out, nullptr, nullptr, 0, 0, 0, 1.0) > 0);
}

/// The storm-sequence branch of one segment's event values.
void SequenceEventValues(CSubObj* slope, CSubObj* storm, int segment, const std::vector<int>& days,
                         const std::unordered_map<int, int>& eventOfDate, SegmentEventValues& out) {
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    // The soil is the segment's own, while the climate and the abstraction coefficient are the
    // slope's. Without a soil or a listed class, the class is passed on as an empty string.
    CSubObj* soil = ObjectAt(GetParamIfListed("SEG_SOIL", slope), segment);
    const std::string hydClass =
        soil && GetParamIfListed("HYDROLOGIC_CLASS", soil) ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
    const double lambda = SlopeModelCoeff(slope, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", "U_NONE");
    const SequenceMonthlyRunoff monthly =
        SSSequenceMonthlyRunoff(GetParamIfListed("DAY_IN_SIM", slope), GetParamIfListed("SEG_SIM_DAY_CN", slope),
                                GetParamIfListed("SEG_SIM_DAY_ADJUSTED_CN", slope), segment, climate, hydClass, lambda);
    // Leaving before the first write keeps the no value that SegRunoffEventValues put in every
    // field, and it also protects the read of the first yearly entry below.
    if (monthly.empty || monthly.runoff.yearlyRetention.empty()) return;
    out.yearlySR = monthly.runoff.yearlyRetention[0];
    out.yearlyRatio = monthly.ratio;
    // Twelve monthly values are spread over the days of one year, and that one daily curve then
    // serves all simulated years. A month the result lacks is given the no value, not 0.
    CFloatArray months(12), daily(kYearDays);
    for (int m = 0; m < 12; ++m)
        months[m] = m < static_cast<int>(monthly.values.size()) ? monthly.values[static_cast<size_t>(m)] : kNoValueFloat;
    ClimateDisaggregateToDays(12, months, daily, true, false);

    const int n = static_cast<int>(days.size());
    CSubObj* stormDays = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    const std::vector<double> erosivity = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", n, "U_METRIC_EROS_STORM");
    CAttr* trueEvent = stormDays ? GetParamIfListed("STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT", stormDays) : nullptr;
    const std::vector<double> depth = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", n, "U_MM");
    const std::vector<double> duration = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_DURATION", n, "U_HOURS");
    const std::vector<double> storms = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", n, nullptr);
    // This ratio, read from the storm object, scales the daily runoff. It is separate from
    // monthly.ratio, which is only reported as the yearly ratio.
    const double ratio = ValueOr(GetParamIfListed("SS_YEARLY_RUNOFF_RATIO", storm), 0, nullptr, 0);
    // The returned value is dropped. As with the similar reads in ReadInputs, the lookup serves to
    // make the parameter an input of the run.
    GetParamIfListed("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", storm);
    const int start = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", slope), 0);
    // The loop runs over simulation days and looks up the event slot j, so days without an event
    // are skipped. If two days carry the same date they share a slot, and the later day's values
    // stand.
    for (int m = 0; m < n; ++m) {
        const auto event = eventOfDate.find(days[static_cast<size_t>(m)]);
        if (event == eventOfDate.end()) continue;
        const size_t j = static_cast<size_t>(event->second), i = static_cast<size_t>(m);
        // The day of the year of simulation day m, whatever the year.
        const int doy = SimDayOfYear(start, m);
        // The day's runoff is the curve's value times the storm ratio: 2 on the curve with a ratio
        // of 1.5 gives 3. It becomes 0 past the end of the curve or when the day's erosivity
        // counts as zero.
        double g = doy < daily.GetSize() ? daily[doy] * ratio : 0;
        if (erosivity[i] < kZeroBelow) g = 0;
        out.dayIndex[j] = m;
        // A missing or too short series counts as no true event. Such a day has 0 runoff but still
        // keeps its depth, duration and storm count; rain duration, start and peak are not set in
        // this branch.
        const bool trueDay = trueEvent && m < trueEvent->GetCount() && trueEvent->GetInt(m, 0) > 0;
        out.normalRunoffMm[j] = trueDay ? std::max(0.0, g) : 0;
        out.pptMm[j] = depth[i];
        out.durationHrs[j] = duration[i];
        out.storms[j] = std::trunc(storms[i]);
    }
}

/// The user-entered branch of one segment's event values.
void UserEnteredEventValues(CSubObj* slope, int segment, const std::vector<int>& days,
                            const std::unordered_map<int, int>& eventOfDate, SegmentEventValues& out) {
    const int n = static_cast<int>(days.size());
    CSubObj* stormDays = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    // Rain is read in inches here, unlike in the sequence branch, because
    // EventRainIrrigationRunoff takes inches.
    const std::vector<double> rainIn = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", n, "U_INCH");
    const std::vector<double> duration = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_DURATION", n, "U_HOURS");
    const std::vector<double> rainDuration = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", n, "U_HOURS");
    const std::vector<double> start = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_START_TIME_HRS", n, "U_HOURS");
    const std::vector<double> peak = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_TIME_TO_PEAK", n, "U_HOURS");
    const std::vector<double> storms = StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_NUM_EVENTS", n, nullptr);
    // Curve number and irrigation are the segment's own, while the rain series above are the
    // slope's, so segments can differ in runoff on the same event.
    const std::vector<double> cn = DayColumn(GetParamIfListed("SEG_SIM_DAY_ADJUSTED_CN", slope), segment, n, nullptr, 0);
    const std::vector<double> irrigIn = DayColumn(GetParamIfListed("SEG_SIM_DAY_IRRIG_DEPTH", slope), segment, n, "U_INCH", 0);
    const double lambda = SlopeModelCoeff(slope, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", "U_NONE");
    for (int d = 0; d < n; ++d) {
        const auto event = eventOfDate.find(days[static_cast<size_t>(d)]);
        if (event == eventOfDate.end()) continue;
        const size_t j = static_cast<size_t>(event->second), i = static_cast<size_t>(d);
        out.dayIndex[j] = d;
        out.normalRunoffMm[j] = EventRainIrrigationRunoff(rainIn[i], irrigIn[i], cn[i], lambda);
        // The depth holds rain only, converted back to mm (2 in gives 50.8). A day with irrigation
        // alone can therefore show runoff beside a depth of 0.
        out.pptMm[j] = rainIn[i] * kMmPerInch;
        out.durationHrs[j] = duration[i];
        out.rainDurationHrs[j] = rainDuration[i];
        out.startHrs[j] = start[i];
        out.peakHrs[j] = peak[i];
        out.storms[j] = std::trunc(storms[i]);
    }
}

/// The eight event series of the values, in the order of their outputs.
std::vector<const std::vector<double>*> EventSeries(const SegmentEventValues& v) {
    // The pointers refer into v, which has to outlive the list. The order must match kSeriesUnits
    // and the name lists of both value functions, since they are paired by position alone.
    return {&v.dayIndex, &v.pptMm, &v.durationHrs, &v.rainDurationHrs, &v.normalRunoffMm, &v.startHrs, &v.peakHrs, &v.storms};
}
// The day index and the number of storms are plain counts and have no unit.
constexpr const char* kSeriesUnits[] = {nullptr, "U_MM", "U_HOURS", "U_HOURS", "U_MM", "U_HOURS", "U_HOURS", nullptr};

}  // namespace

double EventCurveNumberRunoff(double depthIn, double curveNumber, double lambda) {
    // Written as negated comparisons, the depth tests also turn a NaN depth into 0.
    if (!(depthIn > kZeroBelow) || !(depthIn > 0.001) || curveNumber < kZeroBelow) return 0;
    // CurveNumberRunoff takes lambda before the curve number, the reverse of this function. All
    // three are doubles, so the compiler would not notice a swap.
    const double q = CurveNumberRunoff(depthIn, lambda, curveNumber);
    return q > kZeroBelow ? q * kMmPerInch : 0;
}

// The curve is not linear, so two depths that both run off must be taken together. On curve number
// 80 with lambda 0.2, 2 in of each gives about 14.3 mm apiece, 28.6 summed, but 4 in at once gives
// about 51.9 mm. If neither runs off alone the result is 0, as the combined depth is not tried.
double EventRainIrrigationRunoff(double rainIn, double irrigationIn, double curveNumber, double lambda) {
    const double rain = EventCurveNumberRunoff(rainIn, curveNumber, lambda);
    const double irrigation = EventCurveNumberRunoff(irrigationIn, curveNumber, lambda);
    if (rain > kZeroBelow && irrigation > kZeroBelow) return EventCurveNumberRunoff(rainIn + irrigationIn, curveNumber, lambda);
    return rain + irrigation;
}

std::vector<int> SequenceEventDates(const std::vector<int>& days, const std::vector<int>& sequenceDates,
                                    const std::vector<double>& erosivity) {
    // Reducing the sequence's dates to days of the year makes each of them recur in every
    // simulated year. Negative dates are skipped, as they would index outside the flags.
    std::vector<bool> sequenceDay(kYearDays, false);
    for (int date : sequenceDates)
        if (date >= 0) sequenceDay[static_cast<size_t>(DayOfYear(date))] = true;
    std::vector<int> dates;
    // The order of the tests matters: the sign is checked before the date becomes an index, and
    // the size before erosivity is read. Days beyond the end of the erosivity series are not
    // events.
    for (size_t d = 0; d < days.size(); ++d)
        if (days[d] >= 0 && sequenceDay[static_cast<size_t>(DayOfYear(days[d]))] && d < erosivity.size() &&
            erosivity[d] > kZeroBelow)
            dates.push_back(days[d]);
    return Distinct(dates);
}

int FnSlopeRunoffEventDate(CAttr*, CSubObj* slope) {
    CAttr* out = FnOutput("SLOPE_RUNOFF_EVENT_DATE", slope);
    if (!slope || !out) return -1;
    // This comes before the storm object is looked up, so a slope of cells does not need one.
    if (ByCell(slope)) return EventDatesFromFirstCell(slope, out);
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (!storm) return -1;
    const std::string choice = StormChoice(storm);
    if (choice == kNormal) return StoreEventDates(out, {});
    // Returning 0 without storing keeps the dates from an earlier run under an unknown choice,
    // whereas the normal choice above replaces them with the no-value entry.
    if (choice != kSequence && choice != kUserEntered) return 0;
    const std::vector<int> days = DateValues(GetParamIfListed("DAY_IN_SIM", slope));
    const int n = static_cast<int>(days.size());
    const int segments = GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    CSubObj* stormDays = GetParamPtr("STORM_SEQ_SIM_DAY_PTR", slope);
    std::vector<int> dates;
    // Without segments both branches are passed over and the empty list is stored as the no-value
    // entry.
    if (segments > 0 && choice == kSequence)
        dates = SequenceEventDates(days, DateValues(GetParamIfListed("SS_OUTPUT_EVENT_SIM_DAY", storm)),
                                   StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", n, "U_METRIC_EROS_STORM"));
    else if (segments > 0)
        dates = UserEnteredEventDates(days, StormDaySeries(stormDays, "STORM_SEQ_SIM_DAY_STORM_DEPTH", n, "U_INCH"),
                                      GetParamIfListed("SEG_SIM_DAY_IRRIG_DEPTH", slope), segments);
    return StoreEventDates(out, dates);
}

// The events are those already stored in SLOPE_RUNOFF_EVENT_DATE, so the dates have to be current
// before the values are computed.
int SegRunoffEventValues(CSubObj* slope, int segment, SegmentEventValues& out) {
    const std::vector<int> dates = DateValues(GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope));
    const size_t events = dates.size();
    // All series are sized and filled before any return, so callers can write them out whatever
    // the return code, and the branches can assign by event index.
    for (std::vector<double>* series : {&out.dayIndex, &out.pptMm, &out.durationHrs, &out.rainDurationHrs,
                                        &out.normalRunoffMm, &out.startHrs, &out.peakHrs, &out.storms})
        series->assign(events, kNoValueFloat);
    out.yearlySR = out.yearlyRatio = kNoValueFloat;
    if (events < 1) return -1;
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (!storm) return 255;
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    const std::string choice = StormChoice(storm);
    // Other choices, the normal one included, succeed with every value left at the no value.
    if (choice != kSequence && choice != kUserEntered) return 1;
    const std::vector<int> days = DateValues(GetParamIfListed("DAY_IN_SIM", slope));
    const std::unordered_map<int, int> eventOfDate = IndexOfDates(dates);
    if (choice == kSequence)
        SequenceEventValues(slope, storm, segment, days, eventOfDate, out);
    else
        UserEnteredEventValues(slope, segment, days, eventOfDate, out);
    return 1;
}

int FnSegRunoffEventVals(CAttr*, CSubObj* slope) {
    const char* const names[] = {"SEG_RUNOFF_EVENT_SIM_DAY_INDEX",    "SEG_RUNOFF_EVENT_PPT_DEPTH",
                                 "SEG_RUNOFF_EVENT_DURATION",         "SEG_RUNOFF_EVENT_RAIN_DATA_DURATION",
                                 "SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SEG_RUNOFF_EVENT_PPT_START_TIME_HRS",
                                 "SEG_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "SEG_RUNOFF_EVENT_NUM_EVENTS"};
    std::vector<CAttr*> outputs;
    for (const char* name : names) outputs.push_back(SizedOutput(name, slope));
    CAttr* ratioOut = SizedOutput("SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", slope);
    CAttr* srOut = SizedOutput("SEG_RUNOFF_EVENT_YEARLY_SR", slope);
    if (!slope) return -1;
    if (ByCell(slope)) return 0;
    const int segments = GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    std::vector<CBulkWrite> writes;
    // A writer is made for a missing output too, so that index k means the same series in outputs,
    // writes and units.
    for (size_t k = 0; k < outputs.size(); ++k) writes.emplace_back(outputs[k], kSeriesUnits[k]);
    std::vector<double> ratios, retentions;
    for (int s = 0; s < segments; ++s) {
        SegmentEventValues values;
        // The return code can be ignored: in each failing case the values are already filled with
        // the no value, and the segment still gets its column and its yearly entries.
        SegRunoffEventValues(slope, s, values);
        ratios.push_back(values.yearlyRatio);
        retentions.push_back(values.yearlySR);
        const std::vector<const std::vector<double>*> series = EventSeries(values);
        for (size_t k = 0; k < outputs.size(); ++k)
            if (outputs[k]) writes[k].Column(s, *series[k]);
    }
    int result = 0;
    // The columns are finished only after the last segment has been put, and each writer's result
    // is merged into the return value.
    for (CBulkWrite& write : writes) result |= write.Done();
    if (ratioOut) result |= WriteValues(ratioOut, ratios, nullptr);
    if (srOut) result |= WriteValues(srOut, retentions, nullptr);
    return result;
}

int FnSlopeRunoffEventVals(CAttr*, CSubObj* slope) {
    const char* const names[] = {"SLOPE_RUNOFF_EVENT_SIM_DAY_INDEX",    "SLOPE_RUNOFF_EVENT_PPT_DEPTH",
                                 "SLOPE_RUNOFF_EVENT_DURATION",         "SLOPE_RUNOFF_EVENT_RAIN_DATA_DURATION",
                                 "SLOPE_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", "SLOPE_RUNOFF_EVENT_PPT_START_TIME_HRS",
                                 "SLOPE_RUNOFF_EVENT_PPT_TIME_TO_PEAK", "SLOPE_RUNOFF_EVENT_NUM_EVENTS"};
    std::vector<CAttr*> outputs;
    for (const char* name : names) outputs.push_back(SizedOutput(name, slope));
    if (!slope) return -1;
    // A slope of cells has no events of its own: its segments take their cells'.
    if (ByCell(slope)) {
        if (!CSubObj::IsType(SlopeSimulationObj(slope), "SIMULATION_OBJ")) return -1;
        int result = 0;
        // The outputs are filled with the no value, so nothing remains from a run in which the
        // slope was not made of cells.
        for (CAttr* output : outputs)
            if (output) result |= WriteEvery(output, kNoValueFloat, nullptr);
        return result;
    }
    SegmentEventValues values;
    // Entry 0 is the first section, so on a slope of several sections the bottoms of the others do
    // not show in these outputs.
    SegRunoffEventValues(slope, WholeNumberAt(GetParamIfListed("BOTTOM_SEG_IN_SECTION", slope), 0), values);
    const std::vector<const std::vector<double>*> series = EventSeries(values);
    int result = 0;
    for (size_t k = 0; k < outputs.size(); ++k)
        if (outputs[k]) result |= WriteValues(outputs[k], *series[k], kSeriesUnits[k]);
    return result;
}

ORVIX_REGISTER_FN(FnSlopeRunoffEventDate);
ORVIX_REGISTER_FN(FnSegRunoffEventVals);
ORVIX_REGISTER_FN(FnSlopeRunoffEventVals);
