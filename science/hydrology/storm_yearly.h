// The yearly values of a single-storm object under the storm sequence: its events a year, the
// scale depth of event runoff, the design storm and the spacing of the sequence's storms, and
// the check of a typed return period.
#pragma once

class CAttr;
class CSubObj;

/// FN_SS_YEARLY_NUM_EVENTS, FN_SS_YEARLY_SIGMA_VALS, FN_SS_YEARLY_DESIGN_STORM_DEPTH and
/// FN_SS_YEARLY_STORM_VALUES: each synchronises the internal slope first and stores the no value
/// under any model but the storm sequence.
int FnSSYearlyNumEvents(CAttr* trigger, CSubObj* singleStorm);
int FnSSYearlySigmaVals(CAttr* trigger, CSubObj* singleStorm);
int FnSSYearlyDesignStormDepth(CAttr* trigger, CSubObj* singleStorm);
int FnSSYearlyStormValues(CAttr* trigger, CSubObj* singleStorm);

/// FN_VALIDATE_SINGLE_STORM_YEARLY_RETURN_PERIOD: an entered return period whose design storm
/// would space more than 364 storms a year is refused and the period of 365/364 of the largest
/// daily runoff stored instead, with a message; one whose reset period would be endless is
/// refused and nothing stored.
int ValidateSingleStormYearlyReturnPeriod(CAttr* attr, const char* text, int index, int flags);
