// Harvest periods of a perennial stand: the runs of days on which forage is removed, found in a
// daily on/off code series, with the mass, live share, age, rate and shortfall of each. The
// perennial sub-object's table and the slope's table of each management layer use the same
// routine; the slope passes a segment as the column of its day-by-segment series.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// One harvest period: its first and last day numbers, counted from 0 without wrapping (the
/// last of a period that runs over the record's end lies beyond it).
struct HarvPeriod {
    int start = 0;
    int end = 0;
};

/// The periods of a daily on/off code series of days codes (one per day). Each decimal digit
/// of a day's code, read from the left, is an event of that day: 1 starts a period (or resumes
/// one interrupted by a 2 with no day of code 0 since), 2 interrupts it on this day unless a
/// later digit of the day is 1, 3 stops it on this day, or on the day before when a later
/// digit is 1. A period open at the record's end runs on through the record's first days, at
/// the latest to the day before the first period's start.
std::vector<HarvPeriod> HarvPeriodsFind(const std::vector<int>& codes);

/// Finds the periods of the on/off series and writes one row per period into the nine outputs
/// (period index from 1, start date, length, days off, mass, quality, age, rate, shortfall);
/// without a period one row, the eight values the no value. The day count F is the number of
/// dates; every daily series is read at (day, column). The OR of the stores.
int ModVegHarvPeriodsCalc(int column, CAttr* dates, CAttr* onOff, CAttr* liveRate, CAttr* resRate, CAttr* age,
                          CAttr* shortfall, CAttr* numPeriods, CAttr* startDate, CAttr* length, CAttr* daysOff,
                          CAttr* mass, CAttr* quality, CAttr* ageOut, CAttr* rate, CAttr* shortfallOut);

/// FN_MODVEG_HARV_PERIODS on VEG_PERENNIAL: the harvest periods of the actual run's days.
int FnModVegHarvPeriods(CAttr* trigger, CSubObj* perennial);
