// The daily irrigation series: converters that lay an irrigation schedule (rates, application
// depths, monthly amounts, seasons, dated depths) over a run of days. Each writes into a
// caller's array of n values, which it sizes to n and fills with zeros first.
#pragma once
#include "framework/catalog/float_array.h"

class CAttr;

/// Day i (0..n-1) is the table day c = offset + baseDay + i wrapped into baseDay..baseDay +
/// period - 1; it gets the value column (read in unit) interpolated linearly over the date
/// column at c, 0 after the last date.
void IrrigDailyInterpolated(int period, int n, int offset, int baseDay, CAttr* dates, CAttr* values,
                            const char* unit, CFloatArray& out);
/// Day c as in IrrigDailyInterpolated gets the depth of the period that holds it (read in unit)
/// divided by the period's length in days; 0 outside every period.
void IrrigDailyStepTable(int period, int n, int offset, int baseDay, CAttr* dates, CAttr* depths,
                         const char* unit, CFloatArray& out);
/// Monthly amounts (inches, rows of them) from the month of baseDay on, spread over the days of
/// their months and laid over the n days (period days, with wrap): day j takes series day
/// (365 yearOffset + dayOffset + j - firstOpDay) mod period, moved by firstOpDay; inches.
void IrrigDailyFromMonthly(int n, int period, int yearOffset, int baseDay, int dayOffset, int firstOpDay,
                           int rows, CAttr* amounts, CFloatArray& out);
/// Each season's applications (inches) from its start date every days-between days while before
/// its end, on the days counted from startDay; a season with under 1 day between applications
/// applies nothing.
void IrrigDailyByApplDepth(int n, int startDay, CAttr* starts, CAttr* ends, CAttr* daysBetween, CAttr* depths,
                           CFloatArray& out);
/// Each dated depth (millimetres) spread over the following days, at most half the day's
/// evapotranspiration of climate day firstDayOfYear + index - 1 (wrapped into the year; the
/// daily series in mm, or 3.5 mm a day without one; a negative limit counts 0) per day, the
/// days wrapped at n; millimetres. Each depth is spread over n + 365 days at most: what is
/// still left then is not applied, and the sum of it (mm) is returned for the caller to report.
double IrrigDailySpreadByET(int n, int startDay, int firstDayOfYear, CAttr* dates, CAttr* depths, CAttr* dailyEt,
                            CFloatArray& out);
