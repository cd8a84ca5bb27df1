// The daily storm values of a storm-sequence day object under the storm sequence and under
// user-entered storms.
#include "science/hydrology/storm_seq_vals.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/hydrology/rain_data_day.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_day.h"
#include "science/hydrology/storm_runoff.h"
#include "science/hydrology/storm_sources.h"

namespace {

// Places storms on the simulation days of a day object and writes depth, erosivity, duration and
// related values for each day. FnStormSeqVals sets up the day object, brings its model choice into
// line with the single-storm object and then branches on the choice the day object holds.
// SequenceDays repeats the design events by day of the year, while RainDataDays places
// user-entered events by the day differences between them and adds up those that share a day. Both
// collect their results in a DayColumns, starting from zeros, and store them through WriteColumns,
// so days without a storm are overwritten too.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kUserEntered = "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED";
constexpr const char* kNone = "#ENTRY_NONE";
constexpr const char* kBadSequence = "MB_BAD_RAIN_DATA_SEQUENCE";

/// The day object's outputs.
struct DayOutputs {
    // A null pointer in this struct means that the column is not written. SequenceDays uses this
    // to keep two columns out of its last write.
    CAttr* depth;
    CAttr* pptWB;
    CAttr* multiplier;
    CAttr* erosivity;
    CAttr* duration;
    CAttr* rainDuration;
    CAttr* startTime;
    CAttr* timeToPeak;
    CAttr* trueEvent;
    CAttr* events;
    CAttr* doWB;
};

/// The values of every day, in the units the branch writes them in; the flags and the switch
/// are booleans.
struct DayColumns {
    // The rain-data duration has its own start value because the two models differ: the storm
    // sequence has no rain data and starts from the no value, user-entered storms start from 0.
    explicit DayColumns(int n, double rainDurationValue)
        : depth(n, 0), pptWB(n, 0), multiplier(n, 0), erosivity(n, 0), duration(n, 0), rainDuration(n, rainDurationValue),
          startTime(n, 0), timeToPeak(n, 0), events(n, 0), trueEvent(n, 0), doWB(n, 0) {}
    std::vector<double> depth, pptWB, multiplier, erosivity, duration, rainDuration, startTime, timeToPeak, events;
    std::vector<int> trueEvent, doWB;
};

// A missing attribute ends the loop at once and counts as success.
int WriteInts(CAttr* attr, const std::vector<int>& values) {
    int result = 0;
    for (size_t i = 0; attr && i < values.size(); ++i) result |= CAttr::SetIntAt(attr, values[i], static_cast<int>(i), 0);
    return result;
}

/// depthUnit and erosivityUnit: the units of the depths and of the erosivity.
int WriteColumns(const DayOutputs& out, const DayColumns& c, const char* depthUnit, const char* erosivityUnit) {
    auto put = [](CAttr* attr, const std::vector<double>& values, const char* unit) {
        return attr ? WriteValues(attr, values, unit) : 0;
    };
    int result = put(out.depth, c.depth, depthUnit) | put(out.pptWB, c.pptWB, depthUnit);
    result |= put(out.multiplier, c.multiplier, nullptr) | put(out.erosivity, c.erosivity, erosivityUnit);
    result |= put(out.duration, c.duration, "U_HOURS") | put(out.rainDuration, c.rainDuration, nullptr);
    result |= put(out.startTime, c.startTime, "U_HOURS") | put(out.timeToPeak, c.timeToPeak, "U_HOURS");
    result |= put(out.events, c.events, nullptr);
    return result | WriteInts(out.trueEvent, c.trueEvent) | WriteInts(out.doWB, c.doWB);
}

/// Every day cleared as for user-entered storms without rain data.
int ClearDays(const DayOutputs& out, int days) { return WriteColumns(out, DayColumns(days, 0), nullptr, nullptr); }

std::vector<double> Series(CAttr* attr, const char* unit) { return attr ? AttrSeries(attr, unit) : std::vector<double>(); }

// An index outside the series reads as 0, so an event whose optional series is missing or too
// short still gets its other values.
double At(const std::vector<double>& values, int i) {
    return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : 0;
}

// Counts from 0: date 400 gives 35. A negative date gives a negative remainder, so a caller that
// uses the result as an index has to test it first.
int DayOfYear(int date) { return date % kYearDays; }

/// Whether the object lies inside a single-storm object: the internal slope its storm
/// sequence is built from.
bool InsideSingleStorm(CSubObj* object) {
    for (CSubObj* o = object; o; o = LiveOwnerOf(o))
        if (CSubObj::IsType(o, "SINGLE_STORM_EROSIVITY_OBJ")) return true;
    return false;
}

/// The sequence's design events on the days whose day of the year they fall on.
int SequenceDays(CSubObj* day, CSubObj* singleStorm, CSubObj* host, const DayOutputs& out,
                 const std::vector<int>& simDays) {
    const int n = static_cast<int>(simDays.size());
    // Written before the early return and apart from the other columns, because the switch gets
    // the no value here while DayColumns can only start it at 0.
    int result = WriteEvery(out.pptWB, 0, nullptr);
    if (out.doWB) result |= CAttr::SetAllInt(out.doWB, kNoValueInt);
    // A worksheet or a plan that leads to no slope has no days to place events on.
    if ((CSubObj::IsType(host, "WORKSHEET") || CSubObj::IsType(host, "PLAN")) && !StormSeqHostSlope(host)) {
        // Overwrites the two columns written above with zeros as well. The code of this write is
        // dropped, since the result is -1 either way.
        ClearDays(out, n);
        return -1;
    }
    const std::vector<int> eventDates = DateValues(GetParamIfListed("SS_OUTPUT_EVENT_SIM_DAY", singleStorm));
    const std::vector<double> rain = Series(GetParamIfListed("SS_OUTPUT_EVENT_RAINFALL_DEPTH", singleStorm), "U_MM");
    const std::vector<double> eros = Series(GetParamIfListed("SS_OUTPUT_EVENT_EROSIVITY", singleStorm), "U_METRIC_EROS_STORM");
    const std::vector<double> hours = Series(GetParamIfListed("SS_OUTPUT_EVENT_DURATION", singleStorm), "U_HOURS");
    const std::vector<double> base = Series(GetParamIfListed("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", singleStorm), "U_MM");
    const std::vector<double> normal =
        Series(GetParamIfListed("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", day), "U_METRIC_EROS_PER_MM");
    const std::vector<int> eventOfDay = SequenceEventOfDays(eventDates, simDays);
    DayColumns c(n, kNoValueFloat);
    for (int d = 0; d < n; ++d) {
        const int e = eventOfDay[static_cast<size_t>(d)];
        // A day without an event keeps the start values of its columns and is still written.
        if (e < 0) continue;
        const double depth = At(rain, e), erosivity = At(eros, e);
        // Written as negated comparisons so that a NaN is rejected along with zero and negative
        // values. Such an event leaves its day looking like one without a storm.
        if (!(depth > kZeroBelow) || !(erosivity > kZeroBelow)) continue;
        const double normalErosivity = At(normal, d) * depth;
        const size_t i = static_cast<size_t>(d);
        c.depth[i] = depth;
        // The multiplier tells how far the storm's erosivity lies from the normal one for its
        // depth: a normal density of 2 and a depth of 10 give 20, so an erosivity of 30 gives 1.5.
        // Without a normal erosivity it is 1.
        c.multiplier[i] = normalErosivity > kZeroBelow ? erosivity / normalErosivity : 1;
        c.erosivity[i] = erosivity;
        c.duration[i] = At(hours, e);
        // An event counts as a true one only when it has base runoff; the other events still keep
        // their depth and erosivity.
        c.trueEvent[i] = At(base, e) > kZeroBelow ? 1 : 0;
        c.events[i] = 1;
    }
    // The water-balance depth and switch were written above.
    DayOutputs sequenceOut = out;
    sequenceOut.pptWB = nullptr;
    // Without this the zeros held in c would replace the no value set on the switch above.
    sequenceOut.doWB = nullptr;
    return result | WriteColumns(sequenceOut, c, "U_MM", "U_METRIC_EROS_STORM");
}

/// The index of the first rain-data date of 0 before any date without a value; -1 when none.
int FirstZeroDate(const std::vector<int>& dates) {
    for (size_t k = 0; k < dates.size(); ++k) {
        if (dates[k] < 0) return -1;
        if (dates[k] == 0) return static_cast<int>(k);
    }
    return -1;
}

// Runs in three steps: place the events on days, add up the events of each day, then let
// RainDataDay turn each day's sums into the stored values. A missing rain-data object or a zero
// date clears the days instead.
int RainDataDays(CSubObj* day, CSubObj* host, const DayOutputs& out, const std::vector<int>& simDays) {
    const int n = static_cast<int>(simDays.size());
    CAttr* pointer = GetParamIfListed("STORM_SEQ_SIM_DAY_RAIN_DATA_OBJ_PTR", day);
    const std::string text = TextAt(pointer, 0);
    // The text is tested first, so an empty pointer or the none entry is not looked up as an
    // object.
    CSubObj* rain = text.empty() || text == kNone ? nullptr : ObjectAt(pointer, 0);
    if (!rain) return ClearDays(out, n);
    const std::vector<int> dates = DateValues(GetParamIfListed("RAIN_DATA_DATE", rain));
    const int zero = FirstZeroDate(dates);
    if (zero >= 0) {
        // Results must not stand on rain data that no longer hold.
        AppMessageBox(kBadSequence, std::to_string(zero).c_str(), "");
        return ClearDays(out, n);
    }
    // Only a slope or a management set leads to a climate here; for another host the mean density
    // is the no value.
    CSubObj* climate = CSubObj::IsType(host, "SLOPE")         ? ListedTarget("CLIMATE_PTR", host)
                       : CSubObj::IsType(host, "MAN_SET_OBJ") ? ListedTarget("MAN_SET_CLIMATE_PTR", host)
                                                              : nullptr;
    CAttr* densityAttr = climate ? GetParamIfListed("DAILY_ADJ_EROSIVITY_DENSITY", climate) : nullptr;
    const double meanDensity = densityAttr ? CAttr::GetMeanFloat(densityAttr, "U_ENGLISH_EROS_PER_INCH") : kNoValueFloat;
    const std::vector<double> depth = Series(GetParamIfListed("RAIN_DATA_DEPTH", rain), "U_INCH");
    const std::vector<double> eros = Series(GetParamIfListed("RAIN_DATA_EROSIVITY", rain), "U_ENGLISH_EROS_STORM");
    const std::vector<double> hours = Series(GetParamIfListed("RAIN_DATA_DURATION", rain), "U_HOURS");
    const std::vector<double> intensity = Series(GetParamIfListed("RAIN_DATA_INTENSITY", rain), "U_RATE_IN_P_HR");
    const std::vector<double> start = Series(GetParamIfListed("RAIN_DATA_EVENT_START_TIME_HRS", rain), "U_HOURS");
    const std::vector<double> peak = Series(GetParamIfListed("RAIN_DATA_EVENT_TIME_TO_PEAK", rain), "U_HOURS");
    // A whole number stored as a number.
    CAttr* reset = GetParamIfListed("RAIN_DATA_DATA_RESET_VAL", rain);
    const std::vector<double> normal =
        Series(GetParamIfListed("STORM_SEQ_SIM_DAY_NORMAL_EROS_DENS", day), "U_ENGLISH_EROS_PER_INCH");

    // One entry for each simulation day, so days without an event also go through RainDataDay
    // below.
    std::vector<RainDataDaySums> sums(static_cast<size_t>(n));
    const std::vector<int> placed = PlaceRainEvents(dates, simDays);
    for (size_t k = 0; k < placed.size(); ++k) {
        if (placed[k] < 0) continue;
        RainDataDaySums& s = sums[static_cast<size_t>(placed[k])];
        const int e = static_cast<int>(k);
        s.depth += At(depth, e);
        // Assigned rather than added: when events share a day, the last one decides the reset
        // value, while depth, erosivity and duration are sums.
        s.reset = WholeOr(reset, e, nullptr, kNoValueInt);
        s.erosivity += At(eros, e);
        s.rainDuration += At(hours, e);
        // Once the day holds a start time that does not count as zero, later events leave it
        // alone, so a day that starts from 0 and meets 0, 14 and 9 ends with 14. The time to peak
        // follows the same rule, but on its own, so the two can come from different events.
        s.startTime = s.startTime < kZeroBelow ? At(start, e) : s.startTime;
        s.timeToPeak = s.timeToPeak < kZeroBelow ? At(peak, e) : s.timeToPeak;
        s.events += 1;
    }
    // Each event's intensity is weighted by its day's total depth.
    for (size_t k = 0; k < placed.size(); ++k)
        if (placed[k] >= 0) {
            // Needs its own pass, because the day's depth is complete only after the loop above
            // has seen all its events.
            RainDataDaySums& s = sums[static_cast<size_t>(placed[k])];
            s.intensitySum += At(intensity, static_cast<int>(k)) * s.depth;
        }
    // The true-event flags are not filled in this function, so they are written as 0 for each day.
    DayColumns c(n, 0);
    // Declared outside the loop so that one object goes through the days in their order.
    RainDataBalanceSwitch balance;
    for (int d = 0; d < n; ++d) {
        const size_t i = static_cast<size_t>(d);
        const RainDataDayValues v = RainDataDay(sums[i], At(normal, d), meanDensity, balance);
        c.depth[i] = v.stormDepth;
        c.pptWB[i] = v.pptDepthWB;
        c.multiplier[i] = v.densityMultiplier;
        c.erosivity[i] = v.erosivity;
        c.duration[i] = v.duration;
        c.rainDuration[i] = v.rainDataDuration;
        c.startTime[i] = v.startTime;
        c.timeToPeak[i] = v.timeToPeak;
        c.events[i] = v.events;
        c.doWB[i] = v.doWB;
    }
    // The series were read in English units above, and the columns have to be written in the same
    // ones.
    return WriteColumns(out, c, "U_INCH", "U_ENGLISH_EROS_STORM");
}

}  // namespace

