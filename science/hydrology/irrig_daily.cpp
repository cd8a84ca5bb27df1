// The daily irrigation series: each converter reads its schedule columns once, then lays the
// schedule over the days of the caller's array.
#include "science/hydrology/irrig_daily.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/util/model_date.h"
#include "science/hydrology/disaggregate.h"
#include "science/common/seg_day_helpers.h"

namespace {

// Turns irrigation schedules into one value per day. Each converter first sizes the output to n
// zeros, so an early return or a day outside the schedule leaves 0. Column and Days then copy the
// schedule attributes into arrays, and a null attribute becomes an empty one. The table and
// monthly converters map an output day back to a schedule day, while the other two walk the
// schedule and place its depths on output days.
constexpr double kNoEtLimitMm = 3.5;
constexpr int kNoValueDay = -100000000;

CFloatArray Column(CAttr* attr, const char* unit) {
    CFloatArray values(attr ? attr->GetCount() : 0);
    for (int i = 0; i < values.GetSize(); ++i) values[i] = attr->GetFloat(i, 0, kVariantInterval, unit);
    return values;
}

CIntArray Days(CAttr* attr) {
    CIntArray days(attr ? attr->GetCount() : 0);
    for (int i = 0; i < days.GetSize(); ++i) {
        const double day = attr->GetFloat(i, 0, kVariantInterval, nullptr);
        // The limit keeps the cast within the range of an int; a day that is not finite or too
        // large becomes kNoValueDay, for which Year returns 0.
        days[i] = std::isfinite(day) && std::fabs(day) < 2.0e9 ? static_cast<int>(std::trunc(day)) : kNoValueDay;
    }
    return days;
}

void Zeros(CFloatArray& out, int n) {
    out.SetSize(std::max(n, 0));
    FloatArrayFill(out, 0.0);
}

/// The table day of output day i: offset + baseDay + i wrapped into baseDay .. baseDay + period - 1.
int TableDay(int period, int offset, int baseDay, int i) {
    int c = offset + baseDay + i;
    if (period <= 0) return c;
    // With period 365, offset 364 and baseDay 1, output day 3 gives 368, which wraps to 1 + 367 %
    // 365 = 3.
    if (c >= baseDay + period) c = baseDay + (c - baseDay) % period;
    while (c < 0) c += period;
    return c;
}

int Year(int day) {
    if (day <= kNoValueDay) return 0;
    int month = 0, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
    return year;
}

int DayOfYear(int day) { return day - kDaysInYear * Year(day); }

}  // namespace

void IrrigDailyInterpolated(int period, int n, int offset, int baseDay, CAttr* dates, CAttr* values,
                            const char* unit, CFloatArray& out) {
    Zeros(out, n);
    const CIntArray days = Days(dates);
    const CFloatArray table = Column(values, unit);
    if (days.GetSize() == 0 || table.GetSize() == 0) return;
    for (int i = 0; i < n; ++i) out[i] = TableInterpolate(days, TableDay(period, offset, baseDay, i), table, true, false);
}

// A row's depth is shared evenly over the days up to the next row, so the last row only ends the
// one before. Depth 8 on day 10 with the next row on day 14 puts 2 on each of days 10 to 13.
void IrrigDailyStepTable(int period, int n, int offset, int baseDay, CAttr* dates, CAttr* depths,
                         const char* unit, CFloatArray& out) {
    Zeros(out, n);
    const CIntArray days = Days(dates);
    const CFloatArray table = Column(depths, unit);
    const int rows = std::min(days.GetSize(), table.GetSize());
    for (int i = 0; i < n; ++i) {
        const int c = TableDay(period, offset, baseDay, i);
        for (int k = 0; k + 1 < rows; ++k) {
            if (days[k] <= c && c < days[k + 1]) {
                out[i] = table[k] / (days[k + 1] - days[k]);
                break;
            }
        }
    }
}

