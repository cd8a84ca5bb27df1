// The daily sediment of a cell gathered from its combinations: loads in, out and passed on,
// the classes leaving it, soil loss, detachment, degradation, delivery and the annual means.
#pragma once

class CAttr;
class CSubObj;

/// Sediment entering the cell on the day from the uphill hillslope combinations of its
/// combinations (in U_POUND_P_DAY); the no value when one of its combinations is missing or an
/// uphill load has no value.
double CellHillslopeLoadIn(CSubObj* cell, int day);
/// Sediment of the cell's combinations after the first on the day; -1 for an object that is
/// not a channel or external cell, the no value when a combination is missing or has no value.
double CellLateralLoadTransfer(CSubObj* cell, int day);
/// Sediment entering the cell's own combination on the day from its uphill channel
/// combinations; -1 when the cell or its combination is neither channel nor external, the no
/// value when a combination is missing or has no value.
double CellChannelLoadIn(CSubObj* cell, int day);
/// The area-weighted daily detachment of the cell's hillslope combinations into the output
/// (0 without hillslope area); a missing combination stores the no value and gives -1. The OR
/// of the store results otherwise.
int CellDetachAreaAverage(CSubObj* cell, CAttr* detach);

int FnCellSimDaySedLoads(CAttr* trigger, CSubObj* cell);
int FnCellSimDaySoilLoss(CAttr* trigger, CSubObj* cell);
int FnCellSimDayDegrade(CAttr* trigger, CSubObj* cell);
int FnCellSimDayDelRatePerArea(CAttr* trigger, CSubObj* cell);
int FnCellAvgAnnSoilLossRate(CAttr* trigger, CSubObj* cell);
