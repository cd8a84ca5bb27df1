// The walk of the daily cover models over a slope's segments: each segment's management layer,
// whether it rotates, the management it runs, and the days its cycle covers; the by-cell fill
// of the outputs from the cells' combinations.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// What a segment runs: a rotation of length days from start (wrapped at the simulation's
/// days), or a management from start to the last simulation day.
struct SegCoverCycle {
    int layer = 0;
    bool rotation = false;
    CSubObj* management = nullptr;  ///< the merged management of a layer "NO_WITH_MERGE"
    int start = 0;
    int length = 0;
};

/// The slope's layer inputs of the walk, looked up once per run.
class CSegCoverWalk {
public:
    explicit CSegCoverWalk(CSubObj* slope);
    int Days() const { return m_days; }
    int Segments() const;
    /// The cycle of segment s.
    SegCoverCycle Cycle(int s) const;
    /// The earlier segment with the same management whose columns segment s can take; -1 when
    /// there is none.
    int SameManSource(int s, const SegCoverCycle& cycle) const;
    /// Copies that segment's column of the output into segment s (shifted by the years of
    /// offset under rotation); the OR of the store results.
    int CopyFromSameMan(int s, const SegCoverCycle& cycle, CAttr* output) const;

private:
    CSubObj* m_slope;
    CAttr *m_segMan, *m_segLayer, *m_rotation, *m_merge, *m_startMan, *m_length, *m_firstOp, *m_yearsOffset;
    int m_firstDayFirstMan = 0;
    int m_days = 0;
};

/// The by-cell road: fills each (output, combination parameter, unit, day offset) pair from the
/// cells, the outputs of the running function left over, except keep, get the no value; -1
/// without a simulation object of type SIMULATION_OBJ.
struct SegCoverCellFill {
    const char* output;
    const char* comboParam;
    const char* unit;
    int dayOffset;
};
int SegCoverFromCells(CSubObj* slope, const SegCoverCellFill* fills, int count, const char* keep);
