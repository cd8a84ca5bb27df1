// The storm-sequence day object of a profile or a management set: the model choice and
// rain-data pointer carried between it and the single-storm object, its set-up, its days, its
// normal daily values and the clean-up of objects stored by older versions.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// FN_INTERLOCK_SINGLE_STORM_MODEL_CHOICE: a changed model choice or rain-data pointer of the
/// single-storm object reaches the day objects of its owner (NORMAL under a frozen-soil
/// climate); a changed choice or pointer of a day object reaches the single-storm object.
void InterlockSingleStormModelChoice(CAttr* trigger, CSubObj* owner);

/// Stores the choice in the day object; the rain-data pointer stays open for the user only for
/// user-entered storms and when allowUserData, else it is locked (and names no data unless the
/// storms are user-entered). The choice is held as the one the day object was set to.
void StormSeqModelChoiceSet(CSubObj* day, const std::string& choice, bool allowUserData);
/// StormSeqModelChoiceSet, the user's data locked, on the day object of every slope of the
/// worksheet's WORK_ALT_SLOPE_PTR.
void StormSeqModelChoiceSetForWorksheet(CSubObj* worksheet, const std::string& choice);
/// Stores the text in the day object's rain-data pointer, its readers queued when it changed.
void StormSeqRainDataPtrSet(CSubObj* day, const std::string& text);
/// StormSeqRainDataPtrSet on the slope's day object, and on those of the worksheet's slopes.
void StormSeqRainDataPtrSetForSlope(CSubObj* slope, const std::string& text);
void StormSeqRainDataPtrSetForWorksheet(CSubObj* worksheet, const std::string& text);

/// The slope whose days a host takes: itself, a worksheet's, a plan's worksheet's; null for a
/// management set or another type.
CSubObj* StormSeqHostSlope(CSubObj* host);

/// FN_STORM_SEQ_SIM_DAY_OBJ: start function of the day object; runs its set-up, 0.
int FnStormSeqSimDayObj(CAttr* trigger, CSubObj* day);
/// The day values cleared once for each change of the model choice, the rain-data pointer
/// locked or opened by the choice, the choice held; 0.
int StormSeqSimDaySetup(CSubObj* day);
/// FN_STORM_SEQ_SIM_DAY_MODEL_CHOICE: a management set's day object takes the choice and the
/// rain data of its simulation control's single-storm object, both locked; 0 for another
/// owner, -1 for a broken chain.
int FnStormSeqSimDayModelChoice(CAttr* trigger, CSubObj* day);
/// FN_STORM_SEQ_EROS_DAY_IN_SIM: the simulation days of the host; -1 without one.
int FnStormSeqErosivitySetDimension(CAttr* trigger, CSubObj* day);
/// FN_STORM_SEQ_NORMALS: the climate's daily precipitation, erosivity and erosivity density of
/// each simulation day; -1 for a host of another type.
int FnStormSeqNormals(CAttr* trigger, CSubObj* day);
/// StormSeqSimDayCleanupFn: for an object stored before 20121023 under the storm sequence,
/// the erosivity-density multiplier of each storm worked out from its erosivity.
void StormSeqSimDayCleanupFn(CSubObj* day);
