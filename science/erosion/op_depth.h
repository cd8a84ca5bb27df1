// The depth and disturbed share of the soil-disturbing operation of every simulation day and
// segment of a profile, each management layer replayed from its first simulation day.
#pragma once
#include <vector>
#include "science/common/constants.h"

class CAttr;
class CSubObj;

/// The disturbed share (percent) of an operation's surface-disturbing process; 0 without one.
double OperationDisturbedShare(CSubObj* operation);

/// One day of a management's operations that disturb the soil: the days after its first
/// operation, the largest depth (mm) and the largest disturbed share (percent) of that day.
struct OpDepthDay {
    int offset = 0;
    double depth = -1;
    double share = -1;
};

/// One management layer on the simulation: its first simulation day (0 to days - 1), its
/// length in days (above 0) and its operation days.
struct OpDepthLayer {
    int firstDay = 0;
    int length = 0;
    std::vector<OpDepthDay> ops;
};

/// Lays the layer's operations over days simulation days: max(1, days / length) + 1 cycles from
/// its first day, each wrapping at the end of the simulation. depth and share hold the days
/// (as many as days); a day's depth or share above kZeroBelow replaces what they hold.
void OpDepthLayout(const OpDepthLayer& layer, int days, std::vector<double>& depth, std::vector<double>& share);

/// FN_SEG_SIM_DAY_OP_DEPTH: SEG_SIM_DAY_OP_DEPTH (-1 on days without an operation) and
/// SEG_SIM_DAY_OP_PORTION_DIST (0 on those days) of a profile calculated along its own segments.
int FnSegSimDayOpDepth(CAttr* trigger, CSubObj* slope);
/// FN_SEG_TILE_DRAIN_ADJUSTMENT: SEG_TILE_DRAIN_DETACH_ADJUST of every segment from the slope's
/// deep-soil drain system and the soil of the segment.
int FnSegTileDrainAdjustment(CAttr* trigger, CSubObj* slope);
