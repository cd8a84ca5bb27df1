// A slope calculated by cells: its daily segment outputs copied from the combinations of the
// cells that stand for its segments. The copy of one series is the slope science's, which it
// installs at start-up; the hydrology names what goes where.
#pragma once
#include <initializer_list>

#include "framework/util/containers.h"

class CAttr;
class CSubObj;

/// The slope's copy of a combination series into a segment output, as SlopeCellsSetDaily
/// (science/slope/slope_cells.h) gives it.
using SlopeCellsDailyCopy = int (*)(const char* comboParam, CAttr* output, const char* sourceUnit,
                                    const char* targetUnit, int dayOffset, double scale, RArray<CAttr*>& outputs,
                                    CSubObj* slope);
void HydrologySetCellsDailyCopy(SlopeCellsDailyCopy copy);

/// One copy: the combination's series into the segment output in the unit, from the day
/// offset on (kManagementDays: the combination's management day of simulation day 0).
struct CellSeriesCopy {
    const char* source;
    const char* target;
    const char* unit;
    int dayOffset;
};
inline constexpr int kManagementDays = -1;

/// The by-cell form of a daily segment function: -1 without the slope's simulation or the
/// installed copy; else each copy made, and every output of the running function that no copy
/// filled set to the no value. The OR of the stores.
int SlopeDailyFromCells(CSubObj* slope, std::initializer_list<CellSeriesCopy> copies);
