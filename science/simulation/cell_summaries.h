// Summaries of a cell over its combinations: its yearly detachment values and its soil
// conditioning index.
#pragma once

class CAttr;
class CSubObj;

/// The mean over the cell's combinations of a combination parameter's first value, read as an
/// input in its catalog unit; the no value without a combination, or where a combination or
/// its value is missing.
double CellComboAverage(const char* name, CSubObj* cell);

/// The six erosivity-weighted means of the cell's combination's daily cover, its effect, the
/// length exponent and the rill ratios (the plain means without an erosive day) and the cell's
/// detachment a year (its daily sum x 365 / days); 0 for a cell that is not a hillslope one,
/// the no value (told once) for one that is not ready, and without days or a combination.
int FnCellAvgAnnDetachVals(CAttr* trigger, CSubObj* cell);

/// The cell's soil conditioning index and tillage intensity, the means of its combinations'; 0
/// for an external cell, the no value (told once) for a cell that may not be calculated.
int FnCellSCIResult(CAttr* trigger, CSubObj* cell);
