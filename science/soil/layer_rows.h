// The day-by-segment columns of one segment in a slope's (day by segment, soil layer) outputs,
// read and written one segment block at a time, so that a run holds no copy of a whole output:
// each layer row of an output keeps one writer that stores in place and tells its change once.
#pragma once
#include <memory>
#include <vector>

class CAttr;
class CFloat;
class CFloatRowWriter;

/// The columns of one segment's simulation days: SIM_DAY_BY_SEG, else day + segment x days.
struct SegmentColumns {
    std::vector<int> at;      ///< the column of each day
    bool contiguous = false;  ///< at[d] = at[0] + d for every day
};
SegmentColumns ColumnsOfSegment(CAttr* bySeg, int segment, int days);

/// The values of layer row k at the segment's columns, in unit (null: the catalog unit);
/// missing where the attribute has no such column, the no value staying the no value.
std::vector<double> SegmentLayerValues(CAttr* attr, int k, const SegmentColumns& columns, const char* unit,
                                       double missing);

/// Writers of the layer rows of a float output, values in its catalog unit.
class LayerRowWriters {
public:
    LayerRowWriters(CAttr* attr, int layers);
    ~LayerRowWriters();
    LayerRowWriters(const LayerRowWriters&) = delete;
    LayerRowWriters& operator=(const LayerRowWriters&) = delete;

    /// One value per day of the segment into row k at its columns.
    void Write(int k, const SegmentColumns& columns, const double* values);
    /// value at every column of row k.
    void Fill(int k, double value);
    /// value at every column of the rows from firstRow that no Write reached.
    void FillUnwritten(int firstRow, double value);
    /// 1 when any value changed, else 0.
    int Result() const { return m_changed ? 1 : 0; }

private:
    void Note(int stored) { m_changed = m_changed || stored > 0; }

    CFloat* m_attr = nullptr;
    int m_columns = 0;
    std::vector<std::unique_ptr<CFloatRowWriter>> m_rows;
    std::vector<char> m_written;  ///< per column: reached by a Write
    bool m_changed = false;
};
