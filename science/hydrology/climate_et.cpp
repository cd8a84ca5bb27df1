// The climate's further daily series: Blaney-Criddle reference evapotranspiration, pan
// evaporation, the relative noon insolation, CQESTR degree days, the monthly and daily runoff
// adjustment and the precipitation adjusted for snow.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/runoff_adjust.h"
#include "science/hydrology/solar.h"

namespace {

/// The catalog's latitude when none was given, and the southernmost real one (degrees).
constexpr double kNoLatitude = -91;
// The no-latitude value -91 lies below this bound, so the evapotranspiration function's single
// test against it also catches a climate without a latitude.
constexpr double kSouthPole = -90;
/// Months at or above this temperature (degrees C) keep all their precipitation as rain.
constexpr double kSnowFreeTemperature = 8;

/// The part of a month's precipitation that acts as rain, from its temperature and the
/// previous month's (degrees C).
double SnowAdjustedMonth(double precip, double temperature, double previous) {
    if (temperature >= kSnowFreeTemperature) return precip;
    // Below 8 degrees both bracketed terms in temperature are negative. A month colder than the
    // one before raises the share, while a warmer one makes it negative, which adds water to the
    // month instead of taking it away.
    const double snowShare =
        (temperature - previous) * (0.005236 * temperature - 0.042972) + (0.006626 * temperature - 0.064502);
    // With 50 mm, 0 degrees now and 2 degrees the month before, the share is 0.0214 and 49.2 mm
    // remain. With -5 degrees before, the share is -0.279 and the month gets 64.2 mm.
    return std::max(0.0, precip - (snowShare * precip - 0.27));
}

/// Each value below zero becomes zero; a day without a value keeps the no value.
void KeepAboveZero(CFloatArray& days) {
    for (int d = 0; d < days.GetSize(); ++d)
        if (days[d] != kNoValueFloat) days[d] = std::max(0.0, days[d]);
}

}  // namespace

int FnBlaneyCriddle(CAttr*, CSubObj* climate) {
    const double latitude = GetParamFloat("LATITUDE", climate, 0, 0, kVariantInterval, "U_DEGREES");
    CAttr* monthly = GetOutputParam("MONTHLY_BLANEY_CRIDDLE_ET");
    CAttr* daily = GetOutputParam("DAILY_BLANEY_CRIDDLE_ET");
    // The single | makes both stores run whatever the first returns. The series become 0 here,
    // whereas the insolation series gets the no value for a missing latitude.
    if (latitude < kSouthPole) return CAttr::SetAllFloat(monthly, 0, "") | CAttr::SetAllFloat(daily, 0, "");
    CFloatArray percent;
    BlaneyCriddleDaytimePercent(percent, latitude);
    CAttr* temperatures = GetParam("TEMP", climate);
    CFloatArray et(kMonthsInYear);
    for (int m = 0; m < kMonthsInYear; ++m) {
        const double t = temperatures ? temperatures->GetFloat(m, 0, kVariantInterval, "U_DEGREE_C") : 0;
        // The month's day count turns a daily depth into a monthly total: 20 degrees and a percent
        // of 0.3 in a 31-day month give 17.2 * 0.3 * 31 = 160 mm.
        et[m] = t == kNoValueFloat ? kNoValueFloat
                                   : std::max(0.0, 0.46 * t + 8) * percent[m] * kMonthDays[m];  // none below -17.4 C
    }
    if (monthly) et.WriteAttr(kMonthsInYear, monthly, 0, kVariantInterval, "U_MM");
    // The days are spread from the stored monthly output, not from the local array, so the monthly
    // write has to come first.
    DisaggregateAttrToDailyAttr(kMonthsInYear, kMonthsInYear, monthly, daily, true, true);
    return 1;
}

int FnDailyPanEvap(CAttr*, CSubObj* climate) {
    CAttr* monthly = GetParam("PAN_EVAP_MONTHLY", climate);
    DisaggregateAttrToDailyAttr(kMonthsInYear, kMonthsInYear, monthly, GetOutputParam("DAILY_PAN_EVAP"), true,
                                true);
    return 1;
}

int FnDailyClimateInsolationPortion(CAttr*, CSubObj* climate) {
    const double latitude = GetParamFloat("LATITUDE", climate, 0, 0, kVariantInterval, "U_DEGREES");
    CAttr* portion = GetOutputParam("DAILY_CLIMATE_INSOLATION_PORTION");
    if (!portion) return 0;
    // Written as a negated comparison so that a NaN latitude also ends in the no value.
    if (!(latitude > kNoLatitude)) return CAttr::SetAllFloat(portion, kNoValueFloat, "");
    CFloatArray values;
    const double largest = DailyInsolationByLatitude(values, latitude);
    // Scales the days relative to the returned maximum; one that counts as zero gives 0 on each
    // day instead of a division by zero.
    for (int day = 0; day < values.GetSize(); ++day)
        values[day] = largest > kZeroBelow ? values[day] / largest : 0;
    return values.WriteAttr(values.GetSize(), portion, 0, kVariantInterval, "U_FRACTION");
}

