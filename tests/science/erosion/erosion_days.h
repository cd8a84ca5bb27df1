// Test support of the erosion science: one column of a day-by-segment (or day-by-section)
// output read back over its days, and a day axis held as a stored input.
#pragma once
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/date_attr.h"
#include "science/management/operation.h"
#include "tests/science/slope/slope_core.h"

namespace testenv {

/// The values of column (second index) over every day of the parameter, in the unit.
inline std::vector<double> DayValues(CSubObj* object, const char* name, int column, const char* unit) {
    CAttr* attr = SlopeCore::Param(object, name);
    std::vector<double> values;
    for (int d = 0; d < attr->Dims().GetSize(0); ++d) values.push_back(attr->GetFloat(d, column, kVariantInterval, unit));
    return values;
}

/// Holds the slope's day axis at n days from its first date, as a stored input; returns n.
inline int HoldDayAxis(CSubObj* slope, int n) {
    CAttr* axis = SlopeCore::Param(slope, "DAY_IN_SIM");
    const int first = axis->GetSize() > 0 ? axis->GetIntAt(0, 0) : 0;
    axis->SetCalcFn("");
    axis->SetCustom(true);
    axis->SetDimSize(n);
    std::vector<int> dates(n);
    for (int d = 0; d < n; ++d) dates[d] = first + d;
    dynamic_cast<CDate*>(axis)->SetDates(dates.data(), n, 0, kVariantInterval, nullptr);
    AnnounceChange(axis);
    return n;
}

}  // namespace testenv
