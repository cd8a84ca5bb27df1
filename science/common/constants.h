// The model's shared constants, each defined once: the days of a model year, the distance
// within which two positions along a profile are the same place, and the smallest magnitude
// the daily science counts as more than zero.
#pragma once
#include <cfloat>

/// The days of a model year (no leap days).
inline constexpr int kYearDays = 365;
/// Two positions along a profile closer than this (ft) are the same place.
inline constexpr double kSamePositionFt = 0.1;
/// A magnitude not above this counts as zero in the daily science (the smallest normal float).
inline constexpr double kZeroBelow = FLT_MIN;
