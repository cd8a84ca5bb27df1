// Arrays of doubles in one, two and three dimensions, with fills, sums, sorts and the
// tolerant comparison the attributes and the science use.
#pragma once
#include <cfloat>
#include <cmath>
#include <string_view>

#include "framework/util/containers.h"

class CAttr;

class CFloatArray : public RArray<double> {
public:
    CFloatArray() = default;
    explicit CFloatArray(int n) : RArray<double>(n) {}
    CFloatArray(const CFloatArray&) = default;
    CFloatArray(CFloatArray&&) noexcept = default;
    CFloatArray& operator=(const CFloatArray&) = default;
    CFloatArray& operator=(CFloatArray&&) noexcept = default;
    /// Takes the other's size and values; returns this array.
    CFloatArray& Copy(const CFloatArray& other) {
        *this = other;
        return *this;
    }
    /// Sized to the attribute's size; element i becomes its interval value at index i in
    /// unit (the no value where it has none). Returns the size.
    int ReadAttr(CAttr* attribute, const char* unit);
    /// SetFloat of elements 0 .. n-1 (at most the element count) at columns 0 .. n-1 of
    /// the row; the OR of the results. A float attribute takes them as one bulk write.
    int WriteAttr(int n, CAttr* attribute, int row, int variant, const char* unit) const;
};

/// The interval values of an attribute at indexes 0 .. count-1 in unit, as GetFloat gives
/// each (the no value past its values), into out; a float attribute's in one pass.
void AttrReadValues(CAttr* attribute, const char* unit, double* out, int count);

using CIntArray = RArray<int>;

/// Rows of equal length; the row and column counts are kept beside the rows.
class CFloat2DArray {
public:
    CFloat2DArray() = default;
    CFloat2DArray(int rows, int cols) { SetSize(rows, cols); }
    /// Sets both counts; every row is sized to cols (kept values stay, new ones are 0).
    void SetSize(int rows, int cols);
    /// As many rows as the other, each a copy of its row (the counts are not copied).
    CFloat2DArray& Copy(const CFloat2DArray& other);
    /// Inserts before index a row of cols values all equal to value.
    void InsertRowFilled(int index, double value);
    /// Removes every row; the column count stays.
    void RemoveAllRows();
    /// SetFloat of value [j][k] at column j and row k for every cell of the attribute's two
    /// dimensions, in interval values; the OR of the results. The array must be that large.
    int WriteAttr(CAttr* attribute, const char* unit) const;

    int GetRowCount() const { return m_rowCount; }
    int GetColCount() const { return m_colCount; }
    CFloatArray& operator[](int row) { return m_rows[row]; }
    const CFloatArray& operator[](int row) const { return m_rows[row]; }
    RArray<CFloatArray>& Rows() { return m_rows; }
    const RArray<CFloatArray>& Rows() const { return m_rows; }

private:
    RArray<CFloatArray> m_rows;
    int m_rowCount = 0;
    int m_colCount = 0;
};

/// Planes of 2-D arrays of the same rows and columns.
class CFloat3DArray : public RArray<CFloat2DArray> {
public:
    CFloat3DArray() = default;
    /// planes x rows x cols zeros when all three are positive, else empty.
    CFloat3DArray(int planes, int rows, int cols);
};

/// Sets every element; returns the element count.
int FloatArrayFill(CFloatArray& array, double value);
void Float2DArrayFill(CFloat2DArray& array, double value);
void Float3DArrayFill(CFloat3DArray& array, double value);
/// Sum of the elements that are not the no value (-1.0e8); 0 for an empty array.
double FloatArraySum(const CFloatArray& array);
/// Largest element (the no value takes part); 0 for an empty array.
double FloatArrayMax(const CFloatArray& array);

/// Maps each of count values but the no value to offset + scale * value, into out (which may
/// be values): a linear unit conversion of a whole series.
void FloatsMapLinear(const double* values, double* out, long long count, double offset, double scale);

/// tol 0: |a-b| <= FLT_MIN; tol < 0: within -tol per cent of a; tol > 0: within tol.
/// Inline: every store of a float attribute asks it.
inline bool FloatEqualTol(double a, double b, double tol) {
    double d = std::fabs(a - b);
    if (tol == 0) return d <= FLT_MIN;
    if (tol < 0) return std::fabs(a) * -tol >= d * 100;
    return tol >= d;
}

/// Reverses the first count elements in place.
void ReverseArray(CFloatArray& array, int count);
void ReverseIntArray(CIntArray& array, int count);

/// Sorts values ascending ("DESCENDING" reverses), moving indexes along with them.
void SortFloatsIndexed(std::string_view order, CFloatArray& values, CIntArray& indexes);
/// Sorts integers through doubles, written back truncated.
void SortInts(std::string_view order, CIntArray& values);
