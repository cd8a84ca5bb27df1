// The monthly and daily runoff of a single-storm object under the storm sequence: the months'
// curve-number and regression runoff of its internal slope, the runoff spread over the days of
// a year with its largest day, and the daily curve numbers by day of the year.
#pragma once
#include <string>
#include <vector>

#include "science/hydrology/storm_runoff.h"

class CAttr;
class CSubObj;

/// The storm sequence's monthly runoff of one segment's daily curve numbers.
struct SequenceMonthlyRunoff {
    bool empty = true;            ///< fewer days than a year: no month and no year
    MonthlyRunoff runoff;         ///< the curve-number runoff of the last pass
    std::vector<double> values;   ///< the regression runoff of each month, mm
    double ratio = 1;             ///< adjusted over unadjusted yearly runoff; 1 without the adjustment
};
/// The months of one segment's daily curve numbers over the dates: the curve-number runoff
/// and its regression for the climate and the soil's hydrologic class; with the climate's
/// runoff adjustment on (or its switch missing) a second pass on the adjusted curve numbers
/// with the climate's monthly adjustment, the ratio of the two years' runoff (months without a
/// value left out of both) and the second pass's values.
SequenceMonthlyRunoff SSSequenceMonthlyRunoff(CAttr* days, CAttr* cn, CAttr* adjustedCn, int segment, CSubObj* climate,
                                              const std::string& hydClass, double lambda);

/// FN_SS_MONTHLY_RUNOFF_VALUES: the months' retention, adjustment, curve-number and regression
/// runoff of the internal slope's first year, its yearly retention and the effect of the
/// climate's runoff adjustment on the year's runoff.
int FnSSMonthlyRunoffValues(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_DAILY_RUNOFF_DEPTH: the months' regression runoff spread over the days of a year, its
/// largest day and that day's index.
int FnSSDailyRunoffDepth(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_DAILY_CN_VALUES: the internal slope's first-year curve numbers by day of the year.
int FnSSDailyCNValues(CAttr* trigger, CSubObj* singleStorm);
