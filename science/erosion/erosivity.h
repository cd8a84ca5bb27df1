// The erosivity of every simulation day of a profile: the day's storm erosivity, from the
// climate's annual erosivity and its daily distribution or from the storm sequence, and the
// day's share of the annual erosivity with the climate's precipitation and temperature.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// A climate series of the year in the unit (read as an input); empty unless it holds every
/// day of the year.
std::vector<double> ClimateYear(CSubObj* climate, const char* name, const char* unit);
/// The climate's annual erosivity R in U_ENGLISH_EROS_ANNUAL: R_EQUIV with the frozen-soil
/// choice on, R_FACTOR otherwise; 0 without a climate or the value.
double AnnualErosivity(CSubObj* climate);

/// The storm-sequence erosivity of an event day: e x (1 + log10 T) for a return period T,
/// truncated to whole years, above 1; e otherwise.
double ReturnPeriodErosivity(double erosivity, double returnPeriod);

/// FN_SIM_DAY_EROSIVITY: SIM_DAY_EROSIVITY, SEG_SIM_DAY_EROSIVITY and
/// SECTION_SIM_DAY_HAVE_EROSIVITY for every simulation day.
int FnSimDayErosivity(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_EI: SIM_DAY_EI, SEG_SIM_DAY_EI, SIM_DAY_PPT and SIM_DAY_TEMP for every
/// simulation day of a profile calculated along its own segments.
int FnSegSimDayEI(CAttr* trigger, CSubObj* slope);
