// The daily soil movement of a slope calculated by cells, copied from the combinations and
// totals of the cells that stand for its segments.
#pragma once

class CSubObj;

/// Every output of the running soil movement from the slope's segment cells: the combinations'
/// loads, ratios and path results, the cells' soil loss, load, delivery and degradation, the bins
/// of the first cell's combination and each cell's daily composition by class; the outputs
/// only the profile's own walk makes the no value (the empty text). -1 and nothing stored
/// without a simulation, else the OR of the stores.
int SoilMoveFromCells(CSubObj* slope);
