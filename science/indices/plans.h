// The functions of a conservation plan: the printing table of its worksheets, the field
// summary of the alternatives they show, the area shares of its slopes (kept at 100 % when a
// share is edited) and their area-weighted erosion results.
#pragma once

class CAttr;
class CSubObj;

/// Each worksheet's soil name, slope length, steepness and T value, with the display unit and
/// digits of the worksheet's own parameter copied to the plan's.
int FnPlanWorkSummaryPrint(CAttr* trigger, CSubObj* plan);
/// One row per alternative a worksheet shows; one empty row when none is shown.
int FnPlanFieldSummaryValues(CAttr* trigger, CSubObj* plan);
/// Each slope's share (%) of the plan's area; without any area the interlock sets the shares.
int FnPlanAreaRel(CAttr* trigger, CSubObj* plan);
/// Keeps the shares at 100 % after an edit, changing first the shares edited least recently,
/// and makes the areas follow the shares; the result of its last store (0 without slopes).
int PlanAreaRelInterlock(CAttr* shares, CSubObj* plan);
/// The interlock of the shares: PlanAreaRelInterlock, its result dropped.
void FnInterlockPlanAreaRel(CAttr* shares, CSubObj* plan);
/// The six erosion results of the slopes weighted by their shares.
int FnPlanAreaWeightedVals(CAttr* trigger, CSubObj* plan);
