// The daily runoff along a slope: the day's design storm turned into a rainfall-excess rate on
// each segment and routed down the slope as a discharge per unit width, for the daily flow, the
// varied flow (the storm scaled by the day's share of the erosivity) and the clamped design-storm
// flow, which also gives the widths added ahead of denser strips, the sediment wedge, the
// transport capacities and the erosion length.
#pragma once

class CAttr;
class CSubObj;

/// The added-width coefficients: coefficient, largest and smallest added width (ft) and the
/// largest retardance value; all 0 when the slope does not use added strip widths.
struct StripCoeffs {
    double coeff = 0, maximum = 0, minimum = 0, largestRetard = 0;
};
/// The model coefficients of the added strip width, with the retardance value of the extreme
/// retardance class as the largest.
StripCoeffs StripWidthCoeffs(CSubObj* slope);
/// The same of a combination, through its coefficient object.
StripCoeffs ComboStripWidthCoeffs(CSubObj* combo);

/// A depth of one inch of runoff delivered within an hour, in feet per second.
inline constexpr double kExcessPerInch = 1.0 / 43200;
/// The length of the unit plot (ft) whose transport the design storm gives.
inline constexpr double kUnitPlotLength = 72.6;
/// A flow routed through a segment or a combination: its discharge at the lower end (ft3/ft/s)
/// and its net excess (ft/s).
struct Routed {
    double q, e;
};
/// The routing of one flow through a length l (ft): the excess over the length, the inflow,
/// less the run-on lost where the excess above exceeds this one's over the run-on width; the
/// net excess 0 on a length of 0.
Routed Route(double excess, double length, double qIn, double excessUp, double runOn);

/// What StripAddedWidth gives: the added width, the width before the largest is applied and
/// the Manning flow depth on the segment (ft).
struct StripWidth {
    double width = 0, unrestricted = 0, depth = 0;
};
/// The width added ahead of a segment of Manning's n entered by the discharge q (ft3/ft/s) from
/// a segment of Manning's n nUp and steepness steepUp (fraction): from the difference of the flow
/// depths on the two, at least the coefficients' smallest width for a strip rougher than the
/// segment above. Nothing on a flat segment or below a flat one.
StripWidth StripAddedWidth(double q, double n, const StripCoeffs& coeffs, double nUp, double steepUp,
                           double sinAngle);

/// FN_SEG_SIM_DAY_RUNOFF_VALUES: the daily runoff values of every segment, by sections or by the
/// network of input segments.
int FnSegSimDayRunoffValues(CAttr* trigger, CSubObj* slope);
