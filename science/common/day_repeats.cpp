// The days whose inputs repeat those of one period earlier.
#include "science/common/day_repeats.h"

#include <algorithm>

namespace {

/// How many days after a candidate period's first day must repeat too.
constexpr int kPeriodCheckDays = 16;

/// Whether every column holds the same bits on days a and b.
bool SameDay(const std::vector<const double*>& columns, int a, int b) {
    for (const double* column : columns)
        if (!SameBits(column[a], column[b])) return false;
    return true;
}

/// Clears the mark of every day from the period on whose value differs from the one a period
/// before.
__attribute__((target_clones("avx2", "default"))) void MarkRepeats(const double* column, int days, int period,
                                                                    char* marks) {
    for (int d = period; d < days; ++d) marks[d] &= SameBits(column[d], column[d - period]);
}

}  // namespace

RepeatedDays::RepeatedDays(int days, const std::vector<const double*>& columns) {
    if (days < 2 || columns.empty() || std::find(columns.begin(), columns.end(), nullptr) != columns.end()) return;
    for (int p = 1; p < days && m_period == 0; ++p) {
        bool repeats = true;
        for (int k = 0, n = std::min(kPeriodCheckDays + 1, days - p); k < n && repeats; ++k)
            repeats = SameDay(columns, p + k, k);
        if (repeats) m_period = p;
    }
    Mark(days, columns);
}

RepeatedDays::RepeatedDays(int days, const std::vector<const double*>& columns, int period) {
    if (period < 1 || period >= days || std::find(columns.begin(), columns.end(), nullptr) != columns.end()) return;
    m_period = period;
    Mark(days, columns);
}

void RepeatedDays::Mark(int days, const std::vector<const double*>& columns) {
    if (m_period == 0) return;
    m_repeats.assign(days, 1);
    for (const double* column : columns) MarkRepeats(column, days, m_period, m_repeats.data());
}

void RepeatedDays::CopyRuns(double* column) const {
    if (!m_runsFound) {
        m_runsFound = true;
        const int days = static_cast<int>(m_repeats.size());
        for (int d = 0; d < days;) {
            if (Earlier(d) < 0) {
                ++d;
                continue;
            }
            int end = d + 1;
            while (end < days && end - d < m_period && Earlier(end) >= 0) ++end;
            m_runs.emplace_back(d, end);
            d = end;
        }
    }
    for (const auto& [first, end] : m_runs) std::copy(column + first - m_period, column + end - m_period, column + first);
}
