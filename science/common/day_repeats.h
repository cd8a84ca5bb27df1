// The days of a segment whose daily inputs repeat, bit for bit, those of the day one period
// earlier (a rotation's days carried over the simulation): a result that depends on those inputs
// alone is copied from the earlier day rather than calculated again.
// Also what a day's arithmetic formed, kept for the other segments on that day.
#pragma once
#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

/// Whether a and b hold the same bits (so -0 and 0 differ, and a NaN repeats itself).
inline bool SameBits(double a, double b) {
    return std::bit_cast<unsigned long long>(a) == std::bit_cast<unsigned long long>(b);
}

class RepeatedDays {
public:
    /// The inputs of each of days days, one column of days values each; a null column makes
    /// no day repeat. The period is the first day whose inputs and those of the days after it
    /// (up to 16) repeat the first days'.
    RepeatedDays(int days, const std::vector<const double*>& columns);
    /// The days whose inputs repeat those of the day the given period earlier (none for a
    /// period that is not from 1 to days - 1).
    RepeatedDays(int days, const std::vector<const double*>& columns, int period);
    /// The earlier day whose inputs day d repeats; -1 when it repeats none.
    int Earlier(int d) const { return m_period > 0 && d >= m_period && m_repeats[d] ? d - m_period : -1; }
    /// The period; 0 when no day repeats.
    int Period() const { return m_period; }
    /// In a column of the days' values, every repeated day set to the value of its earlier day:
    /// copied in runs of at most a period, each from days before it, so that every day the
    /// repeats do not mark must be set first.
    void CopyRuns(double* column) const;

private:
    /// Marks the days from the period on whose every column repeats the day a period before.
    void Mark(int days, const std::vector<const double*>& columns);

    int m_period = 0;
    std::vector<char> m_repeats;
    /// The runs CopyRuns copies, first and end day of each, at most a period long: found at
    /// its first call.
    mutable std::vector<std::pair<int, int>> m_runs;
    mutable bool m_runsFound = false;
};

/// What a day's arithmetic formed from some of the day's values, kept for the segments after:
/// formed again only when the values' bits are not those it was formed from. Segments of one
/// management and soil share many such terms, whatever their steepness and lengths.
template <std::size_t K, class Value>
class KeptByDay {
public:
    explicit KeptByDay(int days) : m_days(std::max(days, 0)) {}
    template <class Form>
    const Value& Get(int d, const double (&from)[K], Form form) {
        Day& day = m_days[d];
        if (!day.formed || !std::equal(std::begin(from), std::end(from), day.from, SameBits)) {
            day.value = form();
            std::copy(std::begin(from), std::end(from), day.from);
            day.formed = true;
        }
        return day.value;
    }

private:
    struct Day {
        bool formed = false;
        double from[K];
        Value value;
    };
    std::vector<Day> m_days;
};
