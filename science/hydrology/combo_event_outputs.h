// What each runoff event of a combination gives: runoff and delivery rates, sediment
// concentration, class masses, Manning's n, erosivity and the last disturbing operation before
// the storm, from the combination's daily results on the event's simulation day.
#pragma once

class CAttr;
class CSubObj;

/// FN_COMBO_RUNOFF_EVENT_OUTPUT: the event outputs of the combination under the storm-sequence
/// and user-entered choices; the no value in every output under the normal choice, for the
/// placeholder event and (told once) for a combination not ready; 0 with nothing stored
/// without a single-storm object or for an unknown choice. The sediment load is never computed
/// and holds the no value.
int FnComboRunoffEventOutput(CAttr* trigger, CSubObj* combo);
