// The runoff events of a simulation at its outlet.
#pragma once

class CAttr;
class CSubObj;

/// The simulation's outlet: the cell of its first cell type "CELL_TYPE_EXTERNAL"; null without.
CSubObj* SimOutletCell(CSubObj* simulation);
/// The simulation's cell that the cell's first uphill cell name names; null without.
CSubObj* SimFirstUphillCell(CSubObj* simulation, CSubObj* cell);

/// The event values of the cell draining into the outlet, its class masses for as many classes
/// as the control has bins; the lists cut to one entry of the no value (told once) where the
/// simulation is not ready or has no outlet with a cell above it.
int FnSimRunoffEventVals(CAttr* trigger, CSubObj* simulation);
