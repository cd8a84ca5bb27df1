// Day-by-segment series read once, with the no value left out of their sums and means.
#include "science/common/seg_day_series.h"

#include "framework/catalog/attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"

// Reads a day-by-segment attribute into one column per segment at construction, then derives
// annual means, weighted daily means and daily sums from those columns alone. Entries equal to the
// no value are skipped, so gaps don't count as zeros. The match is exact, so scaling must pass
// over the no value or it would become an ordinary number.
bool HasValue(double value) {
    return value != kNoValueFloat;
}

double ValuedSum::Value() const {
    return m_valued ? m_sum : kNoValueFloat;
}

std::vector<double> ScaledValues(std::vector<double> values, double scale) {
    for (double& v : values)
        if (HasValue(v)) v *= scale;
    return values;
}

// Scales the mean of the valued days to a year: values 1 and 3 beside a gap give 4 * kYearDays /
// 2.
double AnnualMean(const std::vector<double>& dayValues) {
    double sum = 0;
    int valued = 0;
    for (double v : dayValues) {
        if (!HasValue(v)) continue;
        sum += v;
        ++valued;
    }
    return valued > 0 ? sum * kYearDays / valued : kNoValueFloat;
}

SegDaySeries::SegDaySeries(CAttr* attr, int segments, int days, const char* unit) : m_days(days > 0 ? days : 0) {
    for (int s = 0; s < segments; ++s) m_columns.push_back(DayColumn(attr, s, m_days, unit));
}

std::vector<double> SegDaySeries::SegmentAnnualMeans() const {
    std::vector<double> means;
    for (const std::vector<double>& column : m_columns) means.push_back(AnnualMean(column));
    return means;
}

// Both ends of first .. last are included, and weights is indexed by segment number, not from
// first.
std::vector<double> SegDaySeries::WeightedDays(const std::vector<double>& weights, int first, int last) const {
    std::vector<double> values(m_days, kNoValueFloat);
    for (int d = 0; d < m_days; ++d) {
        double weight = 0, weighted = 0;
        bool valued = false;
        for (int s = first; s <= last; ++s) {
            const double v = m_columns[s][d];
            if (!HasValue(v)) continue;
            valued = true;
            // Only valued segments add weight: values 2 and 4 weighted 1 and 3 give 14 / 4 = 3.5,
            // but 2 if the second is missing.
            weight += weights[s];
            weighted += v * weights[s];
        }
        if (valued) values[d] = weight > kZeroBelow ? weighted / weight : 0;
    }
    return values;
}

std::vector<double> SegDaySeries::DaySums(const std::vector<int>& segments) const {
    std::vector<double> sums(m_days);
    for (int d = 0; d < m_days; ++d) {
        ValuedSum sum;
        for (int s : segments) sum.Add(m_columns[s][d]);
        // An empty list sums to 0, not to the no value.
        sums[d] = segments.empty() ? 0 : sum.Value();
    }
    return sums;
}
