// The sediment delivery of a slope: the average annual load and delivery of each segment, the
// day and annual delivery, load and degradation of each topography, soil and management piece
// from the segments where its sections leave it, and of the whole slope from its flow paths,
// with the storm-sequence delivery, the eroding parts' soil loss and the slope's detachment.
#pragma once
#include <vector>

#include "science/slope/soil_loss.h"

class CAttr;
class CSubObj;

/// Where a section's flow enters (top) and leaves (bottom); a frontslope section is walked
/// from its top backwards.
struct SectionEnds {
    int top = 0, bottom = 0;
    bool frontslope = false;
};
/// The sections of the slope, from NUM_SECTIONS, TOP_SEG_IN_SECTION, BOTTOM_SEG_IN_SECTION and
/// FRONTSLOPE_SECTION.
std::vector<SectionEnds> ReadSectionEnds(CSubObj* slope);
/// The segments of the range where the sections leave it, at most one per section: of each
/// section's walk from its top the last segment in the range. Ascending, each once.
std::vector<int> PieceExitSegments(const std::vector<SectionEnds>& sections, SegRange range);

/// The eroding parts' soil loss: each day the detachment of the segments weighted by length
/// times eroding fraction (0 when no segment erodes, the no value when no segment has a value)
/// into daily, in tons per acre, and its average annual value into annual (0 without days);
/// the stores ORed into result.
void SlopeDeliveryDaily(CAttr* daily, CAttr* annual, CSubObj* slope, int& result);

int FnSegSedDelivery(CAttr* trigger, CSubObj* slope);
int FnTopoPieceSedDelivery(CAttr* trigger, CSubObj* slope);
int FnSoilPieceSedDelivery(CAttr* trigger, CSubObj* slope);
int FnManPieceSedDelivery(CAttr* trigger, CSubObj* slope);
int FnSlopeDelivery(CAttr* trigger, CSubObj* slope);
