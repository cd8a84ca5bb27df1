// The simulation length of a slope: its day axis DAY_IN_SIM (one model date per simulated day),
// the span in days of each management layer and the first operation day of the first layer,
// from the layers' rotation choices and durations. The length is capped by the setting
// App.Science.SimYearsMax.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The setting that caps the simulated years, and its value when unset or below 1.
inline constexpr const char* kSimYearsMaxSetting = "App.Science.SimYearsMax";
inline constexpr int kSimYearsMaxDefault = 1000;

/// The most years a simulation of the object may run: the setting of its core, else
/// kSimYearsMaxDefault.
int SimYearsMax(CSubObj* object);

/// The years a slope's accounting period requires of its first management layer (0: none). The
/// indices lie above the simulation and install it at start-up.
using AcctPeriodYearsFn = int (*)(CSubObj* slope);
void SimDurationSetAcctPeriodYears(AcctPeriodYearsFn years);

/// Whether the catalog lists the parameter for the object's type: an input the object may lack
/// is read only then, so that a missing one counts as missing, without a report.
bool ParamListedFor(const char* name, CSubObj* object);
/// GetParam of an input the object may lack; null without a report when it is not listed.
CAttr* OptionalParam(const char* name, CSubObj* object);
/// GetParamPtr of a pointer the object may lack.
CSubObj* OptionalPtr(const char* name, CSubObj* object);

/// The years of the first try at which fits(years) holds, trying cycle, 2 x cycle, ... at most
/// tries times (0: no limit), ending after the last failed try with the years it reached. A
/// length past the cap stops the search at the cap, and capped tells it.
template <class Fits>
int SearchYears(int cycle, int tries, int cap, bool& capped, Fits fits) {
    long long years = cycle;
    for (int tried = 0; (tries == 0 || tried < tries) && years <= cap; ++tried) {
        if (fits(static_cast<int>(years))) return static_cast<int>(years);
        years += cycle;
    }
    if (years <= cap) return static_cast<int>(years);
    capped = true;
    return cap;
}
/// The first and last dates of the rain data of a storm-sequence day object; false without
/// rain data, or when its date list is empty or undated.
bool RainDataDates(CSubObj* storms, int& first, int& last);
/// The first day moved by whole years into the model year of the first rain date, and back one
/// more year when it then lies after it; never before day 0 (a day below it is brought into
/// year 0), so rain dates before the first day of year 0 fall outside the simulation.
int AlignFirstDay(int firstDay, int firstRain);
/// The years grown by step until the simulation reaches the last rain date, never past the cap.
int GrowToLastRain(int years, int step, int firstDay, int lastRain, int cap, bool& capped);
/// Stores day counts into a date attribute (or an integer one) in one store.
int StoreDays(CAttr* axis, const std::vector<int>& days);
/// The axis becomes a copy of the day list: sized to its entries (under the engine update lock,
/// only when the size differs), the day counts stored in one store. 1 when anything changed.
int DaysCopy(CAttr* days, CAttr* axis);
/// Sizes the day axis to years x 365 days (SetDimSize: under the engine update lock, and only
/// when the size differs) and fills it with the days from the first day on; nothing for 0 years.
void WriteDayAxis(CAttr* axis, int years, int firstDay);
/// Shows "MB_SIM_YEARS_CAPPED" with the object's name and the cap, once for those.
void ReportCapped(CSubObj* object, int cap);

/// FN_SIMULATION_DURATION: by cell a copy of the management set's days; by rotation the
/// layers' years, the shortest length every layer fits (at most 20 tries), the storm-sequence
/// alignment, then DAY_IN_SIM, DAY_IN_THIS_MAN and JULIAN_DAY_FIRST_OP_FIRST_MAN. 1, or -1 by
/// cell without a simulation or its management set's days.
int FnSimulationDuration(CAttr* trigger, CSubObj* slope);
/// FN_SIMULATION_DURATION_2: the alternative for DAY_IN_SIM and DAY_IN_THIS_MAN, with its own
/// cycle, search and first day. 1, or -1 without DAY_IN_SIM.
int FnSimulationDuration2(CAttr* trigger, CSubObj* slope);
