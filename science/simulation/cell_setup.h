// The cell's bookkeeping before its combination may run: its simulation and name, drainage,
// management instance, downhill names and their checks, the user's "entries done" mark and the
// status that says whether the cell and its simulation are both complete, and its place in the
// simulation's management set.
#pragma once

class CAttr;
class CSubObj;

int FnCellSimPtr(CAttr* trigger, CSubObj* cell);
int FnCellName(CAttr* trigger, CSubObj* cell);
int FnCellWellDrained(CAttr* trigger, CSubObj* cell);
int FnCellManInstanceObjPtr(CAttr* trigger, CSubObj* cell);
/// Positions counted from 1; 0, the no value or a position past the cell count name no cell ("").
int FnCellDownhillCellName(CAttr* trigger, CSubObj* cell);
int FnCellEntriesDone(CAttr* trigger, CSubObj* cell);
int FnCellStatus(CAttr* trigger, CSubObj* cell);
int FnCellManSetPtr(CAttr* trigger, CSubObj* cell);
int ValidateCellRowGrade(CAttr* attr, const char* text, int index, int flags);
/// Refuses the cell's own position in its simulation (counted from 1) and a position past the
/// simulation's cell count.
int ValidateCellDownhillCellIndex(CAttr* attr, const char* text, int index, int flags);
void InterlockCellEntriesDone(CAttr* changed, CSubObj* cell);

/// The cell's management instance pointer brought to the cell's type: empty for an external
/// cell, a new instance sub-object when it holds none. The store's change result.
int CellManInstanceSet(CAttr* pointer, bool external);
