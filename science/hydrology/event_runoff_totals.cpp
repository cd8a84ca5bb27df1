// The event runoff totals of a slope: flow paths, months, years and days. The events are
// matched to months, years and days by walking their dates once, each event placed in its
// period by a search over the periods' first dates.
#include "science/hydrology/event_runoff_totals.h"

#include <algorithm>
#include <cmath>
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
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_runoff.h"

namespace {

// Adds per-event values into flow path, month, year and whole-slope totals, and spreads them over
// the simulation days. The registered functions read the event attributes by event and segment and
// write their outputs one column at a time. The month and year totals share PeriodSums, with
// PeriodOfDate picking the period from the first dates that PeriodStartDates looks up. The daily
// spread takes its day ranges from EventDaySpans instead. The slope's yearly runoff is built from
// the flow path discharge that FnFlowPathStormEventDischarge writes, so that output has to be
// current first.
int SegmentCount(CSubObj* slope) { return GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0; }

/// The value at (event, segment) in the unit; the no value outside the attribute.
double EventValue(CAttr* attr, int event, int segment, const char* unit) {
    // A null attribute ends here too, so callers can pass on a missing parameter. Only the upper
    // bounds are tested: event and segment must not be negative.
    if (!attr || event >= attr->Dims().GetSize(0) || segment >= attr->Dims().GetSize(1)) return kNoValueFloat;
    return attr->GetFloat(event, segment, kVariantInterval, unit);
}

/// The first date of each period of a calendar series (indexes into the simulation days).
std::vector<int> PeriodStartDates(CAttr* startIndexes, const std::vector<int>& days) {
    std::vector<int> starts;
    const int count = startIndexes ? startIndexes->GetCount() : 0;
    for (int m = 0; m < count; ++m) {
        const int index = WholeNumberAt(startIndexes, m);
        // The indexes refer to positions in the days as given, so the days must not be sorted
        // before this lookup. An index outside them adds no start.
        if (index >= 0 && index < static_cast<int>(days.size())) starts.push_back(days[static_cast<size_t>(index)]);
    }
    return starts;
}

/// The sum over events of one segment's event values placed in their periods, no values left out.
struct PeriodSums {
    std::vector<std::vector<double>> sums;  ///< per segment, per period
    PeriodSums(int segments, size_t periods) : sums(static_cast<size_t>(segments), std::vector<double>(periods, 0)) {}
    // Period -1 from PeriodOfDate falls out here, so an event outside the periods adds nothing.
    // The monthly totals set onlyPositive to leave out values not above kZeroBelow as well; the
    // yearly totals also add negative values.
    void Add(int segment, int period, double value, bool onlyPositive) {
        if (period < 0 || value == kNoValueFloat || (onlyPositive && !(value > kZeroBelow))) return;
        sums[static_cast<size_t>(segment)][static_cast<size_t>(period)] += value;
    }
    // A cell that no event reached is written as 0, not as the no value, because the sums start at
    // 0.
    int Store(CAttr* out, const char* unit) const {
        CBulkWrite write(out, unit);
        for (size_t s = 0; s < sums.size(); ++s) write.Column(static_cast<int>(s), sums[s]);
        return write.Done();
    }
};

}  // namespace

// The spans join without gaps, each starting where the one before ended. With events on dates 10
// and 15 and days 1 to 30, the first end is trunc(12.5 + 0.5) = 13, which gives the spans {0, 12}
// and {12, 18}, 30 days together.
std::vector<EventSpan> EventDaySpans(const std::vector<int>& eventDates, int firstDate, int lastDate) {
    std::vector<EventSpan> spans;
    int start = firstDate;
    for (size_t e = 0; e < eventDates.size(); ++e) {
        // One date is widened to double before the addition, so the sum of two large dates cannot
        // overflow an int.
        const int end = e + 1 < eventDates.size()
                            ? static_cast<int>(std::trunc((static_cast<double>(eventDates[e]) + eventDates[e + 1]) * 0.5 + 0.5))
                            : lastDate + 1;
        spans.push_back({start - firstDate, end - start});
        start = end;
    }
    return spans;
}

