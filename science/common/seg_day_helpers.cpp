// The segment-daily helpers: series extremes, wrapped column copies straight through the float
// values (and the texts compared in place, only those that differ stored), same-management
// reuse, table interpolation and clearing the outputs left unfilled.
#include "science/common/seg_day_helpers.h"
#include "science/common/constants.h"
#include "science/common/values.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/catalog_flags.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/str_attr.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"

namespace {

/// The number of values along the first dimension; 0 for a missing attribute.
int FirstDimSize(CAttr* attr) {
    return attr ? attr->Dims().GetSize(0) : 0;
}

/// Whether the columns and period lie inside the attribute's two dimensions and its values.
bool CopyFits(CAttr* attr, int sourceCol, int targetCol, int period) {
    int rows = attr->Dims().GetSize(0), cols = attr->Dims().GetSize(1);
    long long needed = (static_cast<long long>(std::max(sourceCol, targetCol)) + 1) * rows;
    return period >= 1 && period <= rows && sourceCol >= 0 && sourceCol < cols && targetCol >= 0 &&
           targetCol < cols && needed <= attr->GetCount();
}

/// Steps a row on by one, wrapped at the period.
int NextRow(int row, int period) {
    return ++row == period ? 0 : row;
}

/// The year offset of a segment's management layer, truncated and at least 0.
int SegYearOffset(CAttr* segManLayer, CAttr* manYrsOffset, int segment) {
    int layer = static_cast<int>(segManLayer->GetFloat(segment, 0, kVariantInterval, nullptr));
    int offset = static_cast<int>(manYrsOffset->GetFloat(layer, 0, kVariantInterval, nullptr));
    return offset < 0 ? 0 : offset;
}

/// The first earlier segment whose column the segment can take, and the shift of its rows;
/// false when there is none.
bool FindSameManSource(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                       CAttr* segManLayer, CAttr* manYrsOffset, int& source, int& shift) {
    if (days < 1 || !segMan || !segManLayer || !manYrsOffset) return false;
    int own = -1;
    for (int i = 0; i < segment; ++i) {
        if (segMan->GetObj(i) != management) continue;
        if (own < 0) own = SegYearOffset(segManLayer, manYrsOffset, segment);
        int other = SegYearOffset(segManLayer, manYrsOffset, i);
        if (!rotation && other != own) continue;
        source = i;
        shift = PositiveMod(static_cast<long long>(own - other) * 365, days);
        return true;
    }
    return false;
}

using ColumnCopy = int (*)(int, int, int, int, int, int, CAttr*);

/// The column copy of the first earlier segment found by FindSameManSource, by the given copy.
int CopyFromSameManSeg(ColumnCopy copy, int days, int segment, bool rotation, CAttr* segMan,
                       CSubObj* management, CAttr* segManLayer, CAttr* manYrsOffset, int& copied,
                       CAttr* output) {
    copied = 0;
    int source = 0, shift = 0;
    if (!output || !FindSameManSource(days, segment, rotation, segMan, management, segManLayer, manYrsOffset,
                                      source, shift))
        return 0;
    copied = 1;
    return copy(source, segment, 0, shift, days, days, output);
}

}  // namespace

double AttrMinMaxIndex(CAttr* attr, int& row) {
    row = 0;
    double result = kMinMaxNone;
    int size = FirstDimSize(attr);
    bool rising = true;
    double maximum = 0;
    for (int i = 0; i < size; ++i) {
        double value = attr->GetFloat(i, 0, kVariantInterval, nullptr);
        if (rising && (i == 0 || value >= maximum)) {
            maximum = result = value;
            row = i;
            continue;
        }
        rising = false;
        if (value < result) {
            result = value;
            row = i;
        }
    }
    return result;
}

double AttrMaxIndex(CAttr* attr, int& row, const char* unit) {
    row = 0;
    double result = 0;
    const int size = FirstDimSize(attr);
    std::vector<double> values(std::max(size, 0));
    if (size > 0) AttrReadValues(attr, unit, values.data(), size);
    for (int i = 0; i < size; ++i) {
        const double value = values[i];
        if (value > result) {
            result = value;
            row = i;
        }
    }
    return result;
}

