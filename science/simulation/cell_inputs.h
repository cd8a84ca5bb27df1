// A cell's inputs from its simulation's initial cell values, its channel steepness, and its
// combination settings: one combination group, its type, length and steepness, and the pointer
// to the combination of the cell's key text.
#pragma once

class CAttr;
class CSubObj;

/// The six members marked concurrent leave a value marked custom (typed by the user or stored
/// so by the slope builder) as it is, with result 0; the wind erosion value has no such rule.
int FnCellInitialWidth(CAttr* trigger, CSubObj* cell);
int FnCellInitialLength(CAttr* trigger, CSubObj* cell);
int FnCellInitialSteep(CAttr* trigger, CSubObj* cell);
int FnCellInitialRowGrade(CAttr* trigger, CSubObj* cell);
int FnCellInitialRockCover(CAttr* trigger, CSubObj* cell);
int FnCellInitialSoilPtr(CAttr* trigger, CSubObj* cell);
int FnCellSCIWindErosion(CAttr* trigger, CSubObj* cell);
int FnCellInitialChannelSteep(CAttr* trigger, CSubObj* cell);
int FnCellComboGroupNum(CAttr* trigger, CSubObj* cell);
int FnCellComboType(CAttr* trigger, CSubObj* cell);
int FnCellComboLength(CAttr* trigger, CSubObj* cell);
int FnCellComboInitSteep(CAttr* trigger, CSubObj* cell);
/// A cell that is not ready points at "#ENTRY_NULL" and is reported once.
int FnCellComboPtr(CAttr* trigger, CSubObj* cell);
