// Accounting periods of a slope: the limits sub-object that selects the rule, the periods of
// each management (from a soil disturbance until a perennial canopy reaches its target, or
// until enough warm days have passed), their join into sub-periods on the simulation
// calendar, the erosion summed over those sub-periods, and the years the first management
// must run so that every warm-day period fits.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The day of year (1 to 365) of a model date, floored: date 0 is day 365.
int ModelDayOfYear(int day);

/// The sub-object that LIMITS_PTR of the slope's limits object points to, when it is one of
/// the three limits types; else null. Both pointers are read as inputs.
CSubObj* SlopeAcctLimitsObj(CSubObj* slope);

/// The periods of the management of a layer under the canopy rule, in management dates, for
/// the segment (the number of segments: none uses the layer) whose days start at the
/// simulation-day index firstDay.
void ManAcctPeriodsByCanopy(int layer, CSubObj* slope, int segment, int firstDay, std::vector<int>& starts,
                            std::vector<int>& ends);

/// A management layer on the simulation calendar: its first operation's management date
/// (-1: none), its first simulation day relative to the slope's first operation day, whether
/// it rotates and its length in days.
struct CalendarLayer {
    int firstDate = -1;
    long long lead = 0;
    bool rotates = false;
    int days = 365;
};
/// A management period of a layer (from 0), in management dates.
struct ManPeriod {
    int layer;
    int start, end;
};
/// Sub-periods on the simulation calendar: starts and ends in simulation dates.
struct SubPeriods {
    std::vector<int> starts, ends;
};
/// The management periods joined into sub-periods over n simulated days from the date first:
/// a sub-period opens when the first period starts and closes when no period stays open; one
/// still open at the end closes at first + n when a rotation began inside it, else its end
/// has no value.
SubPeriods JoinSubPeriods(const std::vector<CalendarLayer>& layers, const std::vector<ManPeriod>& periods, int n,
                          int first);

/// The single period of the management of a layer under the warm-day rule; the outputs are
/// left as they are when the layer has no management, the rule is not the warm-day one or
/// the slope has no climate.
void ManAcctPeriodByWarmDays(CSubObj* slope, int layer, int& start, int& end, int& disturbed, int& met);

/// Sums of the slope's daily detachment, delivery (and its largest day) and erosivity over
/// count days from the first simulated day with the day of year of dayOfYear; 1 when formed,
/// 0 (the sums untouched) otherwise.
int SubPeriodErosionSums(CSubObj* slope, int dayOfYear, int count, double& detach, double& delivery,
                         double& largest, double& erosivity);

/// The years the slope's first management must run so that every warm-day period fits; 0
/// unless the rule is the warm-day one and an accounting erosion output is shown.
int WiAcctPeriodSimYears(CSubObj* slope);

/// FN_SLOPE_ACCT_PERIOD_SUB_OBJ: nothing to start; 0.
int FnSlopeAcctPeriodSubObj(CAttr* trigger, CSubObj* periods);
/// FN_MAN_ACCT_PERIOD_DATES: the rows of management periods of every layer.
int FnManAcctPeriodDates(CAttr* trigger, CSubObj* periods);
/// FN_SLOPE_ACCT_PERIOD_DATES: the sub-periods on the simulation calendar and the met flag.
int FnSlopeAcctPeriodDates(CAttr* trigger, CSubObj* periods);
/// FN_SLOPE_ACCT_PERIOD_EROSION: length, erosivity, detachment and delivery of the period.
int FnSlopeAcctPeriodErosion(CAttr* trigger, CSubObj* periods);
