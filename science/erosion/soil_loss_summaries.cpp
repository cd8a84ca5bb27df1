// Erosion work and soil-loss summaries of a slope's segments.
#include "science/erosion/soil_loss_summaries.h"

#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"

namespace {

// Reduces the yearly soil loss of the segments to erosion work and to a total with tillage, and
// adds up one segment's daily values. The two Fn functions read whole series in fixed units, let
// the soil-loss series set the number of segments and take entries missing from the other series
// as 0. SegSimDayDetachPortion works separately on a daily attribute that has already been stored.
constexpr double kGravity = 9.80665;  // m/s^2
constexpr const char* kWorkUnit = "U_JOULE_P_M2";
constexpr const char* kRateUnit = "U_TON_P_AC_YR";

}  // namespace

double SegSimDayDetachPortion(int row, int count, CAttr* attr, const char* unit) {
    if (!attr || count <= 0) return 0;
    double sum = 0;
    for (double value : DayColumn(attr, row, count, unit, kNoValueFloat))
        if (!FloatEqualTol(kNoValueFloat, value, -0.01)) sum += value;
    return sum;
}

int FnErosionWork(CAttr*, CSubObj* slope) {
    CAttr* segWork = SizedOutput("SEG_EROSION_WORK");
    CAttr* slopeWork = SizedOutput("SLOPE_EROSION_WORK");
    if (!slope) return -1;
    GetParam("CLIMATE_PTR", slope);
    const std::vector<double> loss = AttrSeries(GetParam("SEG_SOIL_LOSS", slope), "U_KG_P_M2_YR");
    const std::vector<double> top = AttrSeries(GetParam("SEG_LENGTH_TO_TOP", slope), "U_METER");
    const std::vector<double> bottom = AttrSeries(GetParam("SEG_LENGTH_TO_BOTTOM", slope), "U_METER");
    const std::vector<double> height =
        AttrSeries(GetParam("SEG_VERT_DIST_CENTROID_TO_SECTION_BOTTOM", slope), "U_METER");
    const size_t segments = loss.size();
    std::vector<double> work(segments, 0.0);
    double totalLength = 0, totalWork = 0;
    for (size_t i = 0; i < segments; ++i) {
        const double length = (i < bottom.size() ? bottom[i] : 0) - (i < top.size() ? top[i] : 0);
        // Skipping the segment leaves its work at 0 and avoids dividing by its length below.
        if (length == 0) continue;
        // Work per metre of slope width. A loss of 2 kg/m2 over 50 m at a height of 3 m gives
        // about 2942 J/m, and dividing by the length gives 58.8 J/m2.
        const double w = loss[i] * length * kGravity * (i < height.size() ? height[i] : 0);
        work[i] = w / length;
        totalLength += length;
        totalWork += w;
    }
    int result = segWork ? WriteValues(segWork, work, kWorkUnit) : 0;
    // The slope's value is the mean weighted by length, not the plain mean of the segments.
    if (slopeWork) result |= WriteValues(slopeWork, {totalLength != 0 ? totalWork / totalLength : 0}, kWorkUnit);
    return result;
}

int FnSegTotalSoilLossPerArea(CAttr*, CSubObj* slope) {
    CAttr* total = SizedOutput("SEG_TOTAL_SOIL_LOSS_PER_AREA");
    if (!slope) return -1;
    const std::vector<double> loss = AttrSeries(GetParam("SEG_SOIL_LOSS", slope), kRateUnit);
    const std::vector<double> tillage = AttrSeries(GetParam("SEG_TILL_TRANS_PER_AREA", slope), kRateUnit);
    if (loss.empty() || !total) return 0;
    std::vector<double> sums(loss.size());
    for (size_t i = 0; i < loss.size(); ++i) sums[i] = loss[i] + (i < tillage.size() ? tillage[i] : 0);
    return WriteValues(total, sums, kRateUnit);
}
