// What each runoff event of a slope gives a segment and the slope: runoff rate, sediment
// delivery and concentration, size make-up and class masses of the sediment, Manning's n,
// erosivity, and the last disturbing operation before the storm.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The values of one segment per event, the no value where none is given (kNoValueInt in the
/// flags); classMass holds one row of class masses per event.
struct RunoffEventOutputs {
    std::vector<double> netRunoff, runoffRate, erosivity, sedDel, runoffDelRate, sedConc;
    std::vector<double> fractions[5];  ///< clay, silt, sand, small and large aggregate
    std::vector<double> manningsN, opDepth;
    std::vector<int> tilledSinceLast;
    std::vector<std::vector<double>> classMass;
};
/// The operation depth and the tilled-since-last flag of each event (eventOfDay: the event of
/// each simulation day, -1 for none): an operation day has a depth of 0 or more and a
/// disturbed portion above the reset percent. Twice over the days, the first pass carrying the
/// end of the simulation's state over to its start.
void OperationBeforeEvents(const std::vector<double>& depth, const std::vector<double>& portion, double resetPercent,
                           const std::vector<int>& eventOfDay, std::vector<double>& opDepth, std::vector<int>& tilled);
/// The sediment concentration (ppm) of a delivery in Mg/ha carried by a net runoff depth in mm.
double EventSedConcPpm(double delivery, double netRunoffMm);

/// The event values of the segment with classes sediment classes: 1 when done, 0 when the
/// slope has no event, -1 without a single-storm object.
int SegRunoffEventOutputs(CSubObj* slope, int segment, int classes, RunoffEventOutputs& out);

/// FN_SEG_RUNOFF_EVENT_OUTPUT: the event values of every segment; class outputs beyond the
/// number of classes hold the no value.
int FnSegRunoffEventOutput(CAttr* trigger, CSubObj* slope);
/// FN_SLOPE_RUNOFF_EVENT_OUTPUT: the event values of the bottom segment of the first section,
/// with every class.
int FnSlopeRunoffEventOutput(CAttr* trigger, CSubObj* slope);
