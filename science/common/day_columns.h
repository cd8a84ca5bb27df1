// Whole daily columns for the inner loops of the daily science: one segment's (or layer's)
// values over the days, read converted once per column rather than once per value, and written
// in one store; the outputs sized before they are written.
#pragma once
#include <cstddef>
#include <vector>

#include "science/common/outputs.h"

class CAttr;

/// Every value of a one-dimensional series in unit (null: the catalog unit).
std::vector<double> AttrSeries(CAttr* attr, const char* unit);
/// Writes one column's days (as many as the first dimension holds), told once; 1 when a value
/// changed.
int WriteDayColumn(CAttr* attr, const std::vector<double>& values, int column, const char* unit);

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
/// Writes the values from the first index on in one store, as many as the attribute holds; 1
/// when a value changed.
int WriteValues(CAttr* attr, const double* values, int count, const char* unit);
int WriteValues(CAttr* attr, const std::vector<double>& values, const char* unit);
/// Writes the value (in unit, null: the catalog unit) at every index in one store; 1 when a
/// value changed.
int WriteEvery(CAttr* attr, double value, const char* unit);
/// Writes count values (as many as fit) into the column from firstRow in one store, converted
/// from unit (null: the catalog unit); 1 when a value changed.
int WriteColumnRows(CAttr* attr, const double* values, int count, int column, int firstRow, const char* unit);
