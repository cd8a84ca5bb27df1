// The positions of a profile's segments along their flow paths (lengths to the top and bottom of
// the section, the drop below each, the height of each centroid of erosion), the flat index of
// every (day, segment) pair, and two routines over the input-segment table: the length that
// drains into a segment and the tidy-up that keeps every input above the segment it feeds.
#pragma once

class CAttr;
class CSubObj;

/// FN_SEG_LENGTH_TO_BOTTOM: SEG_LENGTH_TO_TOP, SEG_LENGTH_TO_BOTTOM,
/// SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM, SEG_BOTTOM_VERT_TO_SECTION_BOTTOM and (by sections)
/// SEG_SECTION, by sections or by the network of input segments.
int FnSegLengthToBottom(CAttr* trigger, CSubObj* slope);
/// FN_SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM: the height of each segment's centroid of
/// erosion, averaged over the days by their share of the erosivity, above its section's bottom.
int FnSegVertDistCentroidToSectionBottom(CAttr* trigger, CSubObj* slope);
/// FN_SIM_DAY_BY_SEG: SIM_DAY_BY_SEG(d, s) = d + s x days.
int FnSegBySimDay(CAttr* trigger, CSubObj* slope);

/// The horizontal length (ft) of every segment that drains into segment n, through the inputs
/// numbered below it; an input numbered at or above n and empty slots are skipped.
double SegUpslopeLength(CSubObj* slope, int n);
