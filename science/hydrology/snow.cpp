// The snow pack and snowmelt of a profile's segments, day by day.
#include "science/hydrology/snow.h"

#include <algorithm>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/climate_year.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/seg_day_helpers.h"

namespace {

/// Above this all precipitation is rain; at or below the cold limit all of it is snow (°F).
constexpr double kRainTemp = 34;
constexpr double kSnowTemp = 24;
/// The melt threshold rises from kSnowTemp on bare ground by this under full canopy (°F).
constexpr double kCanopyThresholdRise = 8;
/// Melt per degree above the threshold, and per degree above kRainTemp and inch of rain (in).
constexpr double kMeltPerDegree = 0.1;
constexpr double kRainMeltPerDegreeInch = 0.007;

CSubObj* OwnerOf(CSubObj* object) { return object ? dynamic_cast<CSubObj*>(object->GetOwner()) : nullptr; }

/// Sizes a label output of the sub-object to a dimension of its owner and numbers it from 1.
int SizeToOwner(CSubObj* snow, const char* output, const char* ownerDimension) {
    CSubObj* owner = OwnerOf(snow);
    if (!owner) return -1;
    const int size = GetParamSize(ownerDimension, owner);
    CAttr* labels = GetOutputParam(output);
    if (!labels) return 1;
    labels->SetDimSize(size);
    FnIndexFromOne(labels, snow);
    return 1;
}

/// One pass over the days from a pack, leaving in pack what is left on the last day; each day
/// stored into days when it is given.
void RunDays(double& pack, const std::vector<double>& precip, const std::vector<double>& temp,
             const std::vector<double>& canopy, int firstDay, int count, SnowDays* days) {
    for (int i = 0; i < count; ++i) {
        const int dayOfYear = SimDayOfYear(firstDay, i);
        const double cover = i < static_cast<int>(canopy.size()) && canopy[i] != kNoValueFloat ? canopy[i] : 0;
        const double melt = SnowModelDay(pack, precip[dayOfYear], temp[dayOfYear], cover);
        if (days) {
            days->depth[i] = pack;
            days->melt[i] = melt;
        }
    }
}

}  // namespace

double SnowModelDay(double& pack, double precip, double temp, double canopy) {
    double snowfall = 0;
    if (temp <= kSnowTemp)
        snowfall = precip;
    else if (temp <= kRainTemp)
        snowfall = (kRainTemp - temp) / 10 * precip;
    pack += snowfall;
    const double threshold = kSnowTemp + kCanopyThresholdRise * canopy / 100;
    double potential = temp >= threshold ? (temp - threshold) * kMeltPerDegree : 0;
    if (temp >= kRainTemp) potential += (temp - kRainTemp) * kRainMeltPerDegreeInch * precip;
    const double melt = std::min(pack, potential);
    pack -= melt;
    return melt;
}

SnowDays SnowSegmentDays(const std::vector<double>& precip, const std::vector<double>& temp,
                         const std::vector<double>& canopy, int firstDay, int days) {
    SnowDays result;
    if (days <= 0) return result;
    result.depth.resize(days);
    result.melt.resize(days);
    double pack = 0;
    RunDays(pack, precip, temp, canopy, firstDay, days, nullptr);
    RunDays(pack, precip, temp, canopy, firstDay, days, &result);
    return result;
}

int FnSnowSegment(CAttr*, CSubObj* snow) { return SizeToOwner(snow, "SNOW_SEGMENT", "SEGMENT"); }

int FnSnowDayInSim(CAttr*, CSubObj* snow) { return SizeToOwner(snow, "SNOW_DAY_IN_SIM", "DAY_IN_SIM"); }

int FnSegSimDaySnowDepth(CAttr*, CSubObj* snow) {
    if (!snow) return 0;
    const int segments = GetParamSize("SNOW_SEGMENT", snow);
    const int days = GetParamSize("SNOW_DAY_IN_SIM", snow);
    if (segments <= 0) return 0;
    CAttr* depthOut = SizedOutput("SEG_SIM_DAY_SNOW_DEPTH");
    CAttr* meltOut = SizedOutput("SEG_SIM_DAY_SNOWMELT_DEPTH");

    CSubObj* slope = OwnerOf(snow);
    CSubObj* climate = slope ? GetParamPtr("CLIMATE_PTR", slope) : nullptr;
    const bool snowAdjusted = climate && GetParamIfListed("DAILY_RAINFALL_TO_USE", climate) &&
                              GetParamStr("DAILY_RAINFALL_TO_USE", climate, 0) ==
                                  "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN";
    const std::vector<double> precip =
        ClimateYearSeries(climate, snowAdjusted ? "DAILY_SNOW_ADJUSTED_PRECIP" : "DAILY_PRECIP", "U_INCH");
    const std::vector<double> temp = ClimateYearSeries(climate, "DAILY_TEMP", "U_DEGREE_F");
    if (precip.empty() || temp.empty())
        return StoreNoClimate({depthOut, meltOut}, "MB_SNOW_NO_CLIMATE_DAYS", slope ? slope : snow);

    const int firstDay = WholeNumberAt(GetParamIfListed("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    CAttr* canopy = GetParamIfListed("SEG_SIM_DAY_CANOPY_COVER", slope);
    const size_t cells = static_cast<size_t>(days) * segments;
    std::vector<double> depth(cells), melt(cells);
    for (int s = 0; s < segments; ++s) {
        const SnowDays segment =
            SnowSegmentDays(precip, temp, DayColumn(canopy, s, days, "U_PERCENT", 0), firstDay, days);
        std::copy(segment.depth.begin(), segment.depth.end(), depth.begin() + static_cast<size_t>(s) * days);
        std::copy(segment.melt.begin(), segment.melt.end(), melt.begin() + static_cast<size_t>(s) * days);
    }
    return WriteValues(depthOut, depth, "U_INCH") | WriteValues(meltOut, melt, "U_INCH");
}
