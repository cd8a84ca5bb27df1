// The monthly runoff of the storm-sequence model: daily series averaged by month and year, the
// curve-number runoff of the months and its regression.
#include "science/hydrology/storm_runoff.h"

#include <algorithm>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"

namespace {

// Turns a daily curve-number series into monthly runoff in three steps. DailySeriesMonthlyMeans
// averages the days by month and year, SSMonthlyCurveNumberRunoff turns each mean into retention
// and runoff, and SSMonthlyRunoffIndexRegression corrects that runoff with climate terms and a
// soil class. Results are laid out as 12 slots a year, and the 12-value climate series are reused
// for each year through the slot number modulo 12. The functions share no state, and each takes
// the result of the one before.
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct RegressionCoefficients {
    double c1, c2;
};

// c1 scales the curve-number runoff and c2 the product of retention and the climate's p10 term.
// For 10 mm of runoff the c1 term adds 1.46 mm in the lowest class and 3.11 mm in the highest, but
// takes off 10 mm for an unknown class.
RegressionCoefficients RegressionCoefficientsOf(const std::string& hydClass) {
    if (hydClass == "HYDROLOGIC_CLASS_LOW_RO") return {0.14604, -0.00006};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_LOW_RO") return {0.20899, -0.00005};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_HIGH_RO") return {0.27213, 0};
    if (hydClass == "HYDROLOGIC_CLASS_HIGH_RO") return {0.31136, -0.00004};
    return {-1, -1};
}

// A month past the end of the series reads as 0, not as the no value, so HasValue accepts it.
double MonthOf(const std::vector<double>& values, int month) {
    return month < static_cast<int>(values.size()) ? values[static_cast<size_t>(month)] : 0;
}

// The finite test is needed because a NaN differs from every number and would pass the first
// comparison.
bool HasValue(double value) { return value != kNoValueFloat && std::isfinite(value); }

}  // namespace

MonthlyMeans DailySeriesMonthlyMeans(const std::vector<int>& dates, const std::function<double(int, int)>& value,
                                     int columns, std::vector<int> rows) {
    MonthlyMeans means;
    const int n = static_cast<int>(dates.size());
    // Whole years only: 800 days give 2 years. The zero test on the next line must stand before
    // dates[0], which does not exist in an empty list.
    const int years = n / kYearDays;
    if (years == 0 || columns <= 0 || dates[0] == kNoValueInt) return means;
    means.monthly.assign(static_cast<size_t>(12 * years), 0);
    means.yearly.assign(static_cast<size_t>(years), 0);
    if (rows.empty()) rows.push_back(0);
    // Fits the row list to the years by repeating its last entry or cutting it: {0, 1} over 4
    // years becomes {0, 1, 1, 1}.
    rows.resize(static_cast<size_t>(years), rows.back());
    int month = 0, day = 0, startYear = 0;
    DayToMonthDayYear(dates[0], &month, &day, &startYear, false);
    const bool fromJanuary = month == 1 && day == 1;
    std::vector<int> slotMonth(means.monthly.size(), 0);
    for (int i = 0; i < n; ++i) {
        if (dates[static_cast<size_t>(i)] == kNoValueInt) continue;
        int year = 0;
        DayToMonthDayYear(dates[static_cast<size_t>(i)], &month, &day, &year, false);
        int yi = year - startYear;
        // With 365 days from 1 July, January to June carry the next year number and would fall
        // outside the single year; folding them back fills slots 0 to 5, and July to December fill
        // 6 to 11.
        if (!fromJanuary && yi == years) yi = 0;
        // A day past the whole years (a series from 1 January that is not whole years) has no
        // year of its own.
        if (yi < 0 || yi >= years || month < 1 || month > 12) continue;
        // The column wraps, so a value series of 365 columns serves every year: day 400 reads
        // column 35.
        const double x = value(i % columns, rows[static_cast<size_t>(yi)]);
        if (!HasValue(x)) continue;
        const size_t slot = static_cast<size_t>(yi * 12 + month - 1);
        means.monthly[slot] += x;
        means.yearly[static_cast<size_t>(yi)] += x;
        if (day == 1) slotMonth[slot] = month;
    }
    for (size_t slot = 0; slot < means.monthly.size(); ++slot) {
        // A slot whose first day never came divides by the days of its own calendar month.
        const int month = slotMonth[slot] > 0 ? slotMonth[slot] : static_cast<int>(slot % 12) + 1;
        // Divides by the full length of the month, however many days were added to the slot.
        means.monthly[slot] /= kMonthDays[month - 1];
    }
    for (double& year : means.yearly) year /= kYearDays;
    return means;
}

