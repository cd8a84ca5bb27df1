// The monthly and daily runoff of a single-storm object under the storm sequence: the months'
// curve-number and regression runoff of its internal slope, the runoff spread over the days of
// a year with its largest day, and the daily curve numbers by day of the year.
#pragma once

class CAttr;
class CSubObj;

/// FN_SS_MONTHLY_RUNOFF_VALUES: the months' retention, adjustment, curve-number and regression
/// runoff of the internal slope's first year, its yearly retention and the effect of the
/// climate's runoff adjustment on the year's runoff.
int FnSSMonthlyRunoffValues(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_DAILY_RUNOFF_DEPTH: the months' regression runoff spread over the days of a year, its
/// largest day and that day's index.
int FnSSDailyRunoffDepth(CAttr* trigger, CSubObj* singleStorm);
/// FN_SS_DAILY_CN_VALUES: the internal slope's first-year curve numbers by day of the year.
int FnSSDailyCNValues(CAttr* trigger, CSubObj* singleStorm);