int FnCQESTRDegreeDays(CAttr*, CSubObj* climate) {
    CAttr* temperatures = GetParam("DAILY_TEMP", climate);
    CAttr* degreeDays = GetOutputParam("DAILY_CQESTR_DEGREE_DAYS");
    if (!temperatures || !degreeDays) return 0;
    CFloatArray days;
    days.ReadAttr(temperatures, "U_DEGREE_C");
    // A day at -3 degrees contributes 0 and a day at 12 degrees contributes 12.
    KeepAboveZero(days);
    return days.WriteAttr(days.GetSize(), degreeDays, 0, kVariantInterval, "U_CQESTR_DEGREE_DAYS");
}

int FnMonthlyClimateRunoffAdjust(CAttr*, CSubObj* climate) {
    const bool snowAdjusted =
        GetParamStr("DAILY_RAINFALL_TO_USE", climate, 0) == "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN";
    // The snow-adjusted months are a second output of the function that computes the daily
    // snow-adjusted series.
    CAttr* source = GetParam(snowAdjusted ? "MONTHLY_SNOW_ADJUSTED_PRECIP" : "PRECIP", climate);
    CFloatArray depths;
    if (source) depths.ReadAttr(source, "U_MM");
    const CFloatArray added(depths.GetSize());
    CFloatArray adjustment;
    RunoffAdjustmentByMonth(climate, depths, added, adjustment);
    if (CAttr* monthly = GetOutputParam("MONTHLY_CLIMATE_RUNOFF_ADJUST"))
        adjustment.WriteAttr(adjustment.GetSize(), monthly, 0, kVariantInterval, "");
    return 1;
}

int FnDailyClimateRunoffAdjust(CAttr*, CSubObj* climate) {
    CAttr* monthly = GetParam("MONTHLY_CLIMATE_RUNOFF_ADJUST", climate);
    CAttr* daily = GetOutputParam("DAILY_CLIMATE_RUNOFF_ADJUST");
    if (!daily) return 1;
    CFloatArray days;
    // Reading the output first gives the array its length before the disaggregation fills it.
    days.ReadAttr(daily, "");
    // The adjustment is a level, like temperature, so the days are not shares of a monthly total.
    AttrDisaggregateToDays(kMonthsInYear, kMonthsInYear, monthly, days, false, true);
    KeepAboveZero(days);
    days.WriteAttr(days.GetSize(), daily, 0, kVariantInterval, "");
    return 1;
}

int FnDailySnowAdjustedPrecip(CAttr*, CSubObj* climate) {
    const double annual = GetParamFloat("ANNUAL_PPT", climate, 0, 0, kVariantInterval, "U_MM");
    CAttr* precip = GetParam("PRECIP", climate);
    CAttr* temperatures = GetParam("TEMP", climate);
    const int n = precip ? precip->GetSize() : 0;
    CFloatArray months(n);
    if (temperatures && n > 0) {
        // The year is treated as a cycle: the first month is compared with the last one.
        double previous = temperatures->GetFloat(n - 1, 0, kVariantInterval, "U_DEGREE_C");
        for (int j = 0; j < n; ++j) {
            const double t = temperatures->GetFloat(j, 0, kVariantInterval, "U_DEGREE_C");
            months[j] = SnowAdjustedMonth(precip->GetFloat(j, 0, kVariantInterval, "U_MM"), t, previous);
            // Moved on only after the month is computed, since the formula needs the change from
            // the month before.
            previous = t;
        }
    }
    // Brought to the annual total, unless there is none or nothing to scale.
    const double sum = FloatArraySum(months);
    if (sum > kZeroBelow && annual != kNoValueFloat) {
        // Scaling moves precipitation between months but keeps the year's amount: with a sum of
        // 480 and an annual 600 mm, a month of 40 becomes 50.
        for (int j = 0; j < n; ++j)
            if (months[j] != kNoValueFloat) months[j] *= annual / sum;
    } else {
        // The unscaled months are still stored below.
        AppMessageBox("MB_SNOW_ADJUSTED_PRECIP_UNSCALED", "", "", MSG_ONCE_PER_KEY, 0);
    }
    if (CAttr* monthly = GetOutputParam("MONTHLY_SNOW_ADJUSTED_PRECIP"))
        months.WriteAttr(n, monthly, 0, kVariantInterval, "U_MM");
    if (CAttr* daily = GetOutputParam("DAILY_SNOW_ADJUSTED_PRECIP")) {
        CFloatArray days;
        days.ReadAttr(daily, "U_MM");
        // Works from the months in memory, so the daily series does not depend on the monthly
        // output being there.
        ClimateDisaggregateToDays(kMonthsInYear, months, days, true, true);
        days.WriteAttr(days.GetSize(), daily, 0, kVariantInterval, "U_MM");
    }
    return 1;
}