// The starts must ascend for the binary search. With starts 1, 32 and 60, date 32 finds 60 as the
// first later start and so gives period 1; a date before 1 gives -1.
int PeriodOfDate(const std::vector<int>& periodStarts, int lastEnd, int date) {
    const auto after = std::upper_bound(periodStarts.begin(), periodStarts.end(), date);
    if (after == periodStarts.begin()) return -1;
    const int period = static_cast<int>(after - periodStarts.begin()) - 1;
    // Only the last period needs lastEnd, since any other one ends where the next starts.
    if (after == periodStarts.end() && date >= lastEnd) return -1;
    return period;
}

// Sections that drain into the same flow path add up in its column, event by event; a path without
// a section keeps 0.
int FnFlowPathStormEventDischarge(CAttr*, CSubObj* slope) {
    CAttr* out = SizedOutput("FLOW_PATH_STORM_EVENT_DISCHARGE", slope);
    if (!slope || !out) return -1;
    const int events = out->Dims().GetSize(0), paths = std::max(1, out->Dims().GetSize(1));
    std::vector<std::vector<double>> sums(static_cast<size_t>(paths), std::vector<double>(static_cast<size_t>(events), 0));
    const int sections = GetParamIfListed("NUM_SECTIONS", slope) ? GetParamSize("NUM_SECTIONS", slope) : 0;
    CAttr* below = GetParam("NUM_FLOW_PATH_BELOW_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* discharge = GetParam("SEG_EVENT_ADJUST_DISCHARGE", slope);
    for (int i = 0; i < sections; ++i) {
        // The flow path number counts from 1 and the column from 0, hence the subtraction. A
        // section whose path or bottom segment is out of range is left out.
        const int path = WholeNumberAt(below, i) - 1, bottom = WholeNumberAt(bottoms, i);
        if (path < 0 || path >= paths || bottom < 0) continue;
        for (int j = 0; j < events; ++j) {
            const double q = EventValue(discharge, j, bottom, "U_FT3_P_FT");
            if (q != kNoValueFloat) sums[static_cast<size_t>(path)][static_cast<size_t>(j)] += q;
        }
    }
    CBulkWrite write(out, "U_FT3_P_FT");
    for (int p = 0; p < paths; ++p) write.Column(p, sums[static_cast<size_t>(p)]);
    return write.Done();
}

// Sorts the events by date and walks them beside the sorted days, so each list is passed once. The
// month found for a matched event is the same for all segments.
int FnSegMonthlyEventRunoff(CAttr*, CSubObj* slope) {
    CAttr* runoffOut = SizedOutput("SEG_MONTHLY_EVENT_RUNOFF", slope);
    CAttr* sedOut = SizedOutput("SEG_MONTHLY_EVENT_SED_DEL", slope);
    if (!slope) return -1;
    const std::vector<int> days = DateValues(GetParam("DAY_IN_SIM", slope));
    const std::vector<int> starts = PeriodStartDates(GetParam("SIM_DAY_COUNT_MONTH_STARTS", slope), days);
    if (days.empty() || starts.empty())
        return (runoffOut ? WriteEvery(runoffOut, kNoValueFloat, nullptr) : 0) | (sedOut ? WriteEvery(sedOut, kNoValueFloat, nullptr) : 0);
    const std::vector<int> dates = DateValues(GetParam("SLOPE_RUNOFF_EVENT_DATE", slope));
    CAttr* runoff = GetParam("SEG_EVENT_ADJUST_RUNOFF_DEPTH", slope);
    CAttr* sedDel = GetParam("SEG_RUNOFF_EVENT_DEL_RATE", slope);
    const int segments = SegmentCount(slope);
    PeriodSums runoffSums(segments, starts.size()), sedSums(segments, starts.size());
    // An event counts once, on the first simulation day of its date.
    std::vector<int> order(dates.size());
    // Sorts indexes instead of the dates, because j must still address the event's row in the
    // attributes. The stable sort keeps events of one date in their given order.
    for (size_t j = 0; j < order.size(); ++j) order[j] = static_cast<int>(j);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dates[static_cast<size_t>(a)] < dates[static_cast<size_t>(b)]; });
    // A copy is sorted, since the month starts were looked up in the original order and
    // days.back() is still needed below.
    std::vector<int> sortedDays = days;
    std::sort(sortedDays.begin(), sortedDays.end());
    size_t next = 0;
    for (size_t d = 0; d < sortedDays.size() && next < order.size(); ++d) {
        while (next < order.size() && dates[static_cast<size_t>(order[next])] < sortedDays[d]) ++next;
        // Each entry in the days takes at most one event. With events on dates 5, 5 and 9 and each
        // day listed once, day 5 takes the first, the skip on day 6 passes the second, and day 9
        // takes the third.
        if (next >= order.size() || dates[static_cast<size_t>(order[next])] != sortedDays[d]) continue;
        const int j = order[next++];
        const int month = PeriodOfDate(starts, days.back() + 1, sortedDays[d]);
        for (int s = 0; s < segments; ++s) {
            runoffSums.Add(s, month, EventValue(runoff, j, s, "U_MM"), true);
            sedSums.Add(s, month, EventValue(sedDel, j, s, "U_MG_P_HA"), true);
        }
    }
    // The single bar runs both stores and merges their results; a short-circuit operator could
    // leave the second output unwritten.
    return runoffSums.Store(runoffOut, "U_MM") | sedSums.Store(sedOut, "U_MG_P_HA");
}

