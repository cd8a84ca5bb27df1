// The class outputs of a sediment path (mass, fall velocity and diameter by column and day),
// kept until the caller stores them with one bulk write per output.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class CFloat;
class CSubObj;

/// The path's three class outputs (the mass added, lb/ft, and the class's fall velocity, ft/s,
/// and diameter, mm, at column segment x days + day and the class's row), kept in buffers while
/// the path runs and stored at the end in one bulk write per output.
class CSedClassOutputs {
public:
    enum Output { kMass, kFallVelocity, kDiameter, kOutputCount };
    /// Takes the outputs (null: not kept); each buffer covers its output's columns and rows,
    /// all 0.
    void Bind(CFloat* mass, CFloat* fallVelocity, CFloat* diameter);
    /// Keeps the value at (column, row) of the output; a place outside it is left out.
    void Set(Output k, int column, int row, double value) {
        Buffer& buffer = m_buffers[k];
        if (column < 0 || column >= buffer.columns || row < 0 || row >= buffer.rows) return;
        Column(buffer, column, false)[static_cast<std::size_t>(row) * buffer.columns] = value;
        m_kept = true;
    }
    /// Keeps values 0 .. count - 1 at the column of the output, value i in row i; rows and a
    /// column outside it are left out.
    void SetColumn(Output k, int column, const double* values, int count) {
        Buffer& buffer = m_buffers[k];
        if (column < 0 || column >= buffer.columns) return;
        const int rows = count < buffer.rows ? count : buffer.rows;
        if (rows <= 0) return;
        double* at = Column(buffer, column, rows == buffer.rows);
        for (int row = 0; row < rows; ++row) at[static_cast<std::size_t>(row) * buffer.columns] = values[row];
        m_kept = true;
    }
    /// Keeps at columns to .. to + count - 1 what columns from .. from + count - 1 hold, for
    /// columns that have kept nothing yet (days whose results repeat earlier days'); columns
    /// outside an output are left out.
    void CopyColumns(int from, int to, int count);
    /// Stores each bound output whole: every value kept, 0 where none was; a value that is not
    /// finite as no value, reported once for the owner. Without always, only when a value was
    /// kept since Bind, so that an addition of nothing leaves the outputs as they were.
    void Store(CSubObj* owner, bool always);
    /// A run of columns [first, end).
    struct Span {
        int first = 0, end = 0;
    };
    /// Store for the columns of the spans alone (in increasing order, apart): the others are
    /// left as stored.
    void StoreSpans(CSubObj* owner, bool always, const std::vector<Span>& spans);

private:
    /// The values are made without zeroing: a column is 0 from the first value kept in it on
    /// (when that value does not fill it), and the columns never kept are set to 0 by Store.
    struct Buffer {
        CFloat* output = nullptr;
        int columns = 0, rows = 0;
        std::unique_ptr<double[]> values;  ///< [row][column], in the path's unit
        std::vector<char> columnKept;       ///< by column, whether it holds kept values or 0
    };
    /// The column's first row, 0 in every row first unless a whole column follows.
    static double* Column(Buffer& buffer, int column, bool whole) {
        double* at = buffer.values.get() + column;
        if (!buffer.columnKept[column]) {
            if (!whole)
                for (int row = 0; row < buffer.rows; ++row) at[static_cast<std::size_t>(row) * buffer.columns] = 0;
            buffer.columnKept[column] = 1;
        }
        return at;
    }
    Buffer m_buffers[kOutputCount];
    bool m_kept = false;
};
