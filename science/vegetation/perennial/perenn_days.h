// The perennial model's day axis, its 365 daily inputs from the annual and monthly inputs, and
// the monthly shares of a run's daily series on the calendar of a 365-day year.
#pragma once

class CAttr;
class CSubObj;

/// The calendar month (0 = January) of a day of the year (1 = 1 January) of a 365-day year;
/// days before 1 count as January, days after 365 as December.
int PerennMonthOfDayOfYear(int dayOfYear);

/// VEG_PERENN_DATE sized to 365 days per year to model and numbered from 1; the numbering's
/// result.
int FnVegPerennDates(CAttr* trigger, CSubObj* perennial);
/// The daily net production rate, root:shoot ratio, shoot lifespan, active-to-woody portion and
/// death-to-external portion from the annual production and the monthly inputs; the OR of the
/// stores.
int FnVegPerennNetProdPot(CAttr* trigger, CSubObj* perennial);
/// The routine of FnVegPerennNetProdPot into the given outputs (any may be null); the OR of the
/// stores.
int VegPerennDailyInputsStore(CSubObj* perennial, CAttr* netProd, CAttr* rootShootOut, CAttr* lifespanOut,
                              CAttr* activeToWoodyOut, CAttr* deathExtOut);
/// Each month's share of the ideal run's shoot births, the run's days counted from the seeding
/// date; the OR of the stores.
int FnVegPerennBirthProdFromMonthlyForage(CAttr* trigger, CSubObj* perennial);
/// Each month's share of the potential run's forage; 0 in every month for the old growth model,
/// whose series no longer exists. The OR of the stores.
int FnVegPerennMonthlyCalcPotForageProdPortion(CAttr* trigger, CSubObj* perennial);
