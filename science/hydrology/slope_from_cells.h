// A slope calculated by cells: its daily and event segment outputs copied from the
// combinations of the cells that stand for its segments. The copy of one series is the slope
// science's, which it installs at start-up; the hydrology names what goes where.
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

/// The slope's copy of a combination's event series into a segment output, as
/// SlopeCellsRunoffEvent (science/slope/slope_cells.h) gives it.
using SlopeCellsEventCopy = int (*)(const char* comboParam, CAttr* output, const char* sourceUnit,
                                    const char* targetUnit, double scale, RArray<CAttr*>& outputs, CSubObj* slope);
void HydrologySetCellsEventCopy(SlopeCellsEventCopy copy);
/// The slope's copy of a combination's one yearly value into a segment output: (slope,
/// combination parameter, output, scale, pending outputs), as SlopeCellsSegRunoffEvent gives it.
using SlopeCellsYearlyCopy = int (*)(CSubObj* slope, const char* comboParam, CAttr* output, double scale,
                                     RArray<CAttr*>& outputs);
void HydrologySetCellsYearlyCopy(SlopeCellsYearlyCopy copy);

/// One event copy: the combination's event series (or yearly value) into the slope output in
/// the unit (null: the catalog units).
struct CellEventCopy {
    const char* source;
    const char* target;
    const char* unit;
};

/// The by-cell form of an event function of the slope: -1 without the slope's simulation or
/// the installed event copy; else each event copy made, each yearly copy made where its copy is
/// installed, and every output of the running function that no copy filled set to the no
/// value. The OR of the stores.
int SlopeEventsFromCells(CSubObj* slope, std::initializer_list<CellEventCopy> events,
                         std::initializer_list<CellEventCopy> yearly = {});
