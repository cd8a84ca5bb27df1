// Segment blocks of the day-by-segment layer outputs, read and written in place.
#include "science/soil/layer_rows.h"

#include <algorithm>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"

// Maps a segment's simulation days to columns of the slope-wide layer outputs, then reads or
// writes one layer row at those columns. ColumnsOfSegment builds the map that SegmentLayerValues
// and LayerRowWriters::Write take, and both use a single block transfer when the columns are
// consecutive. A LayerRowWriters object gathers changes over its whole life, so Result is to be
// read after the last write, and FillUnwritten after the last Write.
SegmentColumns ColumnsOfSegment(CAttr* bySeg, int segment, int days) {
    SegmentColumns columns;
    columns.at.resize(std::max(0, days));
    const std::vector<double> stored = DayColumn(bySeg, segment, days, nullptr, kNoValueFloat);
    // Stored columns count only from 0 up to 2e9, which an int can hold. Otherwise the place is
    // computed: day 3 of segment 2 in a 365-day run is column 733.
    for (int d = 0; d < days; ++d)
        columns.at[d] = stored[d] >= 0 && stored[d] < 2e9 ? static_cast<int>(stored[d]) : d + segment * days;
    columns.contiguous = true;
    for (int d = 1; d < days && columns.contiguous; ++d) columns.contiguous = columns.at[d] == columns.at[0] + d;
    return columns;
}

std::vector<double> SegmentLayerValues(CAttr* attr, int k, const SegmentColumns& columns, const char* unit,
                                       double missing) {
    const int days = static_cast<int>(columns.at.size());
    // An empty block also counts as contiguous, so the day count is tested before at[0] is read.
    if (days > 0 && columns.contiguous) return ColumnRows(attr, k, columns.at[0], days, unit, missing);
    std::vector<double> values(days, missing);
    const int rows = attr ? attr->Dims().GetSize(0) : 0;
    if (!attr || k < 0 || k >= attr->Dims().GetSize(1)) return values;
    for (int d = 0; d < days; ++d)
        if (columns.at[d] < rows) values[d] = attr->GetFloat(columns.at[d], k, kVariantInterval, unit);
    return values;
}

LayerRowWriters::LayerRowWriters(CAttr* attr, int layers) : m_attr(dynamic_cast<CFloat*>(attr)) {
    // An attribute that is null or no CFloat leaves no rows and no columns, which turns the later
    // writes and fills into no-ops.
    if (!m_attr) return;
    m_columns = m_attr->Dims().GetSize(0);
    const int rows = std::min(layers, m_attr->Dims().GetSize(1));
    for (int k = 0; k < rows; ++k) m_rows.push_back(std::make_unique<CFloatRowWriter>(*m_attr, k));
    m_written.assign(std::max(0, m_columns), 0);
}

// Defined here because the header only forward-declares CFloatRowWriter, and destroying the
// unique_ptrs needs the complete type.
LayerRowWriters::~LayerRowWriters() = default;

void LayerRowWriters::Write(int k, const SegmentColumns& columns, const double* values) {
    if (k < 0 || k >= static_cast<int>(m_rows.size())) return;
    CFloatRowWriter& row = *m_rows[k];
    const int days = static_cast<int>(columns.at.size());
    if (days > 0 && columns.contiguous) {
        Note(row.Set(columns.at[0], values, days));
        // Clamping both ends keeps the marks inside m_written when a block reaches past the
        // output's columns.
        std::fill(m_written.begin() + std::clamp(columns.at[0], 0, m_columns),
                  m_written.begin() + std::clamp(columns.at[0] + days, 0, m_columns), 1);
        return;
    }
    for (int d = 0; d < days; ++d) {
        Note(row.Set(columns.at[d], values[d]));
        if (columns.at[d] >= 0 && columns.at[d] < m_columns) m_written[columns.at[d]] = 1;
    }
}

void LayerRowWriters::Fill(int k, double value) {
    if (k < 0 || k >= static_cast<int>(m_rows.size())) return;
    // Fill leaves m_written alone, so a later FillUnwritten still overwrites these columns.
    for (int c = 0; c < m_columns; ++c) Note(m_rows[k]->Set(c, value));
}

void LayerRowWriters::FillUnwritten(int firstRow, double value) {
    for (int c = 0; c < m_columns; ++c) {
        // The mark belongs to the column, not the row: one Write to any layer exempts that column
        // in every row.
        if (m_written[c]) continue;
        for (int k = std::max(0, firstRow); k < static_cast<int>(m_rows.size()); ++k)
            Note(m_rows[k]->Set(c, value));
    }
}
