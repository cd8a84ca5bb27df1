// The decomposition limits of a climate's year and of a simulation's segments from the
// half-month temperature and water depth, the temperature rate factor of the RothC soil-carbon
// model, and the segments' daily runoff adjustment with their irrigation added.
#pragma once

class CAttr;
class CSubObj;

/// The three factors of a half-month of mean temperature t (degrees C) and water depth p (mm).
struct DecompFactors {
    double temperature;  ///< 0 below -10 degrees C, the curve whose top is 1 at 32 degrees C
    double moisture;     ///< p / 66.04, at most 1
    double limit;        ///< the smaller of the two
};
DecompFactors HalfMonthDecompFactors(double t, double p);
/// The RothC temperature rate factor at t degrees C: 47.9 / (1 + exp(106 / (t + 18.3))), 0 at
/// or below -18.3.
double RothCTemperatureFactor(double t);

/// DAILY_DECOMP_LIMIT, _TEMP and _PPT of the climate's year from its half-months, and
/// DAILY_ROTHC_DECOMP_A from DAILY_TEMP; the OR of the stores.
int FnDailyDecompLimit(CAttr* trigger, CSubObj* climate);
/// MAN_DAY_DECOMP_LIMIT, _TEMP and _PPT of a combination by management day from the water that
/// reaches its ground, and MAN_DAY_RUNOFF_ADJUSTMENT with its irrigation added, as the segment
/// form below by the calendar of its management days; zeros for an external combination. The OR
/// of the stores.
int FnManDayDecompLimit(CAttr* trigger, CSubObj* combo);
/// SEG_SIM_DAY_DECOMP_LIMIT, _TEMP and _PPT of each segment from the water that reaches it by
/// half-month of the simulation's calendar, and SEG_SIM_DAY_RUNOFF_ADJUSTMENT, the climate's
/// adjustment recomputed with the segment's irrigation added, never above the climate's. A last
/// year cut short counts as a year, and a period it cuts takes the mean of its days over its
/// whole length. The OR of the stores.
int FnSegSimDayDecompLimit(CAttr* trigger, CSubObj* slope);