// Builds a table from day of the year to event and looks up each simulation day in it, so a
// one-year sequence repeats in every simulated year. When two events share a day of the year, the
// first in the list wins: dates 10 and 375 both fall on day 10, and simulation days 10, 375 and
// 740 all get event 0.
std::vector<int> SequenceEventOfDays(const std::vector<int>& eventDates, const std::vector<int>& simDays) {
    std::vector<int> firstOfDay(kYearDays, -1);
    for (size_t e = 0; e < eventDates.size(); ++e) {
        const int doy = DayOfYear(eventDates[e]);
        if (doy >= 0 && firstOfDay[static_cast<size_t>(doy)] < 0) firstOfDay[static_cast<size_t>(doy)] = static_cast<int>(e);
    }
    std::vector<int> out(simDays.size(), -1);
    for (size_t d = 0; d < simDays.size(); ++d) {
        const int doy = DayOfYear(simDays[d]);
        if (doy >= 0) out[d] = firstOfDay[static_cast<size_t>(doy)];
    }
    return out;
}

/// The simulation day of each rain event, by model-day differences from the first event's
/// match on its day of the year; -1 for an event outside the simulation. An event before the
/// one ahead of it ends the placement, reported once.
std::vector<int> PlaceRainEvents(const std::vector<int>& dates, const std::vector<int>& simDays) {
    // Each event starts as not placed, so the early return and the breaks below leave the
    // remaining ones at -1.
    std::vector<int> placed(dates.size(), -1);
    const int n = static_cast<int>(simDays.size());
    if (dates.empty() || dates[0] <= 0) return placed;
    // Only the first event is matched by day of the year, which lets rain data from other years be
    // used. With simulation days 0 to 729, dates 735, 738 and 1100 go to indexes 5, 8 and 370.
    int s = -1;
    for (int d = 0; d < n && s < 0; ++d)
        if (DayOfYear(simDays[static_cast<size_t>(d)]) == DayOfYear(dates[0])) s = d;
    if (s < 0) return placed;
    placed[0] = s;
    for (size_t k = 1; k < dates.size(); ++k) {
        if (dates[k] <= 0) break;
        // Relies on simulation days that follow each other without gaps, as a date difference is
        // used as an index step. Equal dates give a step of 0 and put both events on one day,
        // where RainDataDays adds them up.
        s += dates[k] - dates[k - 1];
        if (s < 0) {
            AppMessageBox(kBadSequence, std::to_string(k).c_str(), "");
            break;
        }
        // The first event past the end stops the placement for all that follow.
        if (s >= n) break;
        placed[k] = s;
    }
    return placed;
}

