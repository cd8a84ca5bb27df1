// The return period a user gives one runoff event of a slope, the runoff of a storm of that
// return period, the event runoff depth routed with the depth that infiltrates, and the event
// values copied onto the simulation days.
#pragma once

class CAttr;
class CSubObj;

/// FN_SEG_RUNOFF_EVENT_RETURN_PERIOD: under the storm sequence the first segment's return
/// periods below the smallest positive value become 0 (typed periods stay); the no value under
/// any other choice; -1 without a single-storm object.
int FnRunoffEventReturnPeriod(CAttr* trigger, CSubObj* slope);
/// One cell of a slope's return periods holds one under the storm sequence: a positive period
/// typed clears every other cell, 0 typed sets every cell to 0.
void InterlockSegRunoffEventReturnPeriod(CAttr* changed, CSubObj* owner);
/// The runoff (mm) of the storm of the return period (years) on the climate and the soil's
/// hydrologic class for the yearly retention (mm) and runoff adjustment ratio.
double ReturnPeriodRunoffMm(CSubObj* climate, CSubObj* soil, double sr, double adjust, double period);
/// FN_SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF: the design runoff of the first return period found
/// (events, then segments) on every segment of its event, from that segment's soil and yearly
/// values; the segment's index.
int FnSegRunoffEventReturnPeriodRunoff(CAttr* trigger, CSubObj* slope);
/// FN_SEG_RUNOFF_EVENT_COMB_RUNOFF_DEPTH: each segment's event runoff, the return-period runoff
/// where there is one, else the normal runoff, and the precipitation that infiltrates.
int FnSegRunoffEventCombRunoffDepth(CAttr* trigger, CSubObj* slope);
/// FN_SLOPE_RUNOFF_EVENT_COMB_RUNOFF_DEPTH: the same for the slope, its runoff from the bottom
/// segment of the first section and its precipitation from the first segment.
int FnSlopeRunoffEventCombRunoffDepth(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_EVENT_RUNOFF: the first event of each simulation day's date copied onto the
/// day, the slope's runoff from the last section-bottom segment; 0 on a day without an event.
int FnSegSimDayEventRunoff(CAttr* trigger, CSubObj* slope);
