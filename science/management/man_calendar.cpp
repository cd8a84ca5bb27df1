// The monthly and yearly calendar of a slope's simulation and the monthly sums of its results.
#include "science/management/man_calendar.h"

#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/util/model_date.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/management/sized_labels.h"

namespace {

constexpr const char* kDateUnit = "U_MMDDYY";

/// The simulation's days as model dates; none when the first day has no value (nothing to
/// lay a calendar on).
std::vector<int> SimDays(CSubObj* slope) {
    CAttr* axis = GetParam("DAY_IN_SIM", slope);
    const int n = DimRows(axis);
    std::vector<int> days(n);
    for (int i = 0; i < n; ++i) days[i] = axis->GetIntAt(i, 0);
    // Only the first day is tested. Clearing the list makes both calendar functions size their
    // outputs to zero rows instead of labelling them from a missing date.
    if (!days.empty() && days[0] == kNoValueInt) days.clear();
    return days;
}

// A day without a value gives an empty text, so a date range may lack one side but never shows the
// no value as a date.
std::string DateText(int day) { return day == kNoValueInt ? std::string() : DateIntToStr(day, kDateUnit); }

int MonthOf(int day) {
    int month = 1, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
    return month;
}

int DayOfMonth(int day) {
    int month = 1, dayOfMonth = 0, year = 0;
    DayToMonthDayYear(day, &month, &dayOfMonth, &year, false);
    return dayOfMonth;
}

/// Sizes the text dimension to the rows, then stores its texts and the first days.
int StoreCalendar(CAttr* labels, const char* startsName, const std::vector<std::string>& texts,
                  const std::vector<double>& starts) {
    // The labels get their new row count before the starts column is fetched, so this order should
    // be kept. Both callers have already checked that labels is not null.
    int result = SizeRoot(labels, static_cast<int>(texts.size()));
    CAttr* startOut = SizedOutput(startsName);
    if (!labels || !startOut) return -1;
    // With no rows the sizing is the whole result, and there is nothing to write.
    if (texts.empty()) return result;
    for (int i = 0; i < static_cast<int>(texts.size()) && i < labels->GetCount(); ++i)
        result |= labels->SetStr(texts[i].c_str(), i, 0, kVariantInterval, nullptr);
    return result | WriteValues(startOut, starts, nullptr);
}

}  // namespace

int FnMonthlyDates(CAttr*, CSubObj* slope) {
    CAttr* labels = FnOutput("MONTHLY_DATES", slope);
    if (!slope || !labels) return -1;
    GetParam("SEGMENT", slope);
    const std::vector<int> days = SimDays(slope);
    const int n = static_cast<int>(days.size());
    // Only whole years count: 730 days give 730.5 / 365, cut to 2, so 24 months, while 364 days
    // give 364.5 / 365, cut to 0. The added 0.5 guards the division against rounding and does not
    // lift a short year.
    int months = n > 0 ? static_cast<int>((n + 0.5) / kYearDays) * 12 : 0;
    // A start inside a month splits that month over both ends. A year from April 15 needs 13 rows,
    // the first for April 15 to 30 and the last for April 1 to 14.
    if (n > 0 && DayOfMonth(days[0]) != 1) ++months;
    std::vector<std::string> texts(months);
    std::vector<double> starts(months, kNoValueFloat);
    if (months > 0) {
        const int first = days[0];
        std::string startText = DateText(first);
        starts[0] = 0;
        int k = 0, current = MonthOf(first);
        for (int i = 0; i < n; ++i) {
            // The month is worked out from first + i while the texts use days[i], so the two agree
            // only when the simulation days follow one another without gaps.
            const int month = MonthOf(first + i);
            if (month == current) continue;
            // Day 0 always matches the current month, so i is at least 1 here and days[i - 1]
            // exists.
            if (k < months) texts[k] = startText + " -- " + DateText(days[i - 1]);
            ++k;
            if (k < months) {
                // Starts are zero-based day indexes. For a simulation from January 1 the first two
                // are 0 and 31, and FnMonthlyValues uses the second as the exclusive end of the
                // first month.
                starts[k] = i;
                startText = DateText(days[i]);
                current = month;
            }
        }
        // The last month has no following change of month to close it, so its range is closed with
        // the final simulation day.
        if (k < months) texts[k] = startText + " -- " + DateText(days[n - 1]);
    }
    return StoreCalendar(labels, "SIM_DAY_COUNT_MONTH_STARTS", texts, starts);
}

