// The return periods of a slope's runoff events, their design runoff, the routed and
// infiltrated event depths and the event values on the simulation days.
#include "science/hydrology/event_runoff_depth.h"

#include <algorithm>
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
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_runoff.h"
#include "science/hydrology/storm_statistics.h"

namespace {

constexpr const char* kNormal = "SINGLE_STORM_MODEL_CHOICE_NORMAL";
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
constexpr const char* kByCell = "SLOPE_APPROACH_BY_CELL";

// A missing storm object gives an empty choice, which matches neither the normal nor the sequence
// choice.
std::string StormChoice(CSubObj* storm) {
    return storm ? ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm)) : std::string();
}

int EventCount(CSubObj* slope) {
    CAttr* dates = GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope);
    return dates ? dates->GetCount() : 0;
}

int SegmentCount(CSubObj* slope) { return GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0; }

/// The routed runoff of an event: the return-period runoff when there is one, else the normal.
double RoutedRunoff(CAttr* periodRunoff, CAttr* normal, int event, int segment) {
    const double m = periodRunoff ? periodRunoff->GetFloat(event, segment, kVariantInterval, "U_MM") : kNoValueFloat;
    // A period runoff under kZeroBelow counts as absent, and the normal runoff is used in its
    // place.
    if (!(m < kZeroBelow)) return m;
    return normal ? normal->GetFloat(event, segment, kVariantInterval, "U_MM") : kNoValueFloat;
}

/// The precipitation that infiltrates beside a routed runoff; the no value beside none.
double Infiltrated(double precip, double runoff) {
    // The no value must pass through unchanged, since subtracting it would give a false depth.
    // Runoff larger than the precipitation leaves 0, not a negative infiltration.
    return runoff == kNoValueFloat ? kNoValueFloat : std::max(0.0, precip - runoff);
}

}  // namespace

// Prepares the table in which the user enters one return period. Outside the storm sequence choice
// the whole table is set to the no value.
int FnRunoffEventReturnPeriod(CAttr*, CSubObj* slope) {
    CAttr* out = SizedOutput("SEG_RUNOFF_EVENT_RET_PERIOD", slope);
    CSubObj* storm = slope ? GetRootSingleStormObj(slope) : nullptr;
    if (!out || !storm) return -1;
    if (StormChoice(storm) != kSequence) return WriteEvery(out, kNoValueFloat, nullptr);
    // The user's periods stay; the first segment's cells without one hold 0.
    const int events = std::min(EventCount(slope), out->Dims().GetSize(0));
    std::vector<double> first = DayColumn(out, 0, events, "U_YEARS", 0);
    for (double& t : first) t = t < kZeroBelow ? 0 : t;
    CBulkWrite write(out, "U_YEARS");
    // Only the first segment's column is written back; periods entered on other segments are left
    // alone.
    write.Column(0, first);
    return write.Done();
}

// Keeps at most one return period in the whole table: entering one clears every other cell.
// FnSegRunoffEventReturnPeriodRunoff relies on a single entry, as it uses only the first period it
// meets.
void InterlockSegRunoffEventReturnPeriod(CAttr* changed, CSubObj*) {
    CSubObj* slope = changed ? changed->GetOwnerObj() : nullptr;
    if (!CSubObj::IsType(slope, "SLOPE") || StormChoice(GetRootSingleStormObj(slope)) != kSequence) return;
    const int event = changed->GetCurIndex(0), segment = changed->GetCurIndex(1);
    // Read before the table is cleared, because clearing also overwrites the cell just typed.
    const double typed = changed->GetFloat(event, segment, kVariantInterval, "U_YEARS");
    int stored = 0;
    if (typed > 0) {
        CAttr::SetAllFloat(changed, kNoValueFloat, nullptr);
        stored = changed->SetFloat(typed, event, segment, kVariantInterval, "U_YEARS");
    } else {
        // A typed zero or negative period means no period at all, so the whole table goes to 0.
        stored = CAttr::SetAllFloat(changed, 0, nullptr);
    }
    // Dependents are queued and the change announced only when the store reports a positive
    // result, so a refused or unchanged value starts no recalculation.
    if (stored > 0) {
        changed->AddParamsDepFnsToList(TRIGGER_CHANGE, 0);
        changed->Changed(0);
    }
}

