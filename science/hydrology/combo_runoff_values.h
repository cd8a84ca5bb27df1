// The daily runoff values of a combination of soil and management in a simulation.
#pragma once

class CAttr;
class CSubObj;

/// FN_SIM_DAY_RUNOFF_VALUES: the seventeen daily runoff outputs of a combination; the no value
/// in every one, and the not-ready message, for a combination that is not ready.
int FnSimDayRunoffValues(CAttr* trigger, CSubObj* combo);
