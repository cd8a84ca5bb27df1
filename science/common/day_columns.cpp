// Whole daily columns read at once.
#include "science/common/day_columns.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

namespace {

/// A unit mapping, which is linear (temperatures have an offset).
struct UnitLine {
    // A value maps to offset + scale * value, so these defaults leave it unchanged.
    double offset = 0, scale = 1;
    bool Identity() const { return offset == 0 && scale == 1; }
};

/// The mapping from the attribute's catalog unit into unit, or back with toCatalog; two
/// conversions give it. The identity for no unit or the catalog unit.
UnitLine CatalogUnitLine(CAttr* attr, const char* unit, bool toCatalog) {
    UnitLine line;
    if (!unit || !*unit) return line;
    const std::string catalog = attr->GetCatalogUnit(), other = attr->ResolveUnit(unit);
    // Equal units need no conversion object and keep the exact identity, which is what lets
    // StoredColumnRows hand out stored values in place.
    if (catalog == other) return line;
    const std::string& from = toCatalog ? other : catalog;
    const std::string& to = toCatalog ? catalog : other;
    const CUnitConversion conversion(Units(), from, to);
    // The image of 0 is the offset, and the image of 1 less that offset is the slope: Celsius to
    // Fahrenheit gives 32 and 33.8, so the scale is 1.8.
    line.offset = conversion.Apply(0);
    line.scale = conversion.Apply(1) - line.offset;
    return line;
}

/// The stored values of count rows of the column from firstRow when all are stored and read in
/// the catalog unit; null otherwise.
const double* StoredColumnRows(CAttr* attr, int column, int firstRow, int count, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    // A null attribute fails the cast and stops at the first test, before anything is called on
    // it.
    if (!floats || attr->GetRefact() || column < 0 || column >= attr->Dims().GetSize(1) || firstRow < 0 ||
        count < 1)
        return nullptr;
    const int rows = attr->Dims().GetSize(0);
    // Columns lie one after another: with 365 rows, column 2 from row 10 starts at 2 * 365 + 10 =
    // 740. The product is formed in long long so that it cannot overflow int.
    const long long first = static_cast<long long>(column) * rows + firstRow;
    // The first test keeps the run from crossing into the next column; the second covers a value
    // array shorter than the dimensions imply.
    if (count > rows - firstRow || first + count > floats->Values().GetSize()) return nullptr;
    return CatalogUnitLine(attr, unit, false).Identity() ? floats->Values().GetData() + first : nullptr;
}

}  // namespace

ColumnView ColumnRowsView(CAttr* attr, int column, int firstRow, int count, const char* unit, double missing) {
    ColumnView view;
    view.m_size = count > 0 ? static_cast<std::size_t>(count) : 0;
    view.m_stored = StoredColumnRows(attr, column, firstRow, count, unit);
    // A null m_stored is what makes the view read its copy, so the copy is filled exactly in that
    // case.
    if (!view.m_stored) view.m_copy = ColumnRows(attr, column, firstRow, count, unit, missing);
    return view;
}

ColumnView DayColumnView(CAttr* attr, int column, int days, const char* unit, double missing) {
    return ColumnRowsView(attr, column, 0, days, unit, missing);
}

std::vector<double> DayColumn(CAttr* attr, int column, int days, const char* unit, double missing) {
    return ColumnRows(attr, column, 0, days, unit, missing);
}

std::vector<double> ColumnRows(CAttr* attr, int column, int firstRow, int count, const char* unit,
                               double missing) {
    const std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
    auto* floats = dynamic_cast<CFloat*>(attr);
    // The attribute's dimensions may be asked for only after the null test; a null attribute or a
    // place outside the columns yields the full size in missing values.
    if (!attr || column < 0 || column >= attr->Dims().GetSize(1) || firstRow < 0)
        return std::vector<double>(size, missing);
    const int rows = attr->Dims().GetSize(0);
    // With 365 rows, 10 values from row 360 leave 5 available and the other 5 missing. A firstRow
    // past the end makes this negative, so the loop below does not run and n is clamped to 0.
    const int available = std::min(count, rows - firstRow);
    // These attributes are read value by value through GetFloat, which is given the unit, so no
    // linear mapping is applied on this path.
    if (!floats || attr->GetRefact()) {
        std::vector<double> values(size, missing);
        for (int d = 0; d < available; ++d)
            values[d] = attr->GetFloat(firstRow + d, column, kVariantInterval, unit);
        return values;
    }
    const UnitLine line = CatalogUnitLine(attr, unit, false);
    const CFloatArray& stored = floats->Values();
    const long long first = static_cast<long long>(column) * rows + firstRow;
    const long long n = std::max(0LL, std::min<long long>(available, stored.GetSize() - first));
    // The stored values where they reach, mapped into the unit, then the missing value.
    std::vector<double> values;
    values.reserve(size);
    // The pointer is formed only when there is something to read; otherwise first could lie beyond
    // the array.
    const double* from = n > 0 ? stored.GetData() + first : nullptr;
    values.assign(from, from + n);
    // Mapping comes before the resize, so the missing value is returned as the caller gave it and
    // is not converted.
    if (!line.Identity()) FloatsMapLinear(values.data(), values.data(), n, line.offset, line.scale);
    values.resize(size, missing);
    return values;
}

