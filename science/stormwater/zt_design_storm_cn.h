// The curve numbers of a main design's areas for its design storms, and the area-weighted
// curve number of a design's elements.
#pragma once

class CAttr;
class CSubObj;

/// Adds the area (ft2) and curve number x area of each area of the design with a positive area
/// and element curve number to the sums; an included design's areas count through its own
/// elements (at most 20 designs deep).
void ZtSumAreaWeightedCN(CSubObj* design, double& areaSum, double& cnAreaSum, int depth = 0);

int FnElementDesignStormCN(CAttr* trigger, CSubObj* design);
