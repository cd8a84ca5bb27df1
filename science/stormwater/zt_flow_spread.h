// The spreading of an inflow that enters a sloping surface through a narrow inlet: the depth
// of the strip's cross-section for a flow, and the simulation of the wetted strip down the
// slope with its series over time, its profile along the slope and its total area.
#pragma once

class CAttr;
class CSubObj;

/// The centre depth y (m) at which two mirrored trapezoids of width b (m), edge depth d_e and
/// centre depth y carry the flow q (m3/s) by Manning's formula with multiplier k, roughness n
/// and slope s: bisection below an upper bound doubled from 2 y0 (from 1e-6 m where 2 y0 is
/// not above the smallest normal float, at most 200 doublings), at most 50 halvings; c > 0 a
/// relative tolerance in percent of the flow, c < 0 an absolute one, 0 the smallest normal
/// float. The no value when no bound carries the flow.
double ZtSpreadDepthSolve(double q, double k, double n, double s, double edgeDepth, double b, double y0, double c);

/// The calculation of a flow spread object (ZT_RRAT_FLOW_SPREAD_OBJ).
int FnZtRratFlowSpread(CAttr* trigger, CSubObj* spread);

/// The row capacity the simulation gives up at, and the capacity its message names.
inline constexpr int kZtSpreadLastCapacity = 640000;
inline constexpr int kZtSpreadReportedCapacity = 1280000;
