// Test support of the erosion science: one column of a day-by-segment (or day-by-section)
// output read back over its days.
#pragma once
#include <vector>

#include "framework/catalog/attr.h"
#include "tests/science/slope/slope_core.h"

namespace testenv {

/// The values of column (second index) over every day of the parameter, in the unit.
inline std::vector<double> DayValues(CSubObj* object, const char* name, int column, const char* unit) {
    CAttr* attr = SlopeCore::Param(object, name);
    std::vector<double> values;
    for (int d = 0; d < attr->Dims().GetSize(0); ++d) values.push_back(attr->GetFloat(d, column, kVariantInterval, unit));
    return values;
}

}  // namespace testenv