// Places each event by its date directly, without matching it to a simulation day as the monthly
// function does.
int FnSegYearlyEventRunoff(CAttr*, CSubObj* slope) {
    CAttr* dischargeOut = SizedOutput("SEG_YEARLY_EVENT_DISCHARGE", slope);
    CAttr* depthOut = SizedOutput("SEG_YEARLY_EVENT_RUNOFF_DEPTH", slope);
    CAttr* slopeOut = SizedOutput("SLOPE_EVENT_RUNOFF", slope);
    if (!slope) return -1;
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (!storm) return -1;
    const std::string choice = ChoiceOrDefault(GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm));
    auto noValue = [&] {
        int result = 0;
        for (CAttr* out : {dischargeOut, depthOut, slopeOut})
            if (out) result |= WriteEvery(out, kNoValueFloat, nullptr);
        return result;
    };
    // Outside these two choices the outputs are filled with the no value, so they don't keep
    // results from an earlier choice.
    if (choice != "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE" && choice != "SINGLE_STORM_MODEL_CHOICE_USER_ENTERED") return noValue();
    const std::vector<int> days = DateValues(GetParam("DAY_IN_SIM", slope));
    const std::vector<int> starts = PeriodStartDates(GetParam("SIM_DAY_COUNT_YEAR_STARTS", slope), days);
    const std::vector<int> dates = DateValues(GetParam("SLOPE_RUNOFF_EVENT_DATE", slope));
    CAttr* discharge = GetParam("SEG_EVENT_ADJUST_DISCHARGE", slope);
    CAttr* net = GetParam("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope);
    const int segments = SegmentCount(slope);
    PeriodSums dischargeSums(segments, starts.size()), depthSums(segments, starts.size());
    // The last year has no following start to end it, so it is given a full kYearDays. Without any
    // starts PeriodOfDate returns -1 before lastEnd matters.
    const int lastEnd = starts.empty() ? 0 : starts.back() + kYearDays;
    for (size_t j = 0; j < dates.size(); ++j) {
        if (dates[j] < 1) continue;
        const int year = PeriodOfDate(starts, lastEnd, dates[j]);
        for (int s = 0; s < segments; ++s) {
            dischargeSums.Add(s, year, EventValue(discharge, static_cast<int>(j), s, "U_FT3_P_FT"), false);
            depthSums.Add(s, year, EventValue(net, static_cast<int>(j), s, "U_INCH"), false);
        }
    }
    int result = dischargeSums.Store(dischargeOut, "U_FT3_P_FT") | depthSums.Store(depthOut, "U_INCH");
    // The flow paths' event discharge over the whole simulation, per year and foot of slope.
    CAttr* paths = GetParam("FLOW_PATH_STORM_EVENT_DISCHARGE", slope);
    double total = 0;
    const int pathCount = GetParamIfListed("NUM_FLOW_PATHS", slope) ? GetParamSize("NUM_FLOW_PATHS", slope) : 0;
    for (int p = 0; p < pathCount; ++p)
        for (size_t j = 0; j < dates.size(); ++j) {
            const double q = EventValue(paths, static_cast<int>(j), p, "U_FT3_P_FT");
            if (q != kNoValueFloat) total += q;
        }
    // Rounds to whole years, so a simulation shorter than half a year counts as 0 years and the
    // slope gets the no value below.
    const int years = static_cast<int>(std::lround(static_cast<double>(days.size()) / kYearDays));
    const double horiz = ValueOr(GetParam("SLOPE_HORIZ", slope), 0, "U_FOOT", 0);
    // Cubic feet per foot of width divided by the slope length in feet is a depth in feet, and 12
    // turns it into inches. A total of 500 over 10 years on 100 feet gives 500 * 12 / 1000 = 6
    // inches a year.
    const double perYear = years > 0 && horiz > kZeroBelow ? total * 12 / (years * horiz) : kNoValueFloat;
    if (slopeOut) result |= WriteValues(slopeOut, {perYear}, "U_IN_P_YR");
    return result;
}