// Two regressions on the climate terms, the soil's hydrologic class and sr give the number of
// events and the spread of their depths; the design depth for the period follows from both. A
// missing soil is passed on as an empty class.
double ReturnPeriodRunoffMm(CSubObj* climate, CSubObj* soil, double sr, double adjust, double period) {
    const std::string hydClass =
        soil && GetParamIfListed("HYDROLOGIC_CLASS", soil) ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
    const StormClimateTerms terms = StormClimateTermsOf(climate);
    return SSDesignStormDepth(SSNumEventsRegression(terms, hydClass, sr), period, SSSigmaRegression(terms, hydClass, sr, adjust));
}

int FnSegRunoffEventReturnPeriodRunoff(CAttr*, CSubObj* slope) {
    CAttr* runoffOut = SizedOutput("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", slope);
    CAttr* indexOut = SizedOutput("SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX", slope);
    if (!slope) return -1;
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    const int events = EventCount(slope), segments = SegmentCount(slope);
    CAttr* periods = GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD", slope);
    // One flat array, segment after segment, with all events of a segment together: event i of
    // segment s is at s * events + i. With 5 events, event 2 of segment 3 is at 3 * 5 + 2 = 17.
    // Cells not filled below keep the no value.
    std::vector<double> runoff(static_cast<size_t>(std::max(0, events * segments)), kNoValueFloat);
    int found = -1, segment = 0;
    double period = 0;
    // Searches event by event and, within an event, segment by segment. The break leaves the inner
    // loop and the test on found ends the outer one, so the first positive period wins.
    for (int i = 0; i < events && found < 0 && periods; ++i)
        for (int s = 0; s < segments; ++s) {
            const double t = periods->GetFloat(i, s, kVariantInterval, nullptr);
            if (t > kZeroBelow) {
                found = i, segment = s, period = t;
                break;
            }
        }
    if (found >= 0) {
        // Soil, yearly value and ratio are those of the segment holding the period. A missing
        // yearly value counts as 0 and a missing ratio as 1.
        const double depth = ReturnPeriodRunoffMm(
            GetParamPtr("CLIMATE_PTR", slope), ObjectAt(GetParamIfListed("SEG_SOIL", slope), segment),
            ValueAt(GetParamIfListed("SEG_RUNOFF_EVENT_YEARLY_SR", slope), segment, nullptr, 0),
            ValueAt(GetParamIfListed("SEG_RUNOFF_EVENT_YEARLY_RUNOFF_ADJUST_RATIO", slope), segment, nullptr, 1), period);
        // The one depth goes to every segment of the found event, not only to the segment where
        // the period was entered.
        for (int s = 0; s < segments; ++s) runoff[static_cast<size_t>(s * events + found)] = depth;
    }
    int result = 0;
    if (runoffOut) result |= WriteValues(runoffOut, runoff, "U_MM");
    // The index falls back to 0 when there is no period, so 0 alone doesn't tell whether one was
    // found.
    if (indexOut) result |= WriteValues(indexOut, {static_cast<double>(found >= 0 ? segment : 0)}, nullptr);
    return result;
}

// Chooses the runoff depth that the event adjustment then routes down the slope, and the
// infiltration beside it. The period runoff it prefers is the one written by
// FnSegRunoffEventReturnPeriodRunoff.
int FnSegRunoffEventCombRunoffDepth(CAttr*, CSubObj* slope) {
    CAttr* runoffOut = SizedOutput("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", slope);
    CAttr* infilOut = SizedOutput("SEG_EVENT_ADJUST_NET_INFIL_DEPTH", slope);
    if (!slope) return -1;
    // The depths of a slope of cells are their combos'.
    if (ChoiceOrDefault(GetParamIfListed("SLOPE_APPROACH", slope)) == kByCell) return 0;
    const std::string choice = StormChoice(GetRootSingleStormObj(slope));
    // Under the normal choice both outputs hold the no value. A missing storm object does not
    // count as normal and goes on to the loop below.
    if (choice == kNormal) return WriteEvery(runoffOut, kNoValueFloat, nullptr) | WriteEvery(infilOut, kNoValueFloat, nullptr);
    const int events = EventCount(slope), segments = SegmentCount(slope);
    CAttr* periodRunoff = GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", slope);
    CAttr* normal = GetParamIfListed("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", slope);
    CAttr* precip = GetParamIfListed("SEG_RUNOFF_EVENT_PPT_DEPTH", slope);
    CBulkWrite runoffWrite(runoffOut, "U_MM"), infilWrite(infilOut, "U_MM");
    for (int s = 0; s < segments; ++s) {
        std::vector<double> runoff(static_cast<size_t>(events)), infil(static_cast<size_t>(events));
        for (int i = 0; i < events; ++i) {
            runoff[static_cast<size_t>(i)] = RoutedRunoff(periodRunoff, normal, i, s);
            // Without a precipitation table p is 0, and the infiltration comes out as 0 for any
            // runoff that is not negative.
            const double p = precip ? precip->GetFloat(i, s, kVariantInterval, "U_MM") : 0;
            infil[static_cast<size_t>(i)] = Infiltrated(p, runoff[static_cast<size_t>(i)]);
        }
        runoffWrite.Column(s, runoff);
        infilWrite.Column(s, infil);
    }
    return runoffWrite.Done() | infilWrite.Done();
}