std::vector<int> DateValues(CAttr* dates) {
    std::vector<int> days;
    for (int i = 0, n = dates ? dates->GetSize() : 0; i < n; ++i) days.push_back(dates->GetIntAt(i, 0));
    return days;
}

double SumOfValues(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        if (v != kNoValueFloat) sum += v;
    return sum;
}

MonthlyMeans DailySeriesMonthlyMeans(CAttr* dates, CAttr* values, const std::vector<int>& rows) {
    const std::vector<int> days = DateValues(dates);
    // A missing value attribute gives 0 columns, which makes the call below return before it uses
    // the lambda and its null pointer.
    const int columns = values ? values->Dims().GetSize(0) : 0;
    return DailySeriesMonthlyMeans(
        days, [values](int column, int row) { return values->GetFloat(column, row, kVariantInterval, "U_NONE"); },
        columns, rows);
}

// This is 25400 / CN - 254: a curve number of 80 gives 63.5 mm and 100 gives 0. The guard avoids a
// division by zero.
double CurveNumberRetention(double cn) { return cn > kZeroBelow ? (25400 - 254 * cn) / cn : 0; }

MonthlyRunoff SSMonthlyCurveNumberRunoff(const MonthlyMeans& curveNumbers, const std::vector<double>& precipMm,
                                         const std::vector<double>* adjustment, double lambda) {
    MonthlyRunoff out;
    const size_t months = curveNumbers.monthly.size();
    out.retention.resize(months);
    out.adjustment.resize(months);
    out.runoff.resize(months);
    for (size_t i = 0; i < months; ++i) {
        const int m = static_cast<int>(i % 12);
        const double s = CurveNumberRetention(curveNumbers.monthly[i]);
        const double a = adjustment ? MonthOf(*adjustment, m) : 1;
        out.retention[i] = s;
        out.adjustment[i] = adjustment && HasValue(a) ? a : 1;
        const double sa = out.adjustment[i] * s;
        const double p = MonthOf(precipMm, m);
        const double o = p + (1 - lambda) * sa;
        // With P 100 mm, S 63.5 mm, lambda 0.2 and no adjustment, this is 87.3 squared over 150.8,
        // about 50.5 mm. The guard covers a zero denominator, as with no rain on a curve number of
        // 100.
        out.runoff[i] = !HasValue(p) ? kNoValueFloat : o > kZeroBelow ? (p - lambda * sa) * (p - lambda * sa) / o : 0;
    }
    // Taken from the yearly mean curve number; averaging the monthly retentions would give another
    // result, as the relation is not linear.
    for (double cn : curveNumbers.yearly) out.yearlyRetention.push_back(CurveNumberRetention(cn));
    return out;
}

std::vector<double> SSMonthlyRunoffIndexRegression(const MonthlyRunoff& runoff, const RunoffRegressionClimate& climate,
                                                   const std::string& hydClass) {
    const RegressionCoefficients c = RegressionCoefficientsOf(hydClass);
    const StormClimateTerms& t = climate.terms;
    std::vector<double> result(runoff.runoff.size());
    for (size_t i = 0; i < result.size(); ++i) {
        const int m = static_cast<int>(i % 12);
        const double x = runoff.runoff[i], z = runoff.retention[i], y = runoff.adjustment[i];
        const double temp = MonthOf(climate.temp, m), p = MonthOf(climate.precip, m);
        const double e = MonthOf(climate.density, m), rm = MonthOf(climate.rMonthly, m);
        // Tested before the regression, since the no value would otherwise enter the sum and the
        // limits as if it were a depth.
        if (!HasValue(x) || !HasValue(p)) {
            result[i] = kNoValueFloat;
            continue;
        }
        const double index = 0.00136 * x * x + c.c1 * x - 0.14526 * x * y - 0.11496 * temp - 0.0591 * p -
                             0.01401 * p * e + 0.06636 * temp * e + 0.00106 * p * p - 2e-5 * p * t.r -
                             0.00483 * rm * y + c.c2 * z * t.p10 + 0.13536 * t.tr - 2.04475 * t.er - 0.02232 * t.pr +
                             0.00413 * t.r + 0.02445 * t.p10;
        // An index of -3 becomes 0, and one of 120 mm in a month with 100 mm of rain becomes 100.
        result[i] = std::min(p, std::max(0.0, index));
    }
    return result;
}
