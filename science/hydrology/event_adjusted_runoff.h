// The event runoff of a slope routed down its segments: each segment's event depth adjusted
// for the strip's added width, the concentration target and the minimum depth, the discharge
// handed down and the net depth over the length above each segment's bottom.
#pragma once

class CAttr;
class CSubObj;

/// The model's choices of the adjustment.
struct EventAdjustCoeffs {
    bool useStripWidth = true;      ///< infiltrate over the strip's added width
    bool adjustForConc = false;     ///< add runoff to keep the concentration down to the target
    bool allowNegative = false;     ///< let the discharge decrease down the segment
    double concTargetPpm = 0;       ///< Ct
    double maxAddedIn = 0;          ///< Da, in
    double minDepthIn = 0;          ///< Dmin, in
};
/// The slope's coefficients: a missing strip switch counts as true, the others as false or 0.
EventAdjustCoeffs EventAdjustCoeffsOf(CSubObj* slope);
/// The same of a combination, through its coefficient object.
EventAdjustCoeffs ComboEventAdjustCoeffsOf(CSubObj* combo);

/// One segment on one event: length S (ft), discharge in (ft3/s per ft), event depth (in),
/// length to bottom L (ft), added strip width (ft) and sediment load (lb/ft) of the day.
struct EventAdjustInput {
    double horizFt = 0, inflow = 0, depthIn = 0, lengthToBottomFt = 0, stripWidthFt = 0, sedLoadLbPerFt = 0;
};
/// The discharge leaving the segment (ft3/s per ft), its adjusted depth and the net depth over
/// the length to bottom (in; 0 where that length counts as zero).
struct EventAdjusted {
    double discharge = 0, adjustedIn = 0, netIn = 0;
};
/// The adjustment of one segment; a segment without length passes its inflow on.
EventAdjusted EventAdjustSegment(const EventAdjustInput& in, const EventAdjustCoeffs& coeffs);

/// The linear approaches: each section walked from its top, frontslope sections downward in index.
int SegEventAdjustedRunoffBySection(CSubObj* slope);
/// The network of input segments, in index order, each entered by its inputs' discharges.
int SegEventAdjustedRunoffBySegment(CSubObj* slope);
/// FN_SEG_EVENT_ADJUSTED_RUNOFF: the variant of the slope's approach; 0 for an unknown one.
int FnSegEventAdjustedRunoffValues(CAttr* trigger, CSubObj* slope);
