// The daily total water depth of a profile's segments and the profile's mean curve numbers.
// Both read their daily inputs as whole columns and write each output in one store.
#include "science/hydrology/water_depth.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/climate_year.h"
#include "science/hydrology/slope_from_cells.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/simulation/sim_cells.h"

namespace {

/// Falls back to the plain mean below this sum of weights.
constexpr double kLeastWeights = 1e-6;

// Compares with the marker exactly, so a value that is not a number passes as a value; DayWater
// therefore tests for finite numbers first.
bool HasValue(double value) { return value != kNoValueFloat; }

/// The water of a day: the no value when the precipitation has none; irrigation without a
/// value counts 0. A value that is not a number gives the no value and is told by bad.
double DayWater(double precip, double irrigation, bool& bad) {
    // The flag is only ever set here, never cleared, so one variable can gather the outcome of a
    // whole loop.
    if (!std::isfinite(precip) || !std::isfinite(irrigation)) {
        bad = true;
        return kNoValueFloat;
    }
    if (!HasValue(precip)) return kNoValueFloat;
    // With 10 mm of rain and irrigation without a value the day gets 10 mm; with 5 mm of
    // irrigation it gets 15 mm.
    return precip + (HasValue(irrigation) ? irrigation : 0);
}

// Stores at index 0 with the unit for plain numbers; a null output counts as unchanged.
int StoreSingle(CAttr* output, double value) {
    return output ? output->SetFloat(value, 0, 0, kVariantInterval, "U_NONE") : 0;
}

}  // namespace

bool SlopeCalculatedByCell(CSubObj* slope) {
    // The listing is tested first, so the choice is read only from a slope that has the parameter.
    return GetParamIfListed("SLOPE_APPROACH", slope) &&
           GetParamStr("SLOPE_APPROACH", slope, 0) == "SLOPE_APPROACH_BY_CELL";
}

// Gathers both means in one pass. Values 80 and 90 with weights 1 and 3 give a plain mean of 85
// and a weighted mean of (80 + 270) / 4 = 87.5.
DayMeans SegmentDayMeans(const std::vector<double>& values, const std::vector<double>& weights) {
    double sum = 0, weightSum = 0, weighted = 0;
    int count = 0;
    for (size_t d = 0; d < values.size(); ++d) {
        const double value = values[d];
        if (!HasValue(value)) continue;
        sum += value;
        ++count;
        // The length test must come before the read, because weights may end before values does.
        const double weight = d < weights.size() && weights[d] > kZeroBelow ? weights[d] : 0;
        weightSum += weight;
        weighted += weight * value;
    }
    DayMeans means;
    // Returns the zeros DayMeans starts with and keeps the division below from dividing by zero.
    if (count == 0) return means;
    means.plain = sum / count;
    // Weights that add up to almost nothing would make the quotient meaningless, so the plain mean
    // stands in.
    means.weighted = weightSum < kLeastWeights ? means.plain : weighted / weightSum;
    return means;
}

