// Float arrays: fills, sums, the tolerant comparison, reversal and the sorts
// (insertion sort up to 7 elements, quicksort above).
#include "framework/catalog/float_array.h"

#include <cfloat>
#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/units.h"
#include "framework/util/text_helpers.h"

// Moves series of numbers between attributes and arrays of doubles, and fills, maps, sums,
// reverses and sorts them. Reading takes a float attribute's stored values in one pass with the
// unit conversion resolved once, and asks GetFloat index by index for other attributes, for those
// with a refact and where the interval variant is not the one in force. Writing likewise gives a
// float attribute one bulk SetFloats and others single SetFloat calls. kNoValueFloat marks a gap
// that the sum and the linear map leave alone, but the maximum and the sorts treat it as an
// ordinary number.
void AttrReadValues(CAttr* attribute, const char* unit, double* out, int count) {
    auto* floats = dynamic_cast<CFloat*>(attribute);
    if (!floats || floats->GetRefact() || floats->GetVariant(kVariantInterval) != kVariantInterval) {
        for (int i = 0; i < count; ++i) out[i] = attribute->GetFloat(i, 0, kVariantInterval, unit);
        return;
    }
    // The stored values as GetFloat gives them, the units resolved once.
    const CFloatArray& stored = floats->Values();
    const int n = std::min(count, stored.GetSize());
    std::string from, to;
    // For these units GetFloat returns the stored value unconverted, so both names stay empty.
    if (unit && *unit && std::strcmp(unit, "#U_CATALOG") != 0) {
        from = floats->GetCatalogUnit();
        to = floats->ResolveUnit(unit);
    }
    const CUnitConversion conversion(Units(), from, to);
    if (conversion.PassesThrough())
        std::copy(stored.GetData(), stored.GetData() + n, out);
    else
        conversion.ApplyAll(stored.GetData(), out, n);
    // Indexes past the stored values get the no value: with 3 stored and a count of 5, out[3] and
    // out[4] are filled.
    std::fill(out + std::max(n, 0), out + count, kNoValueFloat);
}

int CFloatArray::ReadAttr(CAttr* attribute, const char* unit) {
    const int size = attribute->GetSize();
    SetSize(size);
    AttrReadValues(attribute, unit, GetData(), size);
    return size;
}

int CFloatArray::WriteAttr(int n, CAttr* attribute, int row, int variant, const char* unit) const {
    // A negative n writes nothing, and one too large stops at the last element.
    n = std::clamp(n, 0, GetSize());
    if (CFloat* floats = dynamic_cast<CFloat*>(attribute)) return floats->SetFloats(GetData(), n, row, variant, unit);
    int result = 0;
    // A result of -1 has all bits set, so one such element makes the whole result -1 whatever the
    // others return.
    for (int i = 0; i < n; ++i) result |= attribute->SetFloat((*this)[i], i, row, variant, unit);
    return result;
}

void CFloat2DArray::SetSize(int rows, int cols) {
    m_rowCount = rows > 0 ? rows : 0;
    m_colCount = cols > 0 ? cols : 0;
    m_rows.SetSize(m_rowCount);
    for (auto& row : m_rows) row.SetSize(m_colCount);
}

CFloat2DArray& CFloat2DArray::Copy(const CFloat2DArray& other) {
    m_rows = other.m_rows;
    return *this;
}

void CFloat2DArray::InsertRowFilled(int index, double value) {
    CFloatArray row(m_colCount);
    FloatArrayFill(row, value);
    m_rows.InsertAt(index, row);
    ++m_rowCount;
}

void CFloat2DArray::RemoveAllRows() {
    m_rows.RemoveAll();
    m_rowCount = 0;
}

int CFloat2DArray::WriteAttr(CAttr* attribute, const char* unit) const {
    int cols = attribute->Dims().GetSize(0), rows = attribute->Dims().GetSize(1);
    if (CFloat* floats = dynamic_cast<CFloat*>(attribute)) {
        // In flat order, so that the whole attribute is one bulk write.
        std::vector<double> flat;
        // Negative dimensions count as 0, and the widening comes before the product so that it
        // cannot overflow an int.
        flat.reserve(static_cast<size_t>(std::max(cols, 0)) * static_cast<size_t>(std::max(rows, 0)));
        // The attribute's column runs fastest and is this array's first index. With 3 columns and
        // 2 rows, m_rows[0][1] lands at flat index 3.
        for (int k = 0; k < rows; ++k)
            for (int j = 0; j < cols; ++j) flat.push_back(m_rows[j][k]);
        return floats->SetFloats(flat.data(), static_cast<int>(flat.size()), 0, kVariantInterval, unit);
    }
    int result = 0;
    for (int j = 0; j < cols; ++j)
        for (int k = 0; k < rows; ++k) result |= attribute->SetFloat(m_rows[j][k], j, k, kVariantInterval, unit);
    return result;
}

CFloat3DArray::CFloat3DArray(int planes, int rows, int cols) {
    // One count that is not positive leaves the array without planes.
    if (planes <= 0 || rows <= 0 || cols <= 0) return;
    SetSize(planes);
    for (auto& plane : *this) plane.SetSize(rows, cols);
}

int FloatArrayFill(CFloatArray& array, double value) {
    for (double& v : array) v = value;
    return array.GetSize();
}

void Float2DArrayFill(CFloat2DArray& array, double value) {
    for (auto& row : array.Rows()) FloatArrayFill(row, value);
}

void Float3DArrayFill(CFloat3DArray& array, double value) {
    for (auto& plane : array) Float2DArrayFill(plane, value);
}

