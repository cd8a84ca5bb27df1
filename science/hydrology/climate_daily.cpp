// The basic daily series of a climate (precipitation and temperature by day and half-month,
// the annual precipitation) and the month and half-month label lists of the constants.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/disaggregate.h"

namespace {

/// A monthly input into its daily and half-monthly outputs.
void MonthsToDaysAndHalfMonths(CSubObj* climate, const char* monthly, const char* daily,
                               const char* halfMonthly, bool totals, bool nonNegative) {
    CAttr* source = GetParam(monthly, climate);
    CAttr* days = GetOutputParam(daily);
    CAttr* halfMonths = GetOutputParam(halfMonthly);
    DisaggregateAttrToDailyAttr(kMonthsInYear, kMonthsInYear, source, days, totals, nonNegative);
    DailyToHalfMonths(halfMonths, days, totals);
}

}  // namespace

int FnDailyPrecip(CAttr*, CSubObj* climate) {
    MonthsToDaysAndHalfMonths(climate, "PRECIP", "DAILY_PRECIP", "PERIOD_PRECIP", true, true);
    return 1;
}

int FnDailyTemp(CAttr*, CSubObj* climate) {
    MonthsToDaysAndHalfMonths(climate, "TEMP", "DAILY_TEMP", "PERIOD_TEMP", false, false);
    return 1;
}

int FnAnnualPpt(CAttr*, CSubObj* climate) {
    CAttr* precip = GetParam("PRECIP", climate);
    CAttr* annual = GetOutputParam("ANNUAL_PPT");
    if (!precip || !annual) return 0;
    // The running sum to the last month is the no value when a month has none.
    const double total = precip->GetFloat(precip->GetSize() - 1, 0, kVariantCumulative, "U_MM");
    return annual->SetFloat(total, 0, 0, kVariantInterval, "U_MM");
}

int FnMonths(CAttr*, CSubObj*) {
    static const char* const kNames[kMonthsInYear] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (CAttr* months = GetOutputParam("MONTHS"))
        for (int i = 0; i < kMonthsInYear; ++i) months->SetStr(kNames[i], i, 0, kVariantInterval, "");
    return 1;
}

int FnHalfMonth(CAttr*, CSubObj*) {
    if (CAttr* halfMonths = GetOutputParam("HALF_MONTH_STR"))
        for (int i = 0; i < kHalfMonthsInYear; ++i)
            halfMonths->SetStr(("HALF_MONTH_" + std::to_string(i)).c_str(), i, 0, kVariantInterval, "");
    return 0;
}
