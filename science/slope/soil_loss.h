// The soil loss of a slope: the average annual value of each segment, the length-weighted day
// values and average of the slope and of each topography, soil and management piece, and the
// slope picture's redraw mark; with the segment and piece reads the sediment delivery shares.
#pragma once
#include <initializer_list>
#include <vector>

class CAttr;
class CSubObj;

/// The first and last segment of a piece whose top and bottom (ft from the top of the slope)
/// match segment boundaries within 0.1 ft. An unmatched boundary falls on the last segment, or
/// with pastEnd one past it (a slope of fewer than two segments then gives segment 0). No
/// segments give the empty range.
struct SegRange {
    int first = 0, last = 0;
};
SegRange PieceSegRange(const std::vector<double>& segBottoms, double top, double bottom, bool pastEnd = false);

/// The segments' horizontal lengths and their cumulative bottoms, in feet.
struct SegLengths {
    std::vector<double> horiz, bottoms;
};
SegLengths ReadSegLengths(CSubObj* slope);
/// Each day's mean of a day-by-segment parameter (catalog unit) over all the segments, weighted
/// by their horizontal lengths, the segments without a value left out (SegDaySeries).
std::vector<double> SlopeWeightedDays(CSubObj* slope, const char* name, int days);
/// The segment range of each piece of a layer family (its HORIZ parameter, read cumulatively).
std::vector<SegRange> PieceRanges(CSubObj* slope, const char* pieceHoriz, const SegLengths& lengths, bool pastEnd);
/// Whether the slope's initial approach is segment based, where pieces have no values: then
/// every output given gets the no value, the store results ORed into result.
bool PiecesWithoutValues(CSubObj* slope, std::initializer_list<CAttr*> outputs, int& result);

int FnSegSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSlopeSoilLoss(CAttr* trigger, CSubObj* slope);
int FnTopoPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSoilPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnManPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSlopeGraphic(CAttr* trigger, CSubObj* slope);
