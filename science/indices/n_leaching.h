// The nitrogen leaching index of a profile: a percolation index from the annual
// precipitation and each soil's hydrologic class, weighted by the soils' lengths, times a
// seasonal index from the share of the precipitation that falls in cold months.
#pragma once

class CAttr;
class CSubObj;

/// The percolation constants a and b (inches) of a hydrologic class; 0 and 0 for any other text.
struct PercolationConstants {
    double a = 0, b = 0;
};
PercolationConstants PercolationConstantsOf(const char* hydrologicClass);
/// (P - a)^2 / (b + P) when P is above a, else 0 (inches of annual precipitation).
double PercolationIndex(double annualPrecip, const PercolationConstants& constants);

/// FN_N_LEACHING_PERCOLATION_INDEX.
int FnNLeachIndexPercolationIndex(CAttr* trigger, CSubObj* index);
/// FN_N_LEACHING_SEASONAL_INDEX: the seasonal index and the cold months' precipitation.
int FnNLeachIndexSeasonalIndex(CAttr* trigger, CSubObj* index);
/// FN_N_LEACHING_INDEX_RESULT: the product of the two indices.
int FnNLeachIndexResult(CAttr* trigger, CSubObj* index);
