// The disaggregation of period values into days: per period a piecewise-linear shape through
// the boundary levels shared with its neighbours, whose mean is the period's level (a straight
// break for a monotone run of levels, a peak or trough otherwise), rescaled to the period's
// total and, at the end, to the total or mean of the whole series.
#include "science/hydrology/disaggregate.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"

const int kMonthDays[kMonthsInYear] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int kHalfMonthDays[kHalfMonthsInYear] = {15, 16, 14, 14, 15, 16, 15, 15, 15, 16, 15, 15,
                                               15, 16, 15, 16, 15, 15, 15, 16, 15, 15, 15, 16};

namespace {

/// Levels closer than this are kept apart by a relative step of kApart.
constexpr double kLevelsEqual = 1e-8;
constexpr double kApart = 1.001;
/// The step that moves a level off a neighbour it equals, times 2g - f - t.
constexpr double kOffNeighbour = 1e-5;

/// The levels of the previous, this and the next period, kept apart.
void SeparateLevels(double f, double& g, double& t) {
    if (std::fabs(g - f) < kLevelsEqual) g = f * kApart;
    const double h = f * kApart;
    if (std::fabs(t - g) < kLevelsEqual) t = g * kApart;
    if (std::fabs(t - f) < kLevelsEqual) t = h;
}

/// Day values of one period sampled at the end of each day into out from first on: two
/// straight pieces from the start level w through the period's level g (a monotone run of
/// levels) or through a peak or trough to the end level u. The level the shape was built on
/// comes back.
double ShapePeriod(double f, double g, double t, int length, bool nonNegative, CFloatArray& out, int first) {
    const double w = (f + g) / 2;
    const double u = (g + t) / 2;
    double breakAt, top, afterBase, afterSlope;  // the second piece is afterBase + x afterSlope
    if ((f < g && g < t) || (f > g && g > t)) {
        breakAt = (g - (u + g) / 2) / ((w + g) / 2 - (u + g) / 2);
        top = g;
        const double a = 1 - breakAt > kZeroBelow ? (g - u) / (1 - breakAt) : 0;
        afterBase = u + a;
        afterSlope = -a;
    } else {
        if (g == f || g == t) g += (2 * g - f - t) * kOffNeighbour;
        const bool trough = g <= f && t >= g;
        const double c = trough ? w - g : g - w;
        const double d = trough ? u - g : g - u;
        breakAt = std::fabs(c + d) < kZeroBelow ? 0.5 : 1 - c / (c + d);
        if (std::fabs(breakAt) < kZeroBelow) breakAt = 0.5;
        top = breakAt * u + 2 * g - u - breakAt * w;
        afterSlope = 1 - breakAt > kZeroBelow ? (u - top) / (1 - breakAt) : 0;
        afterBase = top - breakAt * afterSlope;
    }
    for (int day = 1; day <= length; ++day) {
        const double x = static_cast<double>(day) / length;
        double value = x < breakAt ? w + x * (top - w) / breakAt : afterBase + x * afterSlope;
        if (nonNegative && value < 0) value = 0;
        out[first + day - 1] = value;
    }
    return g;
}

/// Sum of the first n elements that are not the no value, and how many they are.
double SumOfValues(const CFloatArray& values, int n, int& present) {
    double sum = 0;
    present = 0;
    for (int i = 0; i < n; ++i)
        if (values[i] != kNoValueFloat) sum += values[i], ++present;
    return sum;
}

/// Brings the whole series to the total or mean of its inputs, both without the periods and
/// days that have no value. A mean that may change sign (a temperature) is moved by the
/// difference of the means, since a factor would blow up a mean near zero; totals and
/// non-negative means are scaled.
void RescaleSeries(const CFloatArray& values, int periods, CFloatArray& out, bool totals, bool nonNegative) {
    int n = 0, count = 0;
    const double inputSum = SumOfValues(values, periods, n);
    const double outputSum = SumOfValues(out, out.GetSize(), count);
    if (n <= 0 || count <= 0) return;
    if (!totals && !nonNegative) {
        const double shift = inputSum / n - outputSum / count;
        for (int i = 0; i < out.GetSize(); ++i)
            if (out[i] != kNoValueFloat) out[i] += shift;
        return;
    }
    double factor = 1;
    if (totals && outputSum > kZeroBelow) factor = inputSum / outputSum;
    if (!totals && outputSum / count > kZeroBelow) factor = (inputSum / n) / (outputSum / count);
    for (int i = 0; i < out.GetSize(); ++i)
        if (out[i] != kNoValueFloat) out[i] *= factor;
}

/// Tells that a period of the source has no value, naming its object, the parameter and the
/// month (or half-month).
void ReportPeriodWithoutValue(CAttr* source, int periodsPerYear, int index) {
    static const char* const kMonths[kMonthsInYear] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int year = index % periodsPerYear;
    const std::string period = periodsPerYear == kMonthsInYear
                                   ? AppTitle(kMonths[year], TITLE_GET)
                                   : AppTitle(kMonths[year / 2], TITLE_GET) + (year % 2 == 0 ? " 1-15" : " 16-");
    std::string name = AppTitle(source->GetName(), TITLE_GET);
    if (name.empty()) name = source->GetName();
    CSubObj* owner = source->GetOwnerObj();
    const std::string what = name + ", " + period;
    AppMessageBox("MB_PERIOD_WITHOUT_VALUE", owner ? CSubObj::GetFilename(owner).c_str() : "", what.c_str(), 0, 0);
}

}  // namespace

