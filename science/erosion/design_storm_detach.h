// The soil that the ten-year design storm detaches from a profile's segments on each eroding
// day: the average rate over the segment, the rate at its bottom, the interrill rate and the
// rate of a 72.6 ft unit plot, and the split of detachment into interrill and rill portions;
// the same of a combination (its rates at its top too).
#pragma once

class CAttr;
class CSubObj;

/// The slope terms of a steepness (percent, its absolute value taken): the sine of the angle,
/// the steepness factor (10.8 S + 0.0319128 below S = 0.0896377, else 16.8 S - 0.505913) and
/// the interrill factor 3 S^0.8 + 0.564374.
struct StormSlope {
    double sine = 0, steep = 0, interrill = 0;
};
StormSlope StormSlopeOf(double steepness);

/// The four rates of a step in lb per ft of width: the length terms of the erosion lengths to
/// the step's top and bottom, times the width factor of the step's length.
struct StormRates {
    double average = 0, point = 0, interrill = 0, unitPlot = 0;
};
/// Rates from erodibility K, design-storm erosivity, cover-plus factor C and slope-length
/// exponent m; the average is 0 for a length not above kZeroBelow, the point rate 0 for a bottom
/// length not above it.
StormRates DesignStormRates(const StormSlope& slope, double erodibility, double erosivity, double cover,
                            double exponent, double top, double length);
/// The same rates before the width factor.
StormRates StormRatesBeforeWidth(const StormSlope& slope, double erodibility, double erosivity, double cover,
                                 double exponent, double top, double length);
/// The point rate at an erosion length before the width factor; 0 for a length not above
/// kZeroBelow.
double StormPointRateBeforeWidth(const StormSlope& slope, double erodibility, double erosivity, double cover,
                                 double exponent, double at);
/// The width factor of a step's length (ft): length x 2000 / 43560.
double StormWidthFactor(double length);

/// The interrill and rill portions of detachment over a length (ft); both 0 when the total is
/// not above kZeroBelow. Not clamped: the rill portion is negative where the interrill part
/// exceeds the total.
struct DetachPortions {
    double interrill = 0, rill = 0;
};
DetachPortions DetachPortionsOf(const StormSlope& slope, double length);

/// The rates of every (day, segment) of the simulation and the portions of each segment's first
/// eroding day, by the segment walk (SLOPE_APPROACH_BY_SEGMENT, lengths from the input
/// segments) or the section walk (the linear approaches). Every index is written each run;
/// another approach writes nothing and gives 0.
int FnSegSimDayDetachmentRateAvg(CAttr* trigger, CSubObj* slope);

/// FN_SIM_DAY_DETACHMENT_RATE_AVG: the combination's five daily rates (the point rate at its
/// top too) and four portions; 0 everywhere on an external combination; index 0 of the
/// average and interrill rates of a one-day combination.
int FnSimDayDetachmentRateAvg(CAttr* trigger, CSubObj* combo);
