// The runoff events of a slope gathered into totals: the discharge leaving each flow path per
// event, the event runoff and delivery per month and per year of each segment, the slope's
// yearly event runoff, and each event spread evenly over the days around it.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The day span of each event when the events are spread over the days: event e covers the
/// dates from its start up to, not including, its end, the midpoint to the next event (halves
/// rounded up) or the day after the last date; the next event starts where it ends.
struct EventSpan {
    int firstDay = 0;  ///< index of the first day
    int days = 0;      ///< how many days (none when not above 0)
};
std::vector<EventSpan> EventDaySpans(const std::vector<int>& eventDates, int firstDate, int lastDate);

/// The index of the period (its first dates ascending, the last one ending at lastEnd) whose
/// dates hold the date; -1 for none.
int PeriodOfDate(const std::vector<int>& periodStarts, int lastEnd, int date);

/// FN_FLOW_PATH_STORM_EVENT_DISCHARGE: per event, the discharges of the section bottoms added
/// into the flow path each section drains into.
int FnFlowPathStormEventDischarge(CAttr* trigger, CSubObj* slope);
/// FN_SEG_MONTHLY_EVENT_RUNOFF: the adjusted event runoff and the event sediment delivery of
/// each month and segment (0 for a month without events).
int FnSegMonthlyEventRunoff(CAttr* trigger, CSubObj* slope);
/// FN_SEG_YEARLY_EVENT_RUNOFF: the event discharge and net runoff of each year and segment, and
/// the slope's yearly event runoff; the no value under the normal model.
int FnSegYearlyEventRunoff(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_SPREAD_EVENT_RUNOFF_DEPTH: each event's runoff and delivery spread evenly
/// over the days of its span.
int FnSegSimDaySpreadEventRunoff(CAttr* trigger, CSubObj* slope);
