// The insertion of a slope's barrier management set: the barrier strips laid into the slope's
// management layers, each strip's management a copy of the management it crosses with the
// rows that set and remove its barrier; and the apply button of the set.
#pragma once

class CAttr;
class CSubObj;

/// Inserts the set into the slope: 1 when applied, 0 when a barrier row lacks its setting
/// operation (one message per such row, nothing changed).
int BarrierManSetInsert(CSubObj* slope, CSubObj* set);
/// The apply button of a set that is ready: the set inserted, then the apply and ready states
/// and the highlights cleared.
void InterlockBarrierManSetApply(CAttr* attr, CSubObj* set);
