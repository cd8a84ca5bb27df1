// Whole daily columns for the inner loops of the daily science: one segment's (or layer's)
// values over the days, read converted once per column rather than once per value, and written
// in one store; the outputs sized before they are written.
#pragma once
#include <cstddef>
#include <vector>

#include "science/common/outputs.h"

class CAttr;
class CFloat;

/// Every value of a one-dimensional series in unit (null: the catalog unit).
std::vector<double> AttrSeries(CAttr* attr, const char* unit);
/// The values of column (second index) over the first days rows, in unit (null: the catalog
/// unit); rows the attribute lacks read as missing, and the no value stays the no value.
std::vector<double> DayColumn(CAttr* attr, int column, int days, const char* unit, double missing = 0);
/// DayColumn over count rows from firstRow, for the day-by-segment rows of one segment.
std::vector<double> ColumnRows(CAttr* attr, int column, int firstRow, int count, const char* unit,
                               double missing = 0);
/// The values of a column as ColumnRows gives them, read where they are stored when that can
/// be: in the catalog unit (unit null or the catalog unit) with every row stored. Else a copy
/// is held. Stored values are read in place, so the view holds only while nothing stores into
/// or resizes the attribute: for inputs of the running function, not for its outputs.
class ColumnView {
public:
    const double* data() const { return m_stored ? m_stored : m_copy.data(); }
    std::size_t size() const { return m_size; }
    double operator[](std::size_t row) const { return data()[row]; }
    const double* begin() const { return data(); }
    const double* end() const { return data() + m_size; }
    /// Whether the values are the stored ones rather than a copy.
    bool InPlace() const { return m_stored != nullptr; }

private:
    friend ColumnView ColumnRowsView(CAttr*, int, int, int, const char*, double);
    const double* m_stored = nullptr;
    std::vector<double> m_copy;
    std::size_t m_size = 0;
};
/// ColumnRows as a ColumnView.
ColumnView ColumnRowsView(CAttr* attr, int column, int firstRow, int count, const char* unit, double missing = 0);
/// DayColumn as a ColumnView.
ColumnView DayColumnView(CAttr* attr, int column, int days, const char* unit, double missing = 0);
/// The bulk write of a float output, the one way the science writes one: each run of values put
/// (a column's days, or values flat from an index) is converted from the unit once and stored
/// in one pass, its change told once; Done gives whether any value changed. Places outside the
/// output are left out.
class CBulkWrite {
public:
    /// Values put in unit (null: the catalog unit); nothing is stored into an attribute that is
    /// not a float output.
    CBulkWrite(CAttr* attr, const char* unit);
    /// count values into the column (second index) from firstRow, as many as the column holds.
    void Column(int column, const double* values, int count, int firstRow = 0);
    void Column(int column, const std::vector<double>& values, int firstRow = 0) {
        Column(column, values.data(), static_cast<int>(values.size()), firstRow);
    }
    /// count values at the flat indexes (the first dimension running fastest) from first on.
    void Values(const double* values, int count, int first = 0);
    /// 1 when a value put since the last Done changed, else 0.
    int Done();

private:
    CFloat* m_floats = nullptr;
    double m_offset = 0, m_scale = 1;  ///< the mapping from the unit into the catalog unit
    int m_rows = 0, m_columns = 0, m_count = 0;
    std::vector<double> m_converted;  ///< the values of a run in the catalog unit
    int m_result = 0;
};

/// The bulk write of values from the first index on, as many as the attribute holds; 1 when a
/// value changed.
int WriteValues(CAttr* attr, const double* values, int count, const char* unit);
int WriteValues(CAttr* attr, const std::vector<double>& values, const char* unit);
/// Writes the value (in unit, null: the catalog unit) at every index in one store; 1 when a
/// value changed.
int WriteEvery(CAttr* attr, double value, const char* unit);
