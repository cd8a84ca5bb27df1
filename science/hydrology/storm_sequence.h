// The storm sequence of a single-storm object: one synthetic year of design storms spaced over
// the days of the year, the rainfall that gives each storm's runoff, the raise of the return
// period when the sequence breaks its precipitation band or its count of events, the list of
// the sequence's events on the simulation days and their depths, durations and erosivities.
#pragma once
#include <functional>
#include <vector>

class CAttr;
class CSubObj;

/// The rainfall P (mm) whose curve-number runoff is Q (mm) for the retention S (mm) and the
/// initial-abstraction coefficient lambda; the initial abstraction lambda S for a Q that counts
/// as zero.
double CNRainfallForRunoff(double runoff, double retention, double lambda);

/// The five day-of-year arrays (365 values each) of a storm sequence.
struct StormSequence {
    std::vector<double> runoff;      ///< mm
    std::vector<double> retention;   ///< S, mm
    std::vector<double> curveNumber;
    std::vector<double> rainfall;    ///< mm
    std::vector<double> cumRainfall; ///< mm, the rainfall accumulated since the previous storm
    /// All five arrays 365 values of value.
    void Fill(double value);
};

/// What the sequence is built from.
struct StormSequenceInputs {
    std::vector<double> dailyPrecip;  ///< 365 days, mm
    std::vector<double> dailyRunoff;  ///< 365 days of expected runoff, mm
    std::function<double(int)> curveNumber;  ///< the curve number of simulation day j
    int startIndex = 0;      ///< day-of-year index of the first simulation day
    int maxRunoffDay = 0;    ///< day-of-year index of the largest daily runoff
    double daysBetween = 0;
    double runoffRatio = 0;
    double lambda = 0;
};

/// Storms every daysBetween days, one on the day of the largest runoff; each storm's runoff is
/// the day's runoff times the ratio, its rainfall the rainfall of that runoff at the day's curve
/// number; the rainfall of the days between storms accumulates into the next storm, that of the
/// last days of the cycle into the first.
void BuildStormSequence(const StormSequenceInputs& inputs, StormSequence& sequence);

/// The number of days of the sequence whose runoff is above zero.
int RunoffDays(const StormSequence& sequence);

/// A search for the return period that meets a target: the total search for the accumulated
/// rainfall, the count search for the number of runoff days. measure(T) builds the sequence of T
/// and gives its measure. Bracketed by doubling from 1 year to the largest period, refined by at
/// most 20 halvings; without a bracket the largest period. Without convergence the count search
/// gives the bracket's upper bound (a count below the target) and the total search the bound
/// whose total lay nearer the target.
double SearchReturnPeriodForTotal(double largest, double target, const std::function<double(double)>& measure);
double SearchReturnPeriodForCount(double largest, int target, const std::function<double(double)>& measure);

/// The erosivity of each event (dates ascending, model day counts): the sum of the daily
/// erosivity (365 values by day of year) over the event's window of days around it.
std::vector<double> EventWindowErosivity(const std::vector<int>& dates, const std::vector<double>& dailyErosivity);

/// The day-of-year index (0 to 364) of a model date; 31 December is 364.
int EventDayOfYear(int date);

/// Builds the sequence of the single-storm object for its days between events and runoff
/// ratio; without an internal slope every value is the no value.
void SSBuildEventSequence(CSubObj* singleStorm, double daysBetween, double runoffRatio, StormSequence& sequence);
/// The sequence of a return period: its design storm and spacing, then the sequence.
void SSEventSequenceForReturnPeriod(CSubObj* singleStorm, double returnPeriod, StormSequence& sequence);
/// Raises SS_YEARLY_RETURN_PERIODS when the sequence's rainfall leaves the band around the
/// annual precipitation or it holds more runoff storms than the events a year; stores (entered)
/// and queues its dependants only when the period changes by more than 0.01 %. The OR of the
/// store results.
int SSAdjustReturnPeriod(CSubObj* singleStorm, StormSequence& sequence);

/// FN_SS_DAILY_EVENT: the sequence's five day-of-year arrays, after the return period's check.
int FnSSDailyEvent(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_OUTPUT_NUM_EVENTS: the simulation dates of the sequence's storms.
int FnSSOutputNumEvents(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_EVENT_STORM_VALS: each listed event's rainfall, base runoff, duration and erosivity.
int FnSSEventStormVals(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_YEARLY_RESULTS: the sequence's total runoff.
int FnSSYearlyResults(CAttr* trigger, CSubObj* singleStorm);
