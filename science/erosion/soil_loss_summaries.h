// Summaries of a slope's erosion: the work of lifting each segment's eroded soil to the bottom of
// its section, the soil loss with tillage translocation, and the sum of one segment's daily
// values over the simulation.
#pragma once

class CAttr;
class CSubObj;

/// The sum of the attribute at (i, row) in the unit over i = 0 .. count - 1, leaving out values
/// within 0.01 % of the no value; 0 for a missing attribute.
double SegSimDayDetachPortion(int row, int count, CAttr* attr, const char* unit);

/// FN_SEG_EROSION_WORK: SEG_EROSION_WORK of each segment and SLOPE_EROSION_WORK, the soil loss
/// times standard gravity times the height of the segment's centroid above its section's
/// bottom, per area; 0 for a segment of no length and for a slope without length.
int FnErosionWork(CAttr* trigger, CSubObj* slope);
/// FN_SEG_TOTAL_SOIL_LOSS_PER_AREA: SEG_SOIL_LOSS + SEG_TILL_TRANS_PER_AREA of each segment.
int FnSegTotalSoilLossPerArea(CAttr* trigger, CSubObj* slope);
