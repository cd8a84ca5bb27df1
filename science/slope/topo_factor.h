// The topographic factor LS of a slope: the steepness factor times the slope-length factor, in
// the form the climate chooses, shared by the detachment and the erosion science.
#pragma once

class CSubObj;

/// (x / 72.6)^m, the length raised to at least 15 ft outside the cold-region form.
double SlopeLengthFactor(bool coldRegion, double length, double exponent);
/// SlopeLengthFactor in the form the climate chooses.
double SlopeLengthFactor(CSubObj* climate, double length, double exponent);
/// LS of a steepness (percent) and length (feet) with the length exponent; outside the cold-
/// region form a slope of 9 % or more between 3 and 15 ft long lies on the log-log line
/// between its 3 ft and 15 ft values.
double ErosivityEquivalent(bool coldRegion, double steepness, double length, double exponent);
/// ErosivityEquivalent with the steepness's SteepnessSine, for callers that keep it.
double ErosivityEquivalentOfSine(bool coldRegion, double steepness, double sine, double length, double exponent);
/// ErosivityEquivalent in the form the climate chooses.
double ErosivityEquivalent(CSubObj* climate, double steepness, double length, double exponent);
