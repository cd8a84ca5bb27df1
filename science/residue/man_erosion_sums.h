// The slope's daily erosion summed three ways: per year of the simulation, per management
// period (the period rows that every operation and half-month boundary begins), and per
// operation from one operation day of a segment to the next.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// One management period: its days first .. last (inclusive) and the row its values go to.
struct ManPeriod {
    int first = 0, last = 0, row = 0;
};
/// The periods of a slope's SIM_DAY_TABLE_ROWS over the simulation days: each day with rows
/// closes the period begun on the day with rows before it, whose last row takes its values
/// (the day after the last counting as a day with a row). A row of an operation that names
/// no operation on any layer (a management without operations) begins no period.
std::vector<ManPeriod> ManPeriods(CSubObj* slope, int simDays);

/// The segment and slope totals of each year: FN_YEARLY_EROSION.
int FnYearlyErosion(CAttr* trigger, CSubObj* slope);
/// The soil loss, delivery, sediment load and erosivity of each period and management layer:
/// FN_MAN_PERIOD_SOIL_LOSS.
int FnManPeriodSoilLoss(CAttr* trigger, CSubObj* slope);
/// The detachment, delivery, soil loss and sediment load of each period and segment:
/// FN_MAN_PERIOD_EROSION.
int FnManPeriodErosion(CAttr* trigger, CSubObj* slope);
/// The cover-management subfactors of each period and segment, weighted by the daily share of
/// erosivity, and the period's erosivity: FN_MAN_PERIOD_C_SUBFACTORS.
int FnManPeriodCSubfactors(CAttr* trigger, CSubObj* slope);
/// The daily rates and totals from each operation day of a segment to the next, cyclically
/// from its first: FN_BY_OP_EROSION.
int FnByOpErosion(CAttr* trigger, CSubObj* slope);