int AttrCopyRowsWrapped(int sourceCol, int targetCol, int sourceStart, int targetStart, int count, int period,
                        CAttr* attr) {
    auto* values = dynamic_cast<CFloat*>(attr);
    if (!values || count < 1) return 0;
    if (!CopyFits(attr, sourceCol, targetCol, period)) return -1;
    const double* source =
        values->Values().GetData() + static_cast<size_t>(sourceCol) * attr->Dims().GetSize(0);
    CFloatRowWriter writer(*values, targetCol);
    int result = 0;
    int from = PositiveMod(sourceStart, period), to = PositiveMod(targetStart, period);
    // Within one column a value copied early may be read again later, unless the rows written
    // lie apart from the rows read: then value by value.
    const int shift = PositiveMod(static_cast<long long>(to) - from, period);
    if (sourceCol == targetCol && (count > shift || count > period - shift)) {
        for (int k = 0; k < count; ++k) {
            result |= writer.Set(to, source[from]);
            from = NextRow(from, period);
            to = NextRow(to, period);
        }
    } else {
        // Runs up to the next wrap of either side, each stored in one pass. A run the target
        // already holds bit for bit is left alone: it would store nothing (every store refuses
        // a value that is not finite, so none is held), unless the listing refuses the no value
        // or a refactor copy takes the stores.
        const bool storeAll = attr->GetRefact() || (attr->GetListing() && (attr->GetListing()->flags & ACF_NO_NAN));
        const double* target =
            values->Values().GetData() + static_cast<size_t>(targetCol) * attr->Dims().GetSize(0);
        for (int left = count; left > 0;) {
            const int run = std::min({left, period - from, period - to});
            if (storeAll || std::memcmp(target + to, source + from, sizeof(double) * run) != 0)
                result |= writer.Set(to, source + from, run);
            left -= run;
            from = (from + run) % period;
            to = (to + run) % period;
        }
    }
    writer.Done();
    return result;
}

int AttrCopyStrRowsWrapped(int sourceCol, int targetCol, int sourceStart, int targetStart, int count,
                           int period, CAttr* attr) {
    if (!attr || count < 1) return 0;
    if (!CopyFits(attr, sourceCol, targetCol, period)) return -1;
    int result = 0;
    int from = PositiveMod(sourceStart, period), to = PositiveMod(targetStart, period);
    if (typeid(*attr) == typeid(CStrAttr) && !attr->GetRefact()) {
        // The texts are compared where they are held; only a row that differs is stored.
        const CStringArray& texts = static_cast<CStrAttr*>(attr)->Texts();
        const long long rows = attr->Dims().GetSize(0);
        const std::string* source = texts.GetData() + sourceCol * rows;
        const std::string* target = texts.GetData() + targetCol * rows;
        // Runs up to the next wrap of either side; within one column a row stored early may be
        // read again later, which the row-by-row order of a run keeps.
        for (int left = count; left > 0;) {
            const int run = std::min({left, period - from, period - to});
            for (int k = 0; k < run; ++k)
                if (source[from + k] != target[to + k]) {
                    const std::string text = source[from + k];
                    result |= attr->SetStr(text.c_str(), to + k, targetCol, kVariantInterval, nullptr);
                }
            left -= run;
            from = (from + run) % period;
            to = (to + run) % period;
        }
        return result;
    }
    for (int k = 0; k < count; ++k) {
        std::string text = attr->GetStr(attr->FlatIndex(from, sourceCol));
        result |= attr->SetStr(text.c_str(), to, targetCol, kVariantInterval, nullptr);
        from = NextRow(from, period);
        to = NextRow(to, period);
    }
    return result;
}

int SegSimDayCopyFromSameManSeg(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                                CAttr* segManLayer, CAttr* manYrsOffset, int& copied, CAttr* output) {
    return CopyFromSameManSeg(AttrCopyRowsWrapped, days, segment, rotation, segMan, management, segManLayer,
                              manYrsOffset, copied, output);
}

int SegSimDaySameManSource(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                           CAttr* segManLayer, CAttr* manYrsOffset) {
    int source = 0, shift = 0;
    return FindSameManSource(days, segment, rotation, segMan, management, segManLayer, manYrsOffset, source, shift)
               ? source
               : -1;
}

int SegSimDayCopyStrFromSameManSeg(int days, int segment, bool rotation, CAttr* segMan, CSubObj* management,
                                   CAttr* segManLayer, CAttr* manYrsOffset, int& copied, CAttr* output) {
    return CopyFromSameManSeg(AttrCopyStrRowsWrapped, days, segment, rotation, segMan, management,
                              segManLayer, manYrsOffset, copied, output);
}

double TableInterpolate(const CIntArray& xs, int x, const CFloatArray& values, bool interpolate,
                        bool beyondEnd) {
    if (xs.IsEmpty() || values.IsEmpty()) throw CInvalidArgException("empty interpolation table");
    int n = xs.GetSize();
    int previousX = 0;
    double previousValue = 0;
    if (n == 1) {
        previousX = xs[0];
        previousValue = values[0];
    }
    int i = 0;
    for (; i < n && xs[i] < x; ++i) {
        previousX = xs[i];
        previousValue = values[i];
    }
    if (i == n) return beyondEnd ? values[n - 1] : 0;
    if (xs[i] == x) return values[i];
    if (!interpolate || x == previousX) return previousValue;
    double dx = static_cast<double>(xs[i]) - previousX;
    if (std::fabs(dx) < 1e-4) return (previousValue + values[i]) / 2;
    return previousValue + (values[i] - previousValue) * (x - previousX) / dx;
}

double AttrInterpolateByDay(CAttr* days, int x, CAttr* values, bool interpolate, bool beyondEnd) {
    if (!days || !values) return 0;
    CIntArray xs(FirstDimSize(days));
    for (int i = 0; i < xs.GetSize(); ++i)
        xs[i] = static_cast<int>(days->GetFloat(i, 0, kVariantInterval, nullptr));
    CFloatArray table(FirstDimSize(values));
    for (int i = 0; i < table.GetSize(); ++i) table[i] = values->GetFloat(i, 0, kVariantInterval, nullptr);
    return TableInterpolate(xs, x, table, interpolate, beyondEnd);
}

