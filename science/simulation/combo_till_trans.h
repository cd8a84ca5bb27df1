// The soil tillage moves on a combination of a cell: the mass each management day's operations
// move downslope per foot of width, the combination's net loss or gain once the soil arriving
// from the combinations uphill is counted, and the cell's copy of that net.
#pragma once

class CAttr;
class CSubObj;

/// MAN_DAY_TILL_TRANS: per management day the passes of that day's disturbing operations
/// against the combination's initial row grade and steepness; 0 every day for an external
/// combination, the no value every day for one without a management instance.
int FnManDayTillTrans(CAttr* trigger, CSubObj* combo);
/// COMBO_NET_TILL_TRANS and COMBO_NET_TILL_TRANS_OUTGOING: over the simulation days what the
/// combination passes to a hillslope combination below it, less what the uphill combinations
/// pass it at their management days; 0 for a combination that is not a hillslope one or has
/// no combination below it, the no value where the uphill links cannot be read.
int FnComboNetTillTrans(CAttr* trigger, CSubObj* combo);
/// CELL_NET_TILL_TRANS and CELL_NET_TILL_TRANS_OUTGOING: the cell's combination's net and
/// outgoing masses; 0 where the combination lacks them, the no value without a combination.
int FnCellNetTillTrans(CAttr* trigger, CSubObj* cell);
