// Whole daily columns read at once.
#include "science/slope/day_columns.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/catalog/units.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"

std::vector<double> DayColumn(CAttr* attr, int column, int days, const char* unit, double missing) {
    return ColumnRows(attr, column, 0, days, unit, missing);
}

// The result has count entries whatever the attribute holds: a null attribute, a column outside
// the dimensions or rows past the end leave entries at missing, so callers can index it by day
// without checking its size.
std::vector<double> ColumnRows(CAttr* attr, int column, int firstRow, int count, const char* unit,
                               double missing) {
    std::vector<double> values(count > 0 ? count : 0, missing);
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!attr || column < 0 || column >= attr->Dims().GetSize(1) || firstRow < 0) return values;
    const int rows = attr->Dims().GetSize(0);
    const int available = std::min(count, rows - firstRow);
    // Attributes that are not CFloat, or whose GetRefact() is set, go through GetFloat one value
    // at a time; the code below bypasses it and reads the stored array directly.
    if (!floats || attr->GetRefact()) {
        for (int d = 0; d < available; ++d)
            values[d] = attr->GetFloat(firstRow + d, column, kVariantInterval, unit);
        return values;
    }
    // The unit mapping is linear (temperatures have an offset): two conversions give it.
    double offset = 0, scale = 1;
    // From °C to °F, for example, 0 gives 32 and 1 gives 33.8, so offset becomes 32 and scale 1.8.
    if (unit && *unit) {
        const std::string from = attr->GetCatalogUnit(), to = attr->ResolveUnit(unit);
        if (from != to) {
            offset = UnitConvertValue(0, from.c_str(), to.c_str());
            scale = UnitConvertValue(1, from.c_str(), to.c_str()) - offset;
        }
    }
    const CFloatArray& stored = floats->Values();
    // Values lie column after column: with 365 rows, column 2 starts at index 730. The product is
    // taken in long long so that a large table does not overflow int.
    const long long first = static_cast<long long>(column) * rows + firstRow;
    const long long n = std::min<long long>(available, stored.GetSize() - first);
    if (n <= 0) return values;
    const double* from = stored.GetData() + first;
    if (offset == 0 && scale == 1) {
        std::copy(from, from + n, values.begin());
        return values;
    }
    // The no-value marker is tested before the conversion, since scaling it would turn it into an
    // ordinary number.
    for (long long d = 0; d < n; ++d)
        values[d] = from[d] == kNoValueFloat ? from[d] : offset + scale * from[d];
    return values;
}

std::vector<double> AttrSeries(CAttr* attr, const char* unit) {
    std::vector<double> values;
    for (int i = 0, n = attr ? attr->GetCount() : 0; i < n; ++i)
        values.push_back(attr->GetFloat(i, 0, kVariantInterval, unit));
    return values;
}

CAttr* SizedOutput(const char* name) {
    CAttr* attr = GetOutputParam(name);
    if (!attr) {
        AppMessageBox(kParamNotFoundMessage, name);
        return nullptr;
    }
    if (attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

// Writes column 0 only, cut to the attribute's size. The result is 0 or 1, so callers can join
// several writes with a bitwise or.
int WriteValues(CAttr* attr, const std::vector<double>& values, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats || values.empty()) return 0;
    const int count = std::min(static_cast<int>(values.size()), attr->GetSize());
    return floats->SetFloats(values.data(), count, 0, kVariantInterval, unit) > 0;
}

int WriteDayColumn(CAttr* attr, const std::vector<double>& values, int column, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attr);
    if (!floats || values.empty() || column >= attr->Dims().GetSize(1)) return 0;
    const int count = std::min(static_cast<int>(values.size()), attr->Dims().GetSize(0));
    return floats->SetFloats(values.data(), count, column, kVariantInterval, unit) > 0;
}