// The order matters: the outputs and days are fetched, the set-up runs, the single-storm object is
// synchronised, and only then are the choices compared and the storms written. A missing day
// object, single-storm object or host gives -1.
int FnStormSeqVals(CAttr* trigger, CSubObj* day) {
    if (!day) return -1;
    const DayOutputs out = {SizedOutput("STORM_SEQ_SIM_DAY_STORM_DEPTH", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_PPT_DEPTH_WB", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_EROS_DENS_MULT", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_OVERALL_EROSIVITY", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_DURATION", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_RAIN_DATA_DURATION", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_START_TIME_HRS", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_TIME_TO_PEAK", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_SEQ_TRUE_EVENT", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_NUM_EVENTS", day),
                            SizedOutput("STORM_SEQ_SIM_DAY_DO_WB", day)};
    const std::vector<int> simDays = DateValues(GetParamIfListed("STORM_SEQ_EROS_DAY_IN_SIM", day));
    // Comes before the storms are written, since the set-up can clear the day values after a
    // change of the model choice.
    StormSeqSimDaySetup(day);
    CSubObj* singleStorm = GetRootSingleStormObj(day);
    CSubObj* host = LiveOwnerOf(day);
    if (!singleStorm || !host) return -1;
    // The sequence's own internal slope takes no storms from it: its days build the sequence.
    if (InsideSingleStorm(host)) return 0;
    GetParamIfListed("SS_YEARLY_RETURN_PERIODS", singleStorm);
    if (trigger && trigger->GetName() == "SS_YEARLY_RETURN_PERIODS" && out.erosivity) {
        // Whatever uses the erosivity runs again after a change of return period.
        out.erosivity->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        out.erosivity->Changed(0);
    }
    int result = SingleStormSourceSync(singleStorm);
    CAttr* modelChoice = GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", singleStorm);
    const std::string choice = TextAt(modelChoice, 0);
    CAttr* dayChoice = GetParamIfListed("STORM_SEQ_SIM_DAY_MODEL_CHOICE", day);
    // Run only when the two choices differ, so a run that finds them equal does not set off the
    // interlock.
    if (modelChoice && choice != TextAt(dayChoice, 0)) modelChoice->RunInterlockFn();
    // Read again because the interlock may have changed it. The branches use the day object's own
    // choice, which can differ from the single-storm object's, as under a frozen-soil climate.
    const std::string dayModel = TextAt(dayChoice, 0);
    if (dayModel == kSequence) return result | SequenceDays(day, singleStorm, host, out, simDays);
    if (dayModel == kUserEntered) return result | RainDataDays(day, host, out, simDays);
    // Under another model this function writes no storms, and the day values stay as the set-up
    // left them.
    return result;
}

ORVIX_REGISTER_FN(FnStormSeqVals);