namespace {

// The no value is matched exactly and passed on unmapped. With offset 32 and scale 1.8, 100
// becomes 212 while -1.0e8 stays.
void MapLinearScalar(const double* values, double* out, long long count, double offset, double scale) {
    for (long long i = 0; i < count; ++i) out[i] = values[i] == kNoValueFloat ? values[i] : offset + scale * values[i];
}

/// MapLinearScalar four values to a register, the no value blended back; the last values that
/// fill no register one by one.
__attribute__((target("avx2"))) void MapLinearAvx2(const double* values, double* out, long long count, double offset,
                                                   double scale) {
    const __m256d noValue = _mm256_set1_pd(kNoValueFloat);
    const __m256d offsets = _mm256_set1_pd(offset), scales = _mm256_set1_pd(scale);
    long long i = 0;
    for (; i + 4 <= count; i += 4) {
        // Each group is loaded before its place is stored, so out may be the input array itself.
        // The unaligned load and store ask no 32-byte boundary of the caller.
        const __m256d value = _mm256_loadu_pd(values + i);
        const __m256d mapped = _mm256_add_pd(offsets, _mm256_mul_pd(scales, value));
        // Lanes equal to the no value take the input, the others the mapped value. The ordered
        // compare is false for NaN, so NaN goes through the map as in the scalar loop.
        _mm256_storeu_pd(out + i, _mm256_blendv_pd(mapped, value, _mm256_cmp_pd(value, noValue, _CMP_EQ_OQ)));
    }
    // With a count of 10, the registers cover indexes 0 to 7 and this call maps 8 and 9.
    MapLinearScalar(values + i, out + i, count - i, offset, scale);
}

}  // namespace

void FloatsMapLinear(const double* values, double* out, long long count, double offset, double scale) {
    // The processor is asked once, on the first call; the AVX2 instructions would fault on one
    // that lacks them.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        MapLinearAvx2(values, out, count, offset, scale);
    else
        MapLinearScalar(values, out, count, offset, scale);
}

double FloatArraySum(const CFloatArray& array) {
    double sum = 0.0;
    for (double v : array)
        if (v != kNoValueFloat) sum += v;
    return sum;
}

double FloatArrayMax(const CFloatArray& array) {
    if (array.IsEmpty()) return 0.0;
    // An array holding nothing but the no value gives -1.0e8, which is above this start.
    double max = -FLT_MAX;
    for (double v : array)
        if (v > max) max = v;
    return max;
}

namespace {

template <class Array>
void ReverseFirst(Array& array, int count) {
    // Pairs meet in the middle: a count of 5 swaps 0 with 4 and 1 with 3. The count must not
    // exceed the array's size; 0 and 1 change nothing.
    for (int i = 0; i < count - 1 - i; ++i) std::swap(array[i], array[count - 1 - i]);
}

// Sorts values ascending; each swap is mirrored in the companion when there is one.
class Sorter {
public:
    // Works in place on the caller's arrays. A companion needs at least as many elements as
    // values, since each swap uses the same indexes in both.
    Sorter(CFloatArray& values, CIntArray* companion) : m_values(values), m_companion(companion) {}

    void Sort() {
        int n = m_values.GetSize();
        if (n <= 1) return;
        // The insertion sort swaps only on a strict greater, so equal values keep their order and
        // their companions too; the quicksort does not promise that.
        if (n <= 7) {
            for (int i = 1; i < n; ++i)
                for (int j = i - 1; j >= 0 && m_values[j] > m_values[j + 1]; --j) Swap(j, j + 1);
        } else {
            QuickSort(0, n - 1);
        }
    }

private:
    void Swap(int i, int j) {
        std::swap(m_values[i], m_values[j]);
        if (m_companion) std::swap((*m_companion)[i], (*m_companion)[j]);
    }

    // Recurses on the left part and loops on the right, bounding the depth.
    void QuickSort(int start, int end) {
        while (start < end) {
            // The pivot is copied because the swaps may move its element. In 5 3 8 1 9 2 7 4 it is
            // 1: one swap brings 1 to the front, the scans end with i at 1 and j at 0, and the
            // loop continues from 1.
            double pivot = m_values[(start + end) / 2];
            int i = start, j = end;
            while (i <= j) {
                while (m_values[i] < pivot) ++i;
                while (m_values[j] > pivot) --j;
                // Equal indexes are swapped too, a no-op that moves both on so that the loop ends.
                if (i <= j) Swap(i++, j--);
            }
            if (start < j) QuickSort(start, j);
            // Elements between j and i equal the pivot and are already in place.
            start = i;
        }
    }

    CFloatArray& m_values;
    CIntArray* m_companion;
};

// The match is exact and case-sensitive; any other text leaves the order ascending.
bool IsDescending(std::string_view order) { return order == "DESCENDING"; }

}  // namespace

void ReverseArray(CFloatArray& array, int count) { ReverseFirst(array, count); }
void ReverseIntArray(CIntArray& array, int count) { ReverseFirst(array, count); }

void SortFloatsIndexed(std::string_view order, CFloatArray& values, CIntArray& indexes) {
    Sorter(values, &indexes).Sort();
    if (IsDescending(order)) {
        ReverseArray(values, values.GetSize());
        // Reverses as many indexes as there are values, so surplus entries at the end stay where
        // they are.
        ReverseIntArray(indexes, values.GetSize());
    }
}

void SortInts(std::string_view order, CIntArray& values) {
    // A double holds every 32-bit int exactly, so the way through doubles and back loses nothing.
    CFloatArray doubles(values.GetSize());
    for (int i = 0; i < values.GetSize(); ++i) doubles[i] = values[i];
    Sorter(doubles, nullptr).Sort();
    if (IsDescending(order)) ReverseArray(doubles, doubles.GetSize());
    for (int i = 0; i < values.GetSize(); ++i) values[i] = static_cast<int>(doubles[i]);
}