int FnSegSimDayTotalWaterDepth(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    // A slope calculated by cell takes both outputs from its cells' management days and must leave
    // before the climate is read here.
    if (SlopeCalculatedByCell(slope))
        return SlopeDailyFromCells(
            slope, {{"MAN_DAY_TOTAL_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_WATER_DEPTH", "U_INCH", kManagementDays},
                    {"MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", "U_INCH",
                     kManagementDays}});
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    if (days <= 0 || segments <= 0) return 0;
    CAttr* total = SizedOutput("SEG_SIM_DAY_TOTAL_WATER_DEPTH");
    CAttr* snowAdjusted = SizedOutput("SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH");

    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    const std::vector<double> precip = ClimateYearSeries(climate, "DAILY_PRECIP", "U_MM");
    const std::vector<double> snowPrecip = ClimateYearSeries(climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_MM");
    // One missing series is enough to blank both outputs, even if the other one is there.
    if (precip.empty() || snowPrecip.empty())
        return StoreNoClimate({total, snowAdjusted}, "MB_WATER_DEPTH_NO_CLIMATE_DAYS", slope);

    // The simulation's first day within the year, from which SimDayOfYear places each simulation
    // day in the climate's year.
    const int firstDay = WholeNumberAt(GetParamIfListed("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    CAttr* irrigation = GetParamIfListed("SEG_SIM_DAY_IRRIG_DEPTH", slope);
    // Widened before the multiplication, so that a long simulation with many segments doesn't
    // overflow an int.
    const size_t cells = static_cast<size_t>(days) * segments;
    std::vector<double> water(cells), snowWater(cells);
    std::vector<int> dayOfYear(days);
    // Worked out once, because the day of the year is the same for all segments. The climate
    // series are indexed with it directly, so its range has to match their length.
    for (int d = 0; d < days; ++d) dayOfYear[d] = SimDayOfYear(firstDay, d);
    bool bad = false;
    for (int s = 0; s < segments; ++s) {
        // A day without irrigation counts 0, in the same millimetres as the precipitation it is
        // added to.
        const std::vector<double> irrigated = DayColumn(irrigation, s, days, "U_MM", 0);
        for (int d = 0; d < days; ++d) {
            // Days run fastest and each segment fills a block of its own: with 365 days, day 10 of
            // segment 2 lies at 10 + 2 * 365 = 740.
            const size_t at = d + static_cast<size_t>(s) * days;
            water[at] = DayWater(precip[dayOfYear[d]], irrigated[d], bad);
            snowWater[at] = DayWater(snowPrecip[dayOfYear[d]], irrigated[d], bad);
        }
    }
    // Reported after the loops, so one message covers all days and segments; the days concerned
    // hold the no value.
    if (bad)
        AppMessageBox("MB_WATER_DEPTH_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return WriteValues(total, water, "U_MM") | WriteValues(snowAdjusted, snowWater, "U_MM");
}

// Averages each segment over its days first, then averages the segments by length. With lengths of
// 100 and 50 feet and means of 80 and 74 the result is (8000 + 3700) / 150 = 78.
int FnOverallAvgCN(CAttr*, CSubObj* slope) {
    CAttr* dayMean = GetOutputParam("AVG_DAY_WEIGHTED_CN");
    CAttr* eiMean = GetOutputParam("AVG_EI_WEIGHTED_CN");
    if (!slope) return 0;
    CAttr* lengths = GetParamIfListed("SEG_HORIZ", slope);
    const int segments = lengths ? lengths->GetCount() : 0;
    // The cumulative length at the last segment is the length of the whole slope, the divisor of
    // both means.
    const double slopeLength =
        segments > 0 ? lengths->GetFloat(segments - 1, 0, kVariantCumulative, "U_FOOT") : 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    CAttr* curveNumbers = GetParamIfListed("SEG_SIM_DAY_ADJUSTED_CN", slope);
    const std::vector<double> shares = AttrSeries(GetParamIfListed("SIM_DAY_EI", slope), "U_FRACTION");

    double byDay = 0, byErosivity = 0;
    for (int s = 0; s < segments; ++s) {
        const double length = lengths->GetFloat(s, 0, kVariantInterval, "U_FOOT");
        // Days without a curve number are filled with the no value, which SegmentDayMeans skips; a
        // default of 0 would pull the mean down.
        const DayMeans means = SegmentDayMeans(DayColumn(curveNumbers, s, days, nullptr, kNoValueFloat), shares);
        byDay += means.plain * length;
        byErosivity += means.weighted * length;
    }
    // Guards the division: a slope without length stores 0 for both means.
    const bool hasLength = slopeLength > kZeroBelow;
    return StoreSingle(dayMean, hasLength ? byDay / slopeLength : 0) |
           StoreSingle(eiMean, hasLength ? byErosivity / slopeLength : 0);
}

// Works like the segment calculation, but in inches, for a single column of management days, and
// with temperature and erosivity carried along.
int FnManDayTotalWaterDepth(CAttr*, CSubObj* combo) {
    CAttr* total = SizedOutput("MAN_DAY_TOTAL_WATER_DEPTH", combo);
    CAttr* snowAdjusted = SizedOutput("MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", combo);
    CAttr* temperature = SizedOutput("MAN_DAY_TEMPERATURE", combo);
    CAttr* erosivity = SizedOutput("MAN_DAY_EROSIVITY", combo);
    if (!combo) return 0;
    const bool external = ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL";
    const int manDays =
        GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    const std::vector<double> precip = ClimateYearSeries(climate, "DAILY_PRECIP", "U_INCH");
    const std::vector<double> snowPrecip = ClimateYearSeries(climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_INCH");
    const std::vector<double> temps = ClimateYearSeries(climate, "DAILY_TEMP", "U_DEGREE_C");
    const std::vector<double> storms = ClimateYearSeries(climate, "EI_DAILY_AMOUNT", "U_ENGLISH_EROS_STORM");
    // All four series are required, even for an external combination that uses only temperature
    // and erosivity. The test comes before the day count, so a missing climate is reported without
    // management days too.
    if (precip.empty() || snowPrecip.empty() || temps.empty() || storms.empty())
        return StoreNoClimate({total, snowAdjusted, temperature, erosivity}, "MB_WATER_DEPTH_NO_CLIMATE_DAYS", combo);
    if (manDays <= 0) return 0;

    CAttr* irrigation = external ? nullptr : GetParamIfListed("MAN_DAY_IRRIG_DEPTH", combo);
    const std::vector<double> irrigated = AttrSeries(irrigation, "U_INCH");
    // The vectors start at 0, which is what an external combination stores as its water.
    std::vector<double> water(manDays), snowWater(manDays), dayTemps(manDays), dayStorms(manDays);
    bool bad = false;
    for (int m = 0; m < manDays; ++m) {
        // Places the management day in the climate's year; the four climate series are read at
        // this same index.
        const int y = ComboManDayOfYear(combo, m);
        dayTemps[m] = temps[y];
        dayStorms[m] = storms[y];
        // Temperature and erosivity are already set at this point, so skipping the rest leaves
        // only the two water columns at 0.
        if (external) continue;
        // Days beyond the end of the irrigation series, or all days if there is none, get no
        // irrigation.
        const double irrigation = m < static_cast<int>(irrigated.size()) ? irrigated[m] : 0;
        water[m] = DayWater(precip[y], irrigation, bad);
        snowWater[m] = DayWater(snowPrecip[y], irrigation, bad);
    }
    if (bad)
        AppMessageBox("MB_WATER_DEPTH_NOT_FINITE", CSubObj::GetFilename(combo).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return WriteValues(total, water, "U_INCH") | WriteValues(snowAdjusted, snowWater, "U_INCH") |
           WriteValues(temperature, dayTemps, "U_DEGREE_C") | WriteValues(erosivity, dayStorms, "U_ENGLISH_EROS_STORM");
}

// Does its own summing instead of calling SegmentDayMeans, because the weights belong to days of
// the year while the curve numbers belong to simulation days.
int FnComboOverallAvgCN(CAttr*, CSubObj* combo) {
    CAttr* dayMean = GetOutputParam("COMBO_AVG_DAY_WEIGHTED_CN");
    CAttr* eiMean = GetOutputParam("COMBO_AVG_EI_WEIGHTED_CN");
    if (!combo) return 0;
    // A combination that doesn't list its simulation days counts as having none, and both means
    // are stored as 0.
    const int days = GetParamIfListed("COMBO_DAY_IN_SIM", combo) ? GetParamSize("COMBO_DAY_IN_SIM", combo) : 0;
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    if (climate) GetParamIfListed("DAILY_PRECIP", climate);
    GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo);
    const std::vector<double> shares = climate ? AttrSeries(GetParamIfListed("EI_DAILY_IN_USE", climate), nullptr)
                                               : std::vector<double>();
    const std::vector<double> curveNumbers = AttrSeries(GetParamIfListed("SIM_DAY_ADJUSTED_CN", combo), "U_NONE");
    double sum = 0, weightSum = 0, weighted = 0;
    int count = 0;
    // Bounded by both the day count and the series, since the curve numbers may hold fewer days
    // than the simulation.
    for (int d = 0; d < days && d < static_cast<int>(curveNumbers.size()); ++d) {
        const double value = curveNumbers[d];
        if (!HasValue(value)) continue;
        sum += value;
        ++count;
        // Turns the simulation day into the day of the year at which its share of erosivity is
        // kept; a simulation of several years uses the same shares again.
        const int y = ComboDayOfYear(combo, d);
        // A day without a share weighs 0 but still counts in the plain mean.
        const double weight = y < static_cast<int>(shares.size()) && HasValue(shares[y]) ? shares[y] : 0;
        weightSum += weight;
        weighted += weight * value;
    }
    // Unlike SegmentDayMeans, the weighted mean doesn't fall back to the plain one: without any
    // weight it is 0.
    return StoreSingle(dayMean, count > 0 ? sum / count : 0) |
           StoreSingle(eiMean, weightSum > kZeroBelow ? weighted / weightSum : 0);
}