// The slope's counterpart of FnSegRunoffEventCombRunoffDepth, with the same choices and fallbacks
// but a single value per event.
int FnSlopeRunoffEventCombRunoffDepth(CAttr*, CSubObj* slope) {
    CAttr* runoffOut = SizedOutput("SLOPE_RUNOFF_EVENT_RUNOFF_DEPTH", slope);
    CAttr* infilOut = SizedOutput("SLOPE_EVENT_ADJUST_NET_INFIL_DEPTH", slope);
    if (!slope) return -1;
    if (ChoiceOrDefault(GetParamIfListed("SLOPE_APPROACH", slope)) == kByCell) return 0;
    const std::string choice = StormChoice(GetRootSingleStormObj(slope));
    if (choice == kNormal) return WriteEvery(runoffOut, kNoValueFloat, nullptr) | WriteEvery(infilOut, kNoValueFloat, nullptr);
    const int events = EventCount(slope);
    // The slope is represented by the bottom segment of its first section, the same segment
    // EventRun uses for the slope's net depth.
    const int bottom = WholeNumberAt(GetParamIfListed("BOTTOM_SEG_IN_SECTION", slope), 0);
    CAttr* periodRunoff = GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", slope);
    CAttr* normal = GetParamIfListed("SEG_RUNOFF_EVENT_NORMAL_RUNOFF_DEPTH", slope);
    CAttr* precip = GetParamIfListed("SEG_RUNOFF_EVENT_PPT_DEPTH", slope);
    std::vector<double> runoff(static_cast<size_t>(events)), infil(static_cast<size_t>(events));
    for (int i = 0; i < events; ++i) {
        runoff[static_cast<size_t>(i)] = RoutedRunoff(periodRunoff, normal, i, bottom);
        const double p = precip ? precip->GetFloat(i, 0, kVariantInterval, "U_MM") : 0;
        infil[static_cast<size_t>(i)] = Infiltrated(p, runoff[static_cast<size_t>(i)]);
    }
    return WriteValues(runoffOut, runoff, "U_MM") | WriteValues(infilOut, infil, "U_MM");
}