std::vector<double> AttrSeries(CAttr* attr, const char* unit) {
    std::vector<double> values(attr ? std::max(attr->GetCount(), 0) : 0);
    // An empty vector skips the read, which also covers a null attribute, since its size was set
    // to 0.
    if (!values.empty()) AttrReadValues(attr, unit, values.data(), static_cast<int>(values.size()));
    return values;
}

// When the cast fails, the counts stay 0 and m_floats null, so Column and Values return early and
// Done gives 0.
CBulkWrite::CBulkWrite(CAttr* attr, const char* unit) : m_floats(dynamic_cast<CFloat*>(attr)) {
    if (!m_floats) return;
    // The direction is the reverse of the reads: from the caller's unit into the catalog unit.
    const UnitLine line = CatalogUnitLine(m_floats, unit, true);
    m_offset = line.offset;
    m_scale = line.scale;
    m_rows = attr->Dims().GetSize(0);
    m_columns = attr->Dims().GetSize(1);
    m_count = std::max(attr->GetCount(), 0);
}

void CBulkWrite::Column(int column, const double* values, int count, int firstRow) {
    if (column < 0 || column >= m_columns || firstRow < 0 || firstRow >= m_rows) return;
    const long long first = static_cast<long long>(column) * m_rows + firstRow;
    // The run is cut at the column's end so that surplus values do not spill into the next column.
    // The index is compared with m_count while still long long, so the narrowing to int cannot
    // lose anything.
    if (first < m_count) Values(values, std::min(count, m_rows - firstRow), static_cast<int>(first));
}

void CBulkWrite::Values(const double* values, int count, int first) {
    if (!m_floats || !values || first < 0 || first >= m_count) return;
    // A run reaching past the end is shortened: 10 values from index 95 of 100 store 5.
    count = std::min(count, m_count - first);
    if (count <= 0) return;
    const double* stored = values;
    if (m_offset != 0 || m_scale != 1) {
        // The buffer is a member so that successive runs reuse its storage; the caller's values
        // are left unmodified.
        m_converted.resize(static_cast<std::size_t>(count));
        FloatsMapLinear(values, m_converted.data(), count, m_offset, m_scale);
        stored = m_converted.data();
    }
    // The unit passed is null because the values are already in the catalog unit. A change sets
    // the result to 1, and later unchanged runs do not clear it.
    if (m_floats->SetFloats(stored, count, 0, kVariantInterval, nullptr, first) > 0) m_result = 1;
}

// Reading the result also resets it, so a second call without new changes gives 0.
int CBulkWrite::Done() {
    const int result = m_result;
    m_result = 0;
    return result;
}

int WriteValues(CAttr* attr, const double* values, int count, const char* unit) {
    CBulkWrite write(attr, unit);
    write.Values(values, count);
    return write.Done();
}

int WriteValues(CAttr* attr, const std::vector<double>& values, const char* unit) {
    return WriteValues(attr, values.data(), static_cast<int>(values.size()), unit);
}

int WriteEvery(CAttr* attr, double value, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats) return 0;
    const UnitLine line = CatalogUnitLine(floats, unit, true);
    // The no value is a marker and not a quantity, so it is stored unscaled; converting it would
    // turn it into an ordinary number.
    if (value != kNoValueFloat) value = line.offset + line.scale * value;
    return floats->SetEvery(value, nullptr) > 0;
}
