// The mean of a daily series weighted by the days' weights (their erosivity or its share), the
// one the segment and the cell forms of the yearly averages take.
#pragma once
#include <vector>

/// The mean of the values weighted by the weights (a weight not above the smallest normal
/// float counts 0), the plain mean when the weights sum to less than 1e-6; days whose value
/// is the no value are left out, and with none left the result is the no value.
double WeightedDayMean(const std::vector<double>& weights, const std::vector<double>& values);