// Spreads the event values over the simulation days by matching dates. Days without an event hold
// 0 rather than the no value, so the daily outputs can be read as complete series.
int FnSegSimDayEventRunoff(CAttr*, CSubObj* slope) {
    CAttr* pptOut = SizedOutput("SLOPE_SIM_DAY_EVENT_PPT", slope);
    CAttr* durationOut = SizedOutput("SLOPE_SIM_DAY_EVENT_DURATION", slope);
    CAttr* rainDurationOut = SizedOutput("SLOPE_SIM_DAY_RAIN_DATA_DURATION", slope);
    CAttr* segRunoffOut = SizedOutput("SEG_SIM_DAY_EVENT_RUNOFF", slope);
    CAttr* segRateOut = SizedOutput("SEG_SIM_DAY_EVENT_RUNOFF_RATE", slope);
    CAttr* runoffOut = SizedOutput("SLOPE_SIM_DAY_EVENT_RUNOFF", slope);
    CAttr* rateOut = SizedOutput("SLOPE_SIM_DAY_EVENT_RUNOFF_RATE", slope);
    CAttr* delRateOut = SizedOutput("SLOPE_SIM_DAY_EVENT_RUNOFF_SED_DEL_RATE", slope);
    if (!slope) return -1;
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    const std::vector<int> days = DateValues(GetParamIfListed("DAY_IN_SIM", slope));
    const std::unordered_map<int, int> eventOfDate = [&] {
        std::unordered_map<int, int> index;
        const std::vector<int> dates = DateValues(GetParamIfListed("SLOPE_RUNOFF_EVENT_DATE", slope));
        // emplace keeps an entry that already exists, so when two events share a date the first
        // one supplies the day's values.
        for (size_t k = 0; k < dates.size(); ++k) index.emplace(dates[k], static_cast<int>(k));
        return index;
    }();
    CAttr* precip = GetParamIfListed("SEG_RUNOFF_EVENT_PPT_DEPTH", slope);
    CAttr* duration = GetParamIfListed("SEG_RUNOFF_EVENT_DURATION", slope);
    CAttr* rainDuration = GetParamIfListed("SEG_RUNOFF_EVENT_RAIN_DATA_DURATION", slope);
    // The net depth after routing and adjustment, as stored by the event adjustment, so that
    // calculation has to be up to date before this one.
    CAttr* netRunoff = GetParamIfListed("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope);
    CAttr* rate = GetParamIfListed("SEG_RUNOFF_EVENT_RUNOFF_RATE", slope);
    CAttr* delRate = GetParamIfListed("SEG_RUNOFF_EVENT_RUNOFF_DEL_RATE", slope);
    CAttr* bottoms = GetParamIfListed("SEG_IS_SECTION_BOTTOM", slope);
    // The segment count comes from the section bottom flags. Without them it is 0 and the segment
    // loop never runs, which is why bottoms can be used there without a null check.
    const int segments = bottoms ? bottoms->GetCount() : 0;
    const int n = static_cast<int>(days.size());
    // A table the slope doesn't have reads as 0, so its daily output stays 0 instead of failing.
    const auto at = [](CAttr* attr, int k, int s, const char* unit) {
        return attr ? attr->GetFloat(k, s, kVariantInterval, unit) : 0.0;
    };
    // ppt is declared first because the other series, and each segment's row below, are copied
    // from its n zeros.
    std::vector<double> ppt(static_cast<size_t>(n), 0), dur(ppt), rainDur(ppt), runoff(ppt), slopeRate(ppt), del(ppt);
    std::vector<std::vector<double>> segRunoff(static_cast<size_t>(segments), ppt), segRate(segRunoff);
    for (int j = 0; j < n; ++j) {
        const auto event = eventOfDate.find(days[static_cast<size_t>(j)]);
        if (event == eventOfDate.end()) continue;
        const int k = event->second;
        const size_t d = static_cast<size_t>(j);
        // Precipitation and durations are read from the first segment and stand for the whole
        // slope on that day.
        ppt[d] = at(precip, k, 0, "U_MM");
        dur[d] = at(duration, k, 0, "U_HOURS");
        rainDur[d] = at(rainDuration, k, 0, "U_HOURS");
        for (int s = 0; s < segments; ++s) {
            const double r = at(netRunoff, k, s, "U_MM"), q = at(rate, k, s, "U_RATE_MM_P_HR");
            segRunoff[static_cast<size_t>(s)][d] = r;
            segRate[static_cast<size_t>(s)][d] = q;
            // The slope's values are those of a section's bottom segment. With several sections
            // each bottom overwrites the one before, so the bottom with the highest index remains.
            if (bottoms->GetInt(s, 0) > 0) {
                runoff[d] = r;
                slopeRate[d] = q;
                // One event a day: the event's delivery per area is the day's.
                del[d] = at(delRate, k, s, "U_MG_P_HA_DAY");
            }
        }
    }
    int result = WriteValues(pptOut, ppt, "U_MM") | WriteValues(durationOut, dur, "U_HOURS");
    result |= WriteValues(rainDurationOut, rainDur, "U_HOURS") | WriteValues(runoffOut, runoff, "U_MM");
    result |= WriteValues(rateOut, slopeRate, "U_RATE_MM_P_HR") | WriteValues(delRateOut, del, "U_MG_P_HA_DAY");
    // Each segment's series is one column of days, the same layout segRunoff and segRate were
    // built in, so a whole row is handed over at once.
    CBulkWrite segRunoffWrite(segRunoffOut, "U_MM"), segRateWrite(segRateOut, "U_RATE_MM_P_HR");
    for (int s = 0; s < segments; ++s) {
        segRunoffWrite.Column(s, segRunoff[static_cast<size_t>(s)]);
        segRateWrite.Column(s, segRate[static_cast<size_t>(s)]);
    }
    return result | segRunoffWrite.Done() | segRateWrite.Done();
}

ORVIX_REGISTER_FN(FnRunoffEventReturnPeriod);
ORVIX_REGISTER_FN(InterlockSegRunoffEventReturnPeriod);
ORVIX_REGISTER_FN(FnSegRunoffEventReturnPeriodRunoff);
ORVIX_REGISTER_FN(FnSegRunoffEventCombRunoffDepth);
ORVIX_REGISTER_FN(FnSlopeRunoffEventCombRunoffDepth);
ORVIX_REGISTER_FN(FnSegSimDayEventRunoff);