bool ColumnHolds(CAttr* attr, const double* values, int count, int column, int firstRow, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats || attr->GetRefact() || column < 0 || firstRow < 0 || column >= attr->Dims().GetSize(1)) return false;
    if (unit && *unit && attr->GetCatalogUnit() != unit) return false;
    const int rows = attr->Dims().GetSize(0);
    const int n = std::min(count, rows - firstRow);
    const long long first = static_cast<long long>(column) * rows + firstRow;
    if (n < 1 || first + n > floats->Values().GetSize()) return false;
    // The same bits: equal values (a zero of the other sign is stored again, as it may be).
    return std::memcmp(floats->Values().GetData() + first, values, sizeof(double) * n) == 0;
}

namespace {

/// Whether any value is not finite: a finite value times 0 is 0, any other NaN, and a sum keeps
/// the NaN. Sixteen sums at a time, which vectorize (also built for AVX2, chosen when the machine
/// has it; defined before any use, as clones must be).
__attribute__((target_clones("avx2", "default"))) bool AnyNotFinite(const double* values, int count) {
    constexpr int kSums = 16;
    double sums[kSums] = {};
    int i = 0;
    for (; i + kSums <= count; i += kSums)
        for (int k = 0; k < kSums; ++k) sums[k] += values[i + k] * 0.0;
    double sum = 0;
    for (; i < count; ++i) sum += values[i] * 0.0;
    for (const double partial : sums) sum += partial;
    return std::isnan(sum);
}

}  // namespace

bool ReplaceNonFinite(double* values, int count) {
    if (!AnyNotFinite(values, count)) return false;
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) values[i] = kNoValueFloat;
    return true;
}

void AttrsSetNoValue(const RArray<CAttr*>& attrs, int& flags) {
    for (CAttr* attr : attrs) {
        if (!attr) continue;
        int kind = attr->GetListing() ? attr->GetListing()->kind : KIND_NONE;
        if (kind == KIND_DTE || kind == KIND_FLT)
            flags |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
        else
            flags |= CAttr::SetAllStr(attr, "", kVariantInterval, nullptr);
    }
}

int LayerCycleStartDay(CAttr* firstOpDay, CAttr* yearsOffset, int firstDayFirstMan, int layer, int days) {
    const long long first = std::max(0, WholeNumberAt(yearsOffset, layer)) * 365LL - firstDayFirstMan +
                            WholeNumberAt(firstOpDay, layer);
    return PositiveMod(first, days);
}

SegManInputs SegManInputsRead(CSubObj* slope) {
    SegManInputs in;
    in.segMan = GetParam("SEG_MAN", slope);
    in.yrsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    CAttr* dayInSim = GetParam("DAY_IN_SIM", slope);
    in.days = dayInSim ? dayInSim->GetSize() : 0;
    in.segManLayer = GetParam("SEG_MAN_LAYER", slope);
    in.mergeMan = GetParam("MERGE_MAN_PTR", slope);
    in.firstOpFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    in.rotationChoice = GetParam("MAN_ROTATION_CHOICE", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.simDayStart = GetParam("SIM_DAY_START_MAN", slope);
    return in;
}

int ComboManDayIndex(CSubObj* combo, int simDay) {
    if (!combo) return 0;
    CSubObj* set = GetParamPtr("COMBO_MAN_SET_PTR", combo);
    if (!set) return 0;
    CAttr* index = GetParam("COMBO_MAN_SET_INDEX", combo);
    int slot = index ? static_cast<int>(std::trunc(index->GetFloat(0, 0, kVariantInterval, nullptr))) : 0;
    CAttr* days = GetParam("MAN_SET_MAN_DAY_INDEX_IN_SIM", set);
    return days ? static_cast<int>(std::trunc(days->GetFloat(simDay, slot, kVariantInterval, nullptr))) : 0;
}

int WholeNumberAt(CAttr* attr, int index) {
    return WholeOr(attr, index, nullptr, 0);
}

int SimDayOfYear(int startDay, int day) {
    return PositiveMod(static_cast<long long>(startDay) + day - 1, kYearDays);
}

int AttrIndexOfInt(CAttr* attr, int n) {
    if (n < 0) return n;
    for (int row = 0, size = attr ? attr->GetSize() : 0; row < size; ++row)
        if (static_cast<int>(attr->GetFloat(row, 0, kVariantInterval, nullptr)) == n) return row;
    return -999;
}

double CumulativeDepthFraction(double depth) {
    const double u = depth / 15;
    if (u <= 0.53333333) return u * (0.778 + 24.24 * u * std::exp(-5.5 * u));
    if (u <= 2) return (u - 0.5333333) * 0.21660900000000005 / 1.4666670000000002 + 0.783391;
    return 1;
}
