// The daily detachment of the segments of a slope: from the daily factors by segment (or copied
// from the slope's simulation cells), with its average annual rate per segment.
#pragma once

class CAttr;
class CSubObj;

/// Detachment of one segment on one day (tons per acre): the day's factors and the segment's.
struct DetachDay {
    double erosivity = 0, erodibility = 0, ponding = 1, tileDrain = 1, ridge = 1, contour = 1;
    double cTop = 0, cBottom = 0, cCrit = 0, lsTop = 0, lsBottom = 0;
    double lengthBottom = 0;  ///< lb, the erosion length to the segment's bottom (ft)
    double critical = 0;      ///< lc (ft)
    double exponent = 0.5;    ///< m
    double horiz = 0;         ///< h, the segment's horizontal length (ft)
    double lengthToBottom = 0;  ///< Lb, the contributing length to its bottom (ft)
    double steep = 0;           ///< percent
};

/// True when the day takes the whole-segment form: no contouring benefit (P above 0.99999), or
/// a critical length within 0.01 % of either end of the segment or outside it.
bool DetachWholeSegment(double contour, double critical, double top, double bottom);
/// The day's detachment; 0 without erosivity or for a length not above kZeroBelow. The critical
/// length's LS takes the cold-region form of the topographic factor or the standard one.
double DetachOfDay(const DetachDay& day, bool coldRegion);
/// DetachOfDay in the form of the topographic factor that the climate chooses.
double DetachOfDay(const DetachDay& day, CSubObj* climate);
/// One copy of a daily cell parameter into a slope output: read in readUnit, times factor and
/// divided by the cell's divisor parameter (read in divisorUnit; 1 when it has none, it is
/// missing or not above kZeroBelow), written in writeUnit.
struct CellDailyCopy {
    const char* cellParam;
    const char* readUnit;
    const char* writeUnit;
    double factor = 1;
    const char* divisor = nullptr;
    const char* divisorUnit = nullptr;
};
/// For every segment the copy's parameter of its simulation cell (the slope's
/// HILLSLOPE_SEG_CELL_NAMES) over the days, the no value kept, into (day, segment) of the
/// target; a segment whose cell or parameter cannot be found holds the no value and sets
/// unresolved, for the caller to report once. -1 without a simulation object, else the OR of
/// the stores.
int SlopeSimulationCells(CSubObj* slope, int days, int segments, const CellDailyCopy& copy, CAttr* target,
                         bool& unresolved);
/// The same read and written in one unit, without a divisor; a segment not found is reported.
int SlopeSimulationCells(CSubObj* slope, int days, int segments, const char* cellParam, CAttr* target,
                         const char* unit, double factor);

int FnSegSimDayDetach(CAttr* trigger, CSubObj* slope);
