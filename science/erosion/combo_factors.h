// The erosion factors of a combination of soil and management in a simulation, day by day: its
// days, erosivity, exponents and LS of the length factor, steepness, operation depths, tile-drain
// adjustment, length to the foot of its hillslope, native particle classes and sediment bins.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The object the first entry of the pointer parameter names; null without it.
CSubObj* ComboPointed(CSubObj* object, const char* pointer);
/// The combination's climate (COMBO_CLIMATE_PTR).
CSubObj* ComboClimate(CSubObj* combo);
/// Whether COMBO_TYPE is COMBO_TYPE_EXTERNAL.
bool ComboIsExternal(CSubObj* combo);
/// Whether COMBO_SIM_GENERAL_TYPE is SIM_GENERAL_TYPE_ONE_DAY, whatever its case.
bool ComboIsOneDay(CSubObj* combo);
/// The number of the combination's simulation days; 0 without COMBO_DAY_IN_SIM.
int ComboDays(CSubObj* combo);
/// Whether the combination may be calculated; one that is not gets the no value in every
/// output and the not-ready message once (result takes the stores).
bool ComboReadyOrNoValues(CSubObj* combo, const std::vector<CAttr*>& outputs, int& result);

/// FN_COMBO_DAY_IN_SIM: COMBO_DAY_IN_SIM, the days of the management set.
int FnComboDayInSim(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_EI_COMBO: SIM_DAY_EI_COMBO, the share of the annual erosivity of each day.
int FnSimDayEICombo(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_EROSIVITY_COMBO: SIM_DAY_EROSIVITY_COMBO, from the management set's storm
/// sequence, else the share of each day times R; -1 when the road to the sequence is broken.
int FnSimDayErosivityCombo(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_RILL_EXP: MAN_DAY_RILL_EXP of each management day.
int FnManDayRillExp(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_SLOPE_LENGTH_EXPON: SIM_DAY_SLOPE_LENGTH_EXPON and SIM_DAY_BETA_LEFT_SIDE.
int FnSimDaySlopeLengthExpon(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_LS_VALS: SIM_DAY_LS_TOP_VAL and SIM_DAY_LS_BOTTOM_VAL.
int FnSimDayLSVals(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_OP_DEPTH: MAN_DAY_OP_DEPTH (-1 on days without an operation) and
/// MAN_DAY_OP_PORTION_DIST (0 on those days).
int FnManDayOpDepth(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_STEEP: COMBO_INITIAL_STEEP on every day.
int FnSimDaySteep(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_CHANNEL_STEEP: COMBO_INITIAL_CHANNEL_STEEP on every day.
int FnSimDayChannelSteep(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_TILE_DRAIN_ADJUSTMENT: COMBO_TILE_DRAIN_DETACH_ADJUST.
int FnComboTileDrainAdjustment(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_LENGTH_TO_SLOPE_BOTTOM: COMBO_LENGTH_TO_SLOPE_BOTTOM, the portion-weighted
/// length through the downhill hillslope combinations.
int FnSimDayLengthToSlopeBottom(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_NUM_SED_CLASSES: the sizes of COMBO_NUM_PART_CLASSES and COMBO_NUM_SED_BINS.
int FnComboNumSedClasses(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_SED_BIN_VALS: the diameter, fall velocity and specific gravity of each bin.
int FnComboSedBinVals(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_NATIVE_SED_CLASS: the native classes of the combination's current soil.
int FnComboNativePartClass(CAttr* trigger, CSubObj* combo);
