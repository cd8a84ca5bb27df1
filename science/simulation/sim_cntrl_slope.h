// The simulation control of a slope computed by cells and the simulation's own values from the
// slope: the control's name, where it is found or made, the settings copied onto it, the storm
// sequence, the water-balance choice, the initial cell values and the default instance.
#pragma once
#include <string>

class CSubObj;

/// The synchronisation of a single-storm object's internal slope; the OR of its changes.
using SimStormSourceSyncFn = int (*)(CSubObj* singleStorm);
/// Installs the synchronisation the control's storm sequence runs (the hydrology provides it);
/// null removes it, and the storm sequence is then not synchronised.
void SimSetStormSourceSync(SimStormSourceSyncFn sync);

/// "sim-controls\" and the simulation's name after its first backslash, so that two slopes of
/// one short name in different folders get controls of their own.
std::string SimCntrlNameFor(CSubObj* simulation);

/// SIM_CNTRL_DO_WATER_BALANCE of a slope: "SLOPE_DO_WATER_BALANCE_YES" or "..._NO" as the
/// water-balance object's USE_WATER_BALANCE_FOR_RUNOFF says, "..._COEFF" (the model
/// coefficient decides) without the object or the switch. Both are read as inputs.
std::string SlopeWaterBalanceChoice(CSubObj* slope);

/// Brings the simulation's control (found by the simulation's pointer, among the open files,
/// else made from the model control) and the simulation's own values up to date from the
/// slope. The OR of the change results of the stores that count; -1 when the control or one
/// of its parameters can be neither found nor made (reported).
int SimCntrlSetFromSlope(CSubObj* slope, CSubObj* simulation);
