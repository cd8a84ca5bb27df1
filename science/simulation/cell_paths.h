// The cell functions of links and path checks: the uphill lists, the cell's values check, its
// uphill and downhill path states and the two flags that say whether each is OK.
#pragma once

class CAttr;
class CSubObj;

int FnCellUphillCellPtr(CAttr* trigger, CSubObj* cell);
/// -1 without a cell.
int FnCellValsSet(CAttr* trigger, CSubObj* cell);
int FnCellPathUphillState(CAttr* trigger, CSubObj* cell);
int FnCellPathDownhillState(CAttr* trigger, CSubObj* cell);
int FnCellPathsOK(CAttr* trigger, CSubObj* cell);
