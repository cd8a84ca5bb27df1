// The runoff events of a combination: their dates and values by its simulation's single-storm
// model, from its management set's storm-sequence days.
#pragma once

class CAttr;
class CSubObj;

/// FN_COMBO_RUNOFF_EVENT_VALS: the dates of the combination's runoff events and each event's
/// day index, precipitation, durations, normal runoff, start, peak and storm count, with the
/// yearly retention and runoff ratio of the storm sequence. Zeros for an external combination,
/// the no value (told once) for one not ready, one no-value event under the normal choice or
/// without an event; -1 without a simulation control, single-storm object or storm days.
int FnComboRunoffEventVals(CAttr* trigger, CSubObj* combo);
