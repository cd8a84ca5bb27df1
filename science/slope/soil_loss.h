// The soil loss of a slope: the average annual value of each segment, the length-weighted day
// values and average of the slope and of each topography, soil and management piece, and the
// slope picture's redraw mark.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The first and last segment of a piece whose top and bottom (ft from the top of the slope)
/// match segment boundaries within 0.1 ft; an unmatched boundary falls on the last segment.
struct SegRange {
    int first = 0, last = 0;
};
SegRange PieceSegRange(const std::vector<double>& segBottoms, double top, double bottom);

int FnSegSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSlopeSoilLoss(CAttr* trigger, CSubObj* slope);
int FnTopoPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSoilPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnManPieceSoilLoss(CAttr* trigger, CSubObj* slope);
int FnSlopeGraphic(CAttr* trigger, CSubObj* slope);
