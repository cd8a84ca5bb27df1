// The runoff events of a simulation at its outlet and the soil layers' erodibility on them.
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
/// For each event of the simulation's list: the soil layers' erodibility values of the first
/// hillslope cell upstream of the outlet, from its combination's residue layers from the third
/// on, on the event's management day, read in the outputs' units; one layer of the no value
/// (told once) while the simulation is not ready, and without such a cell.
int FnSimRunoffEventErodibilityVals(CAttr* trigger, CSubObj* simulation);
