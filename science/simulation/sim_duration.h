// The simulation length of a slope: its day axis DAY_IN_SIM (one model date per simulated day),
// the span in days of each management layer and the first operation day of the first layer,
// from the layers' rotation choices and durations. The length is capped by the setting
// App.Science.SimYearsMax.
#pragma once

class CAttr;
class CSubObj;

/// The setting that caps the simulated years, and its value when unset or below 1.
inline constexpr const char* kSimYearsMaxSetting = "App.Science.SimYearsMax";
inline constexpr int kSimYearsMaxDefault = 1000;

/// The most years a simulation of the object may run: the setting of its core, else
/// kSimYearsMaxDefault.
int SimYearsMax(CSubObj* object);

/// FN_SIMULATION_DURATION: by cell a copy of the management set's days; by rotation the
/// layers' years, the shortest length every layer fits (at most 20 tries), the storm-sequence
/// alignment, then DAY_IN_SIM, DAY_IN_THIS_MAN and JULIAN_DAY_FIRST_OP_FIRST_MAN. 1, or -1 by
/// cell without a simulation or its management set's days.
int FnSimulationDuration(CAttr* trigger, CSubObj* slope);
/// FN_SIMULATION_DURATION_2: the alternative for DAY_IN_SIM and DAY_IN_THIS_MAN, with its own
/// cycle, search and first day. 1, or -1 without DAY_IN_SIM.
int FnSimulationDuration2(CAttr* trigger, CSubObj* slope);
