// Day-by-segment series read once for the sums and means of a slope's results. The no value
// is left out everywhere: a day or segment holding it adds nothing to a sum and nothing to the
// weight beside it, a sum or mean with nothing left is the no value, and an annual average is
// 365 times the mean over the days that have a value.
#pragma once
#include <vector>

class CAttr;

/// Whether a value is one (not the no value).
bool HasValue(double value);

/// A running sum that leaves the no value out and knows whether anything was added.
class ValuedSum {
public:
    void Add(double value) {
        if (!HasValue(value)) return;
        m_sum += value;
        m_valued = true;
    }
    bool Valued() const { return m_valued; }
    /// The sum, or the no value when nothing was added.
    double Value() const;

private:
    double m_sum = 0;
    bool m_valued = false;
};

/// The values times scale, the no value kept as it is.
std::vector<double> ScaledValues(std::vector<double> values, double scale);

/// 365 times the mean of the day values that have a value; the no value when none has.
double AnnualMean(const std::vector<double>& dayValues);

/// The values of a day-by-segment parameter over days days, a column per segment, in unit
/// (null: the catalog unit); days and segments the parameter lacks read as 0.
class SegDaySeries {
public:
    SegDaySeries(CAttr* attr, int segments, int days, const char* unit);
    int Days() const { return m_days; }
    const std::vector<double>& Column(int segment) const { return m_columns[segment]; }
    double At(int segment, int day) const { return m_columns[segment][day]; }
    /// Each segment's average annual value over the days (AnnualMean).
    std::vector<double> SegmentAnnualMeans() const;
    /// Each day's mean over segments [first, last] weighted by weights (a value per segment):
    /// the segments without a value on the day are left out of the sum and of the weight; the
    /// no value when none has one, 0 when the weight left is not positive.
    std::vector<double> WeightedDays(const std::vector<double>& weights, int first, int last) const;
    /// Each day's sum over the segments listed: the no value when none of them has a value on
    /// the day, 0 for an empty list.
    std::vector<double> DaySums(const std::vector<int>& segments) const;

private:
    int m_days = 0;
    std::vector<std::vector<double>> m_columns;
};
