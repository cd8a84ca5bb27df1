// The CQESTR soil organic matter summary of a slope: annual additions, the stable organic matter
// its decay leads to, the organic matter expected a chosen time ahead, and their shares of the
// soil mass, for the full depth and the accounting depth of every segment.
#pragma once

class CAttr;
class CSubObj;

/// One inch of soil at a bulk density of 1 g/cm3, in pounds per acre.
inline constexpr double kSoilInchLbPerAcre = 226613.531863;
/// 24 inches of it.
inline constexpr double kSoil24InchLbPerAcre = 5438724.764712;

/// The eleven per-segment outputs; the no value in all of them with CQESTR off, and in the
/// annual additions and everything derived from them when the run is shorter than half a year
/// (reported once). 1 when a value changed.
int FnSlopeCQESTRCalc(CAttr* trigger, CSubObj* slope);
