// The slope's version switch, which sets several model options at once, the climate pointer's
// refresh of the storm-sequence source, and the triggers that load and save the slope's
// internal base management.
#pragma once

class CAttr;
class CSubObj;

/// INTERLOCK_SLOPE_VERSION: the old options ("..._VOSK") or the new ones ("..._KOV") for the
/// sub-models; an edit of any option itself marks the switch "..._USER_SET".
void FnInterlockSlopeVersion(CAttr* attr, CSubObj* owner);

/// The synchronisation of the internal slope of a single-storm object; its result is the OR of
/// the changed flags of its stores.
using SingleStormSourceSyncFn = int (*)(CSubObj* singleStorm);
/// Installs the synchronisation that the climate pointer's interlock runs; null removes it.
void SetSingleStormSourceSync(SingleStormSourceSyncFn sync);

/// FN_INTERLOCK_CLIMATE_PTR: under the storm-sequence model, fills the single-storm source of
/// the slope's root once in the process; a climate pointer that holds stored data lets it fill
/// again.
void InterlockClimatePtr(CAttr* attr, CSubObj* slope);

/// FN_INTERLOCK_SLOPE_INTERNAL_LOAD_MAN_TRIGGER: loads the internal base management from a
/// file and makes it the slope's base management.
void InterlockSlopeInternalLoadManTrigger(CAttr* attr, CSubObj* slope);
/// FN_INTERLOCK_SLOPE_INTERNAL_SAVE_MAN_TRIGGER: saves the internal base management under a
/// name the user chooses and repaints the slope's views.
void InterlockSlopeInternalSaveManTrigger(CAttr* attr, CSubObj* slope);
