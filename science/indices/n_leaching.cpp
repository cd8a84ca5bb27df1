// The nitrogen leaching index of a profile, computed on its leaching sub-object.
#include "science/indices/n_leaching.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/indices/index_params.h"

namespace {

// Computes a leaching index in three steps that meet through parameters of one sub-object: a
// percolation index from the annual precipitation and the soils' hydrologic classes, a seasonal
// index from the share of precipitation that falls in the cold, and their product. Each step needs
// the profile that owns the sub-object and returns -1 without one. The first two read that
// profile's climate.
CSubObj* ClimateOf(CSubObj* profile) { return ObjectAt(GetParam("CLIMATE_PTR", profile), 0); }

}  // namespace

PercolationConstants PercolationConstantsOf(const char* hydrologicClass) {
    struct Row {
        const char* name;
        PercolationConstants constants;
    };
    static const Row kRows[] = {
        {"HYDROLOGIC_CLASS_LOW_RO", {10.28, 15.43}},
        {"HYDROLOGIC_CLASS_MOD_LOW_RO", {15.05, 22.57}},
        {"HYDROLOGIC_CLASS_MOD_HIGH_RO", {19.53, 29.29}},
        {"HYDROLOGIC_CLASS_HIGH_RO", {22.67, 34}},
    };
    for (const Row& row : kRows)
        if (hydrologicClass && std::strcmp(hydrologicClass, row.name) == 0) return row.constants;
    // A null or unlisted class, such as the empty text of a missing soil, ends here with the
    // struct's own defaults.
    return {};
}

double PercolationIndex(double annualPrecip, const PercolationConstants& c) {
    // Without this cut-off the square below would turn a shortfall into a positive index. With a =
    // 10 and b = 15, 40 inches give 30 * 30 / 55, about 16.4.
    if (annualPrecip <= c.a) return 0;
    const double excess = annualPrecip - c.a;
    return excess * excess / (c.b + annualPrecip);
}

int FnNLeachIndexPercolationIndex(CAttr*, CSubObj* index) {
    CAttr* out = FnOutput("N_LEACHING_PERCOLATION_INDEX");
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    CSubObj* climate = ClimateOf(profile);
    const double precip = climate ? ValueOr(GetParam("ANNUAL_PPT", climate), 0, "U_INCH", 0) : 0;
    CAttr* soils = GetParam("SOIL_PTR", profile);
    CAttr* lengths = GetParam("SOIL_HORIZ", profile);
    double weights = 0, weighted = 0;
    for (int i = 0, count = soils ? soils->GetCount() : 0; i < count; ++i) {
        CSubObj* soil = ObjectAt(soils, i);
        const std::string hydClass = soil ? GetParamStr("HYDROLOGIC_CLASS", soil, 0) : std::string();
        const double w = ValueOr(lengths, i, "U_FOOT", 0);
        weights += w;
        // The index is not linear in its constants, so it is worked out for each soil and then
        // averaged by length: 100 ft at 4 and 300 ft at 8 give 2800 / 400 = 7.
        weighted += w * PercolationIndex(precip, PercolationConstantsOf(hydClass.c_str()));
    }
    return out ? WriteValues(out, {weights > kZeroBelow ? weighted / weights : 0.0}, "U_NONE") : 0;
}

int FnNLeachIndexSeasonalIndex(CAttr*, CSubObj* index) {
    CAttr* seasonal = FnOutput("N_LEACHING_SEASONAL_INDEX");
    CAttr* coldOut = FnOutput("N_LEACHING_FALL_WINTER_PPT");
    CSubObj* profile = OwnerSlope(index);
    if (!profile) return -1;
    const double cutoff = ValueOr(GetParam("N_LEACHING_FALL_WINTER_TEMP_CUTOFF", index), 0, "U_DEGREE_F", 0);
    CSubObj* climate = ClimateOf(profile);
    std::vector<double> precip, temp;
    if (climate) {
        precip = AttrSeries(GetParam("PRECIP", climate), "U_INCH");
        temp = AttrSeries(GetParam("TEMP", climate), "U_DEGREE_F");
    }
    double total = 0, cold = 0;
    for (size_t i = 0; i < precip.size(); ++i) {
        total += precip[i];
        // A temperature equal to the cutoff counts as cold. Precipitation past the end of the
        // temperature series adds to the total alone.
        if (i < temp.size() && temp[i] <= cutoff) cold += precip[i];
    }
    // Without precipitation the share of the cold months is not defined.
    double value = kNoValueFloat;
    if (total > kZeroBelow)
        value = std::cbrt(2 * cold / total);
    else
        AppMessageBox("MB_N_LEACHING_NO_PRECIPITATION", profile->GetFilename().c_str(), nullptr, MSG_ONCE_PER_ARGS);
    int result = 0;
    if (coldOut) result |= WriteValues(coldOut, {cold}, "U_INCH");
    if (seasonal) result |= WriteValues(seasonal, {value}, "U_NONE");
    return result;
}

int FnNLeachIndexResult(CAttr*, CSubObj* index) {
    CAttr* out = FnOutput("N_LEACHING_INDEX_RESULT");
    if (!OwnerSlope(index)) return -1;
    const double percolation = ValueOr(GetParam("N_LEACHING_PERCOLATION_INDEX", index), 0, "U_NONE", 0);
    // The fallback differs from the percolation index's 0 so that a missing seasonal index leaves
    // the result without value instead of making it 0.
    const double seasonal = ValueOr(GetParam("N_LEACHING_SEASONAL_INDEX", index), 0, "U_NONE", kNoValueFloat);
    return out ? WriteValues(out, {seasonal == kNoValueFloat ? kNoValueFloat : percolation * seasonal}, "U_NONE") : 0;
}
