// The event chain of a combination after its events: the flow length above its bottom, its
// event runoff routed in from its uphill combinations, the runoff of a return period a user
// gives one event and the event runoff depth with the depth that infiltrates.
#pragma once

class CAttr;
class CSubObj;

/// FN_COMBO_LENGTH_TO_BOTTOM: the uphill combinations' lengths to bottom, portion-weighted,
/// plus its own length (none for an external combination); the no value, told once, when the
/// combination is not ready.
int FnComboLengthToBottom(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_RUNOFF_EVENT_ADJUST_VALUES: each event's adjusted runoff depth, net depth over the
/// length to bottom and discharge, the discharge of its uphill combinations coming in; a
/// combination without length passes its incoming discharge on.
int FnComboRunoffEventAdjustValues(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_RUNOFF_EVENT_RET_PERIOD_RUNOFF: the runoff of the storm of the first event's return
/// period at that event, the no value at every other.
int FnComboRunoffEventReturnPeriodRunoff(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_RUNOFF_EVENT_COMB_RUNOFF_DEPTH: each event's runoff depth, the return-period runoff
/// where there is one, else the normal runoff, and the precipitation that infiltrates; the no
/// value under the normal choice.
int FnComboRunoffEventCombRunoffDepth(CAttr* trigger, CSubObj* combo);
