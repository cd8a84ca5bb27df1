// The fall height of a vegetation's growth chart from the canopy's shape, density and its
// top and bottom heights on each growth-chart date.
#include <algorithm>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/vegetation/veg_tools.h"

namespace {

struct Coefficient {
    const char* text;
    double value;
};

const Coefficient kShapes[] = {
    {"ROUND", 0.29}, {"RECT", 0.33}, {"TRI", 0.25}, {"INV_TRI", 0.5}, {"DIAMOND", 0.29}};
const Coefficient kDensities[] = {
    {"TOP", 1.33}, {"TOWARD_TOP", 1.165}, {"UNIFORM", 1.0}, {"TOWARD_BOTTOM", 0.875}, {"BOTTOM", 0.75}};

/// The coefficient of a text in the table; -1 when it has none.
template <size_t N>
double CoefficientOf(const Coefficient (&table)[N], const std::string& text) {
    for (const Coefficient& entry : table)
        if (text == entry.text) return entry.value;
    return -1.0;
}

/// The shape and density coefficients of every row of the canopy description.
struct CanopyRows {
    std::vector<double> days, shape, density;
};

CanopyRows ReadCanopyRows(CSubObj* tool) {
    CanopyRows rows;
    CAttr* days = GetParam("CANOPY_SHAPE_DATES_2", tool);
    const int count = days ? days->GetCount() : 0;
    for (int j = 0; j < count; ++j) {
        rows.days.push_back(days->GetIntAt(j, 0));
        rows.shape.push_back(GetCanopyShapeCoeff(GetParamStr("CANOPY_SHAPE_BY_DATE_2", tool, j)));
        rows.density.push_back(GetCanopyDensDistCoeff(GetParamStr("CANOPY_DENS_DIST_BY_DATE_2", tool, j)));
    }
    return rows;
}

/// Shape x density on day d: the row below the interval of description dates that holds d,
/// interpolated towards the row above; a day outside every interval takes the last row.
double ShapeTimesDensity(const CanopyRows& rows, double d) {
    const int m = static_cast<int>(rows.days.size());
    double prev = rows.days[0], cur = rows.days[0];
    int j = 0;
    for (; j < m; ++j) {
        prev = rows.days[j > 0 ? j - 1 : 0];
        cur = rows.days[j];
        if (prev <= d && d <= cur) break;
    }
    int lower = j > 0 ? j - 1 : 0;
    if (j == m) {  // no interval holds the day
        j = lower = m - 1;
        cur = d;
    }
    double shape = rows.shape[lower], density = rows.density[lower];
    if (cur - prev > 1e-5) {
        const double f = (d - prev) / (cur - prev);
        shape += (rows.shape[j] - shape) * f;
        density += (rows.density[j] - density) * f;
    }
    return shape * density;
}

}  // namespace

double GetCanopyShapeCoeff(const std::string& shape) {
    const double value = CoefficientOf(kShapes, shape);
    if (value < 0) AppMessageBox("MB_BAD_CANOPY_SHAPE", "GetCanopyShapeCoeff()", "", 0, 0);
    return value;
}

double GetCanopyDensDistCoeff(const std::string& density) {
    const double value = CoefficientOf(kDensities, density);
    if (value < 0) AppMessageBox("MB_BAD_CANOPY_DENS_DIST", "", "", 0, 0);
    return value;
}

int FnAdjustedFallHeight(CAttr*, CSubObj* tool) {
    auto* vegetation = tool ? dynamic_cast<CSubObj*>(tool->GetOwner()) : nullptr;
    CAttr* vegDates = vegetation ? GetParam("VEG_DATE", vegetation) : nullptr;
    CAttr* dates = GetOutputParam("DUMMY_VEG_DATES");
    auto* heights = dynamic_cast<CFloat*>(GetOutputParam("ADJUSTED_FALL_HEIGHT"));
    if (!vegDates || !dates || !heights) return 0;
    const int n = vegDates->GetCount();
    dates->SetDimSize(n);
    if (n == 0) return 0;

    const CanopyRows rows = ReadCanopyRows(tool);
    CAttr* top = GetParam("MAX_CANOPY_HEIGHT", tool);
    CAttr* bottom = GetParam("MIN_CANOPY_HEIGHT", tool);
    if (rows.days.empty())  // once per vegetation: the function runs for each output it binds
        AppMessageBox("MB_NO_CANOPY_SHAPE_DATES", CSubObj::GetFilename(vegetation).c_str(), "",
                      MSG_ONCE_PER_ARGS, 0);
    int result = 0;
    std::vector<double> fallHeights(n, kNoValueFloat);
    for (int i = 0; i < n; ++i) {
        const int d = vegDates->GetIntAt(i, 0);
        result |= CAttr::SetIntAt(dates, d, i, 0);
        const double high = top ? top->GetFloat(i, 0, kVariantInterval, "U_FOOT") : kNoValueFloat;
        const double low = bottom ? bottom->GetFloat(i, 0, kVariantInterval, "U_FOOT") : kNoValueFloat;
        if (rows.days.empty() || high == kNoValueFloat || low == kNoValueFloat) continue;
        fallHeights[i] = low + (std::max(high, low) - low) * ShapeTimesDensity(rows, d);
    }
    return result | heights->SetFloats(fallHeights.data(), n, 0, kVariantInterval, "U_FOOT");
}
