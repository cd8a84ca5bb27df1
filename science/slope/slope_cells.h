// A slope calculated by cells: its simulation object, and its segment outputs filled from the
// combinations of the cells that stand for its segments (HILLSLOPE_SEG_CELL_NAMES). Each fill
// removes the output it filled from the caller's output list (see seg_day_helpers.h).
#pragma once
#include "framework/util/containers.h"

class CAttr;
class CSubObj;

/// For every segment cell: the combination's parameter of the name, from the day offset on
/// (a negative offset: the combination's management day of simulation day 0, at least 0),
/// wrapped at its length, times scale, into the output's column of the segment. -1 without a
/// simulation, else the OR of the copies; the output leaves the list once a copy was made.
int SlopeCellsSetDaily(const char* comboParam, CAttr* output, const char* sourceUnit, const char* targetUnit,
                       int dayOffset, double scale, RArray<CAttr*>& outputs, CSubObj* slope);
/// The combination of the segment's cell (the first segment unless given), parameter by
/// (management day, residue layer), into the output by (simulation day, residue layer): each layer from the
/// combination's management day of the day on (at least 0), wrapped at its length, times
/// scale; layers the combination lacks get the no value. The slope's layer dimension and
/// counts are rebuilt first when the dimension's size is not the combination's layer count.
/// -1 without a simulation, else the OR of the stores; the output leaves the list once copied.
int SlopeCellsSetResLayers(const char* comboParam, CAttr* output, const char* sourceUnit,
                           const char* targetUnit, int day, double scale, RArray<CAttr*>& outputs,
                           CSubObj* slope, int segment = 0);
/// For every segment cell: the combination's parameter of the name from row 0 into the
/// output's column of the segment (an output of one column: the first segment cell's). -1 without a simulation, else the OR of the copies; the
/// output leaves the list once a copy was made.
int SlopeCellsRunoffEvent(const char* comboParam, CAttr* output, const char* sourceUnit,
                          const char* targetUnit, double scale, RArray<CAttr*>& outputs, CSubObj* slope);

/// For every segment cell: the combination's one (yearly) value of the name times scale into
/// the output's entry of the segment (a stored no value stays the no value); a segment without
/// its cell, combination or value holds the no value. -1 without a simulation, else whether a
/// value changed; the output leaves the list.
int SlopeCellsSegRunoffEvent(CSubObj* slope, const char* comboParam, CAttr* output, double scale,
                             RArray<CAttr*>& outputs);

/// The rebuild of a slope's residue layer depths (SEG0_RES_LAYER and SEG_NUM_RES_LAYERS) when a
/// cell copy finds their count out of step, installed by the soil science at start-up; none
/// until then. Its result as SegResLayerDepths gives it.
using SlopeResLayersRebuild = int (*)(CAttr* index, CSubObj* slope, CAttr* perSegment);
void SlopeCellsSetResLayersRebuild(SlopeResLayersRebuild rebuild);