CIntArray ClimatePeriodTable(int periodsPerYear, int years) {
    CIntArray table;
    const int* lengths = periodsPerYear == kMonthsInYear       ? kMonthDays
                         : periodsPerYear == kHalfMonthsInYear ? kHalfMonthDays
                                                               : nullptr;
    if (!lengths || years <= 0) return table;
    table.SetSize(periodsPerYear * years);
    for (int i = 0; i < table.GetSize(); ++i) table[i] = lengths[i % periodsPerYear];
    return table;
}

void ClimateDisaggregateToDays(int periodsPerYear, const CFloatArray& values, CFloatArray& out, bool totals,
                               bool nonNegative) {
    if (periodsPerYear != kMonthsInYear && periodsPerYear != kHalfMonthsInYear) {
        AppMessageBox("MB_PROB_IN_DISAGGREGATE", "", "", MSG_ONCE_PER_KEY, 0);
        return;
    }
    const CIntArray table = ClimatePeriodTable(periodsPerYear, values.GetSize() / periodsPerYear);
    DisaggregatePeriodsToDays(table, values, out, totals, nonNegative);
}

void DisaggregatePeriodsToDays(const CIntArray& lengths, const CFloatArray& values, CFloatArray& out,
                               bool totals, bool nonNegative) {
    const int n = lengths.GetSize();
    if (n <= 0) return;
    auto rate = [&](int i) { return totals && lengths[i] > 0 ? values[i] / lengths[i] : values[i]; };
    auto given = [&](int i) { return values[i] != kNoValueFloat; };
    int first = 0;
    for (int i = 0; i < n; ++i) {
        const int length = lengths[i];
        if (length <= 0) continue;
        if (!given(i)) {
            // A period without a value has days without one and shapes none of its neighbours.
            for (int d = first; d < first + length; ++d) out[d] = kNoValueFloat;
            first += length;
            continue;
        }
        const int previous = i == 0 ? n - 1 : i - 1, next = i == n - 1 ? 0 : i + 1;
        double g = rate(i);
        // A neighbour without a value takes the other neighbour's level (this period's own
        // when both have none), so that the period keeps its total or mean.
        double f = given(previous) ? rate(previous) : given(next) ? rate(next) : g;
        double t = given(next) ? rate(next) : f;
        SeparateLevels(f, g, t);
        g = ShapePeriod(f, g, t, length, nonNegative, out, first);
        if (totals) {
            double sum = 0;
            for (int d = first; d < first + length; ++d) sum += out[d];
            if (sum > kZeroBelow) {
                const double factor = std::max(0.0, g * length / sum);
                for (int d = first; d < first + length; ++d) out[d] *= factor;
            }
        }
        first += length;
    }
    RescaleSeries(values, n, out, totals, nonNegative);
}

void AttrDisaggregateToDays(int periodsPerYear, int n, CAttr* source, CFloatArray& out, bool totals,
                            bool nonNegative) {
    if (!source) return;
    CFloatArray values(std::max(0, n));
    for (int i = 0; i < values.GetSize(); ++i) {
        values[i] = source->GetFloat(i, 0, kVariantInterval, "");
        if (values[i] == kNoValueFloat) ReportPeriodWithoutValue(source, periodsPerYear, i);
    }
    ClimateDisaggregateToDays(periodsPerYear, values, out, totals, nonNegative);
}

int DisaggregateAttrToDailyAttr(int periodsPerYear, int n, CAttr* source, CAttr* daily, bool totals,
                                bool nonNegative) {
    if (!source || !daily) return 0;
    CFloatArray days;
    days.ReadAttr(daily, "");  // a series that cannot be made keeps its values
    AttrDisaggregateToDays(periodsPerYear, n, source, days, totals, nonNegative);
    return days.WriteAttr(days.GetSize(), daily, 0, kVariantInterval, "");
}

int DailyToHalfMonths(CAttr* halfMonths, CAttr* daily, bool totals) {
    if (!halfMonths || !daily) return 0;
    CFloatArray periods(kHalfMonthsInYear);
    int day = 0;
    for (int k = 0; k < kHalfMonthsInYear; ++k) {
        double sum = 0;
        bool given = true;
        for (int d = 0; d < kHalfMonthDays[k]; ++d, ++day) {
            const double value = daily->GetFloat(day, 0, kVariantInterval, "");
            given = given && value != kNoValueFloat;
            sum += value;
        }
        periods[k] = !given ? kNoValueFloat : totals ? sum : sum / kHalfMonthDays[k];
    }
    return periods.WriteAttr(kHalfMonthsInYear, halfMonths, 0, kVariantInterval, "");
}
