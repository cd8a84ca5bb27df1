// Summaries of a cell over its combinations.
#pragma once

class CAttr;
class CSubObj;

/// The mean over the cell's combinations of a combination parameter's first value, read as an
/// input in its catalog unit; the no value without a combination, or where a combination or
/// its value is missing.
double CellComboAverage(const char* name, CSubObj* cell);

/// The cell's soil conditioning index and tillage intensity, the means of its combinations'; 0
/// for an external cell, the no value (told once) for a cell that may not be calculated.
int FnCellSCIResult(CAttr* trigger, CSubObj* cell);
