// The irrigation seasons of a management: the start and end dates that its irrigation choice
// (application depths, rates or monthly amounts) implies.
#pragma once

class CAttr;
class CSubObj;

/// MAN_IRRIG_START_DATE and MAN_IRRIG_END_DATE: one row per season found over the management's
/// years (a season still open at the end is dropped); one row of 0 and 0 when there is none.
int FnManIrrigStartAndEndDays(CAttr* trigger, CSubObj* management);
