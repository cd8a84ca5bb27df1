// The calendar of a slope's monthly and yearly results: each month's or year's date range and
// first simulation day, and the monthly sums of the slope's daily soil loss, delivery and runoff.
#pragma once

class CAttr;
class CSubObj;

/// MONTHLY_DATES and SIM_DAY_COUNT_MONTH_STARTS: one row per calendar month of the simulation,
/// a first partial month when it does not begin on the 1st; no rows without simulation days.
int FnMonthlyDates(CAttr* trigger, CSubObj* slope);
/// YEARLY_DATES and SIM_DAY_COUNT_YEAR_STARTS: years of 365 simulation days from the first;
/// no rows without simulation days.
int FnYearlyDates(CAttr* trigger, CSubObj* slope);
/// SLOPE_MONTHLY_DEGRAD, SLOPE_MONTHLY_SED_DEL and SLOPE_MONTHLY_REL_RUNOFF: the sums of the
/// daily values over the days of each month of FnMonthlyDates.
int FnMonthlyValues(CAttr* trigger, CSubObj* slope);
