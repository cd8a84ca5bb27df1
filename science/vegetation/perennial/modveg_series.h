// Index-checked series of the perennial growth state: per-entry and day-of-year series over a
// vector, cohort lists over a double-ended store (cohorts enter at the front and die from the
// back, both in constant time), and the day-of-year by entry tables.
#pragma once
#include <deque>
#include <vector>

#include "framework/util/exceptions.h"

/// A series whose every access checks its index: out of range raises CInvalidArgException.
template <class T, class Store = std::vector<T>>
class CModVegSeries {
public:
    int GetSize() const { return static_cast<int>(m_values.size()); }
    bool IsEmpty() const { return m_values.empty(); }
    T& operator[](int index) { return m_values[Checked(index)]; }
    const T& operator[](int index) const { return m_values[Checked(index)]; }
    /// Sizes the series to count elements, every one value.
    void SetSize(int count, const T& value) { m_values.assign(count < 0 ? 0 : count, value); }
    void Fill(const T& value) { m_values.assign(m_values.size(), value); }
    void InsertFront(const T& value) { m_values.insert(m_values.begin(), value); }
    void Append(const T& value) { m_values.push_back(value); }
    void RemoveAt(int index) { m_values.erase(m_values.begin() + Checked(index)); }
    void RemoveLast() { RemoveAt(GetSize() - 1); }
    void Clear() { m_values.clear(); }
    auto begin() { return m_values.begin(); }
    auto end() { return m_values.end(); }
    auto begin() const { return m_values.begin(); }
    auto end() const { return m_values.end(); }

private:
    size_t Checked(int index) const {
        if (index < 0 || index >= GetSize())
            throw CInvalidArgException("perennial series index out of range");
        return static_cast<size_t>(index);
    }
    Store m_values;
};

/// A cohort list: index 0 the youngest.
template <class T>
using CModVegCohortList = CModVegSeries<T, std::deque<T>>;

/// A table of doubles by day of the year (rows) and vegetation entry (columns).
class CModVegDayTable {
public:
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    /// Sizes the table, every value 0.
    void SetSize(int rows, int columns);
    double& At(int row, int column);
    /// Removes a column: later columns shift left and the last column becomes 0.
    void RemoveColumn(int column);
    /// Copies column from into column to in every row.
    void CopyColumn(int from, int to);
    /// Sets a column to value in every row.
    void FillColumn(int column, double value);

private:
    int m_rows = 0;
    int m_columns = 0;
    std::vector<double> m_values;
};