int FnYearlyDates(CAttr*, CSubObj* slope) {
    CAttr* labels = FnOutput("YEARLY_DATES", slope);
    if (!slope || !labels) return -1;
    GetParam("SEGMENT", slope);
    const std::vector<int> days = SimDays(slope);
    const int n = static_cast<int>(days.size());
    // Days beyond the last full year get no row: 800 days give 2 years.
    const int years = static_cast<int>((n + 0.5) / kYearDays);
    std::vector<std::string> texts(years);
    std::vector<double> starts(years, kNoValueFloat);
    if (years > 0) {
        std::string text = DateText(days[0]) + " -- ";
        starts[0] = 0;
        for (int j = 0, k = 0, c = 0; j < n && k < years; ++j) {
            // c counts the days of the year being filled. With 365 days to a year, the first year
            // closes at j = 364 and the next starts at index 365.
            if (++c < kYearDays) continue;
            texts[k] = text + DateText(days[j]);
            // A new range is opened only when there is both a row to hold it and a day to start
            // it.
            if (++k < years && j + 1 < n) {
                text = DateText(days[j + 1]) + " -- ";
                starts[k] = j + 1;
            }
            c = 0;
        }
    }
    return StoreCalendar(labels, "SIM_DAY_COUNT_YEAR_STARTS", texts, starts);
}

int FnMonthlyValues(CAttr*, CSubObj* slope) {
    CAttr* loss = SizedOutput("SLOPE_MONTHLY_DEGRAD");
    CAttr* delivery = SizedOutput("SLOPE_MONTHLY_SED_DEL");
    CAttr* runoff = SizedOutput("SLOPE_MONTHLY_REL_RUNOFF");
    if (!slope || !loss || !delivery || !runoff) return -1;
    CAttr* monthStarts = GetParam("SIM_DAY_COUNT_MONTH_STARTS", slope);
    const int months = monthStarts ? monthStarts->GetCount() : 0;
    const int n = GetParam("DAY_IN_SIM", slope) ? GetParamSize("DAY_IN_SIM", slope) : 0;
    const ColumnView dayLoss = DayColumnView(GetParam("SLOPE_SIM_DAY_DEGRAD", slope), 0, n, "U_TON_P_AC");
    const ColumnView dayDelivery = DayColumnView(GetParam("SLOPE_SIM_DAY_DEL_RATE", slope), 0, n, "U_TON_P_AC");
    const ColumnView dayRunoff = DayColumnView(GetParam("SLOPE_SIM_DAY_VARIED_RUNOFF", slope), 0, n, "U_INCH");
    const int outRows = loss->GetCount();
    // Rows start as no value, so a month that the loop does not reach stays without a value
    // instead of showing a sum of 0.
    std::vector<double> lossSums(outRows, kNoValueFloat), deliverySums(outRows, kNoValueFloat),
        runoffSums(outRows, kNoValueFloat);
    // end is the exclusive last day of the month being summed. With a single month, or when the
    // next start cannot be read, it falls back to all n days.
    int end = months >= 2 ? WholeOr(monthStarts, 1, nullptr, n) : n;
    double sumLoss = 0, sumDelivery = 0, sumRunoff = 0;
    for (int d = 0, i = 0; d < n && i < months; ++d) {
        sumLoss += dayLoss[d];
        sumDelivery += dayDelivery[d];
        sumRunoff += dayRunoff[d];
        // With starts 0, 31 and 59, the first month closes at d = 30 and the second at d = 58.
        if (d < end - 1) continue;
        if (i < outRows) {
            lossSums[i] = sumLoss;
            deliverySums[i] = sumDelivery;
            runoffSums[i] = sumRunoff;
        }
        ++i;
        sumLoss = sumDelivery = sumRunoff = 0;
        // The last month runs to the end of the simulation, so all days left over are added to it.
        end = i < months - 1 ? WholeOr(monthStarts, i + 1, nullptr, n) : n;
    }
    // The single | evaluates all three writes; a || would stop after the first nonzero result and
    // leave the other columns unwritten.
    return WriteValues(loss, lossSums, "U_TON_P_AC") | WriteValues(delivery, deliverySums, "U_TON_P_AC") |
           WriteValues(runoff, runoffSums, "U_INCH");
}

ORVIX_REGISTER_FN(FnMonthlyDates);
ORVIX_REGISTER_FN(FnYearlyDates);
ORVIX_REGISTER_FN(FnMonthlyValues);