void IrrigDailyFromMonthly(int n, int period, int yearOffset, int baseDay, int dayOffset, int firstOpDay,
                           int rows, CAttr* amounts, CFloatArray& out) {
    Zeros(out, n);
    const CFloatArray given = Column(amounts, "U_INCH");
    rows = std::min(rows, given.GetSize());
    if (rows < 1 || period <= 0) return;
    int month = 1, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(baseDay, &month, &dayOfMonth, &year, false);
    const int years = (rows + kMonthsInYear - 1) / kMonthsInYear;
    CFloatArray calendar(years * kMonthsInYear);
    FloatArrayFill(calendar, 0.0);
    // The amounts start in the month of baseDay and are turned to start in January. With 12 rows
    // from April, the first goes to index 3 and the tenth to index 0.
    for (int i = 0; i < rows; ++i) calendar[(month - 1 + i) % rows] = given[i];
    CFloatArray series(years * kDaysInYear);
    ClimateDisaggregateToDays(kMonthsInYear, calendar, series, true, true);
    for (int j = 0; j < n; ++j) {
        // The remainder of a negative number is negative in C++, so the period is added and the
        // remainder taken again: -3 with period 365 becomes 362.
        int g = ((kDaysInYear * yearOffset + dayOffset + j - firstOpDay) % period + period) % period;
        g = ((g + firstOpDay) % period + period) % period;
        if (g < series.GetSize()) out[j] = series[g];
    }
}

void IrrigDailyByApplDepth(int n, int startDay, CAttr* starts, CAttr* ends, CAttr* daysBetween, CAttr* depths,
                           CFloatArray& out) {
    Zeros(out, n);
    const CIntArray first = Days(starts), last = Days(ends), step = Days(daysBetween);
    const CFloatArray depth = Column(depths, "U_INCH");
    const int seasons = std::min({first.GetSize(), last.GetSize(), step.GetSize(), depth.GetSize()});
    const int startYear = Year(startDay);
    for (int r = 0; r < seasons; ++r) {
        // A step below 1 would keep the loop below from advancing.
        if (step[r] < 1) continue;
        const int seasonYear = Year(first[r]);
        for (int c = first[r]; c < last[r]; c += step[r]) {
            // Moves the season so that it begins in the year of startDay; a season running into
            // the next year continues there. The end day itself gets no application.
            const int index = DayOfYear(c) + kDaysInYear * (Year(c) - seasonYear + startYear) - startDay;
            if (index >= 0 && index < n) out[index] = depth[r];
        }
    }
}

// Gives each day at most half its evapotranspiration and carries the rest forward. With 4 mm a
// day, a depth of 5 mm is laid down as 2, 2 and 1. Rows that meet on a day add up, each with its
// own limit.
double IrrigDailySpreadByET(int n, int startDay, int firstDayOfYear, CAttr* dates, CAttr* depths, CAttr* dailyEt,
                            CFloatArray& out) {
    Zeros(out, n);
    const CIntArray days = Days(dates);
    const CFloatArray depth = Column(depths, "U_MM");
    const CFloatArray et = Column(dailyEt, "U_MM");
    const int rows = std::min(days.GetSize(), depth.GetSize());
    if (n < 1 || rows == 0) return 0;
    const int startYear = Year(startDay), firstYear = Year(days[0]);
    double notApplied = 0;
    for (int r = 0; r < rows; ++r) {
        double left = depth[r];
        int g = DayOfYear(days[r]) + kDaysInYear * (Year(days[r]) + startYear - firstYear) - startDay;
        int k = firstDayOfYear + g - 1;
        // The step count ends the loop when the limits are too small to use up the depth, for
        // example when all are 0; what is left goes into the return value.
        for (int step = 0; left > kZeroBelow && step < n + kDaysInYear; ++step, ++g, ++k) {
            k = (k % kDaysInYear + kDaysInYear) % kDaysInYear;
            // The output day wraps at n and the evapotranspiration day at the year's length, each
            // on its own, so water left at the end of the array continues at its start.
            g = (g % n + n) % n;
            const double limit = (k < et.GetSize() ? et[k] : kNoEtLimitMm) / 2;
            const double given = std::min(left, std::max(limit, 0.0));
            out[g] += given;
            left -= given;
        }
        if (left > kZeroBelow) notApplied += left;
    }
    return notApplied;
}