int FnSegSimDaySpreadEventRunoff(CAttr*, CSubObj* slope) {
    CAttr* depthOut = SizedOutput("SEG_SIM_DAY_SPREAD_EVENT_RUNOFF_DEPTH", slope);
    CAttr* sedOut = SizedOutput("SEG_SIM_DAY_SPREAD_EVENT_SED_DEL", slope);
    if (!slope) return -1;
    const std::vector<int> dates = DateValues(GetParam("SLOPE_RUNOFF_EVENT_DATE", slope));
    // A no value as the first date marks the whole event list as unset, and every day then gets
    // the no value instead of 0.
    if (!dates.empty() && dates[0] == kNoValueInt)
        return (depthOut ? WriteEvery(depthOut, kNoValueFloat, nullptr) : 0) | (sedOut ? WriteEvery(sedOut, kNoValueFloat, nullptr) : 0);
    const std::vector<int> days = DateValues(GetParam("DAY_IN_SIM", slope));
    if (dates.empty() || days.empty()) return 0;
    CAttr* runoff = GetParam("SEG_EVENT_ADJUST_RUNOFF_DEPTH", slope);
    CAttr* sedDel = GetParam("SEG_RUNOFF_EVENT_DEL_RATE", slope);
    const int segments = SegmentCount(slope), n = static_cast<int>(days.size());
    const std::vector<EventSpan> spans = EventDaySpans(dates, days.front(), days.back());
    std::vector<double> depthDays(static_cast<size_t>(n)), sedDays(depthDays);
    CBulkWrite depthWrite(depthOut, "U_MM"), sedWrite(sedOut, "U_MG_P_HA");
    for (int s = 0; s < segments; ++s) {
        std::fill(depthDays.begin(), depthDays.end(), 0);
        std::fill(sedDays.begin(), sedDays.end(), 0);
        for (size_t e = 0; e < spans.size(); ++e) {
            if (spans[e].days <= 0) continue;
            // Divides by the full span, so 24 mm over 12 days becomes 2 mm a day. A no value is
            // passed on undivided and marks all days of the span.
            auto share = [&](double value) { return value == kNoValueFloat ? kNoValueFloat : value / spans[e].days; };
            const double depth = share(EventValue(runoff, static_cast<int>(e), s, "U_MM"));
            const double sed = share(EventValue(sedDel, static_cast<int>(e), s, "U_MG_P_HA"));
            // Cuts the span to the array, since an event date after the last day can push a
            // midpoint past the end.
            const int from = std::max(0, spans[e].firstDay), to = std::min(n, spans[e].firstDay + spans[e].days);
            for (int t = from; t < to; ++t) depthDays[static_cast<size_t>(t)] = depth, sedDays[static_cast<size_t>(t)] = sed;
        }
        depthWrite.Column(s, depthDays);
        sedWrite.Column(s, sedDays);
    }
    return depthWrite.Done() | sedWrite.Done();
}

// EventDaySpans and PeriodOfDate are plain helpers that the header shares, so only the four
// calculations are registered.
ORVIX_REGISTER_FN(FnFlowPathStormEventDischarge);
ORVIX_REGISTER_FN(FnSegMonthlyEventRunoff);
ORVIX_REGISTER_FN(FnSegYearlyEventRunoff);
ORVIX_REGISTER_FN(FnSegSimDaySpreadEventRunoff);
