// The daily erodibility of the segments and soil layers of a slope.
#include "science/slope/erod_daily.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/slope_cells.h"
#include "science/common/slope_params.h"
#include "science/common/constants.h"
#include "science/hydrology/slope_from_cells.h"
#include "science/simulation/sim_cells.h"

namespace {

constexpr double kWarmAbove = 40;  ///< °F: warmer days make the warm-day means
// The thaw search, the choice of formula in DayRatio and the exponent of ErodColdRatio share this
// limit; a day at exactly 30 counts as not cold in all three.
constexpr double kColdBelow = 30;constexpr const char* kErodUnit = "U_ENGLISH_EROD";
constexpr const char* kInvariant = "TIME_VARYING_EROD_CHOICE_INVARIANT";
constexpr const char* kAboutLocation = "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_LOCATION";
constexpr const char* kAboutReference = "TIME_VARYING_EROD_CHOICE_VARIES_ABOUT_REFERENCE";

/// The model coefficients of the ratio.
struct ErodCoeffs {
    double refTemp, refPrecip, low, high;
};

/// The coefficients through the reader of the object's coefficient object (a slope's or a
/// combination's).
ErodCoeffs ReadCoeffs(CSubObj* object, double (*coeff)(CSubObj*, const char*, const char*) = SlopeModelCoeff) {
    return {coeff(object, "ERV_COEFF_TIME_VARYING_K_REF_TEMP", "U_DEGREE_F"),
            coeff(object, "ERV_COEFF_TIME_VARYING_K_REF_PPT", nullptr),
            coeff(object, "ERV_COEFF_TIME_VARYING_K_LOW_CUTOFF", "U_FRACTION"),
            coeff(object, "ERV_COEFF_TIME_VARYING_K_HIGH_CUTOFF", "U_FRACTION")};
}

/// The slope's climate as the erodibility reads it.
struct ClimateInputs {
    CSubObj* climate = nullptr;
    // When set, each soil keeps its plain erodibility with ratio 1, so the daily series need not
    // be complete.
    bool frozen = false;
    bool complete = false;  ///< temperatures and precipitation for every day of the year
    ErodClimate stats;
};


ClimateInputs ReadClimate(CSubObj* object, const char* climatePtr = "CLIMATE_PTR") {
    ClimateInputs inputs;
    CAttr* pointer = GetParam(climatePtr, object);
    inputs.climate = pointer && pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr;
    // Leaves complete false and the statistics at their defaults; callers test climate before
    // anything else.
    if (!inputs.climate) return inputs;
    inputs.frozen = GetParamBool("CHOOSE_FROZEN_EI", inputs.climate, 0) == 1;
    std::vector<double> temp = AttrSeries(GetParam("DAILY_TEMP", inputs.climate), "U_DEGREE_F");
    std::vector<double> precip = AttrSeries(GetParam("DAILY_PRECIP", inputs.climate), "U_INCH");
    // Precipitation must be at least as long as temperature because ErodClimateStats indexes both
    // by the temperature's days. The sizes have to be tested here, before the vectors are moved
    // away.
    inputs.complete = temp.size() >= kYearDays && precip.size() >= temp.size();
    if (inputs.complete) inputs.stats = ErodClimateStats(std::move(temp), std::move(precip));
    return inputs;
}

/// A climate the calculation cannot use: every output gets the no value, the message told once
/// per object.
int NoClimate(CSubObj* object, const std::vector<CAttr*>& outputs, const char* message = "MB_EROD_NO_CLIMATE_DAYS") {
    AppMessageBox(message, CSubObj::GetFilename(object).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    RArray<CAttr*> list;
    for (CAttr* output : outputs)
        if (output) list.Add(output);
    int result = 0;
    AttrsSetNoValue(list, result);
    return result;
}

/// The soil of a segment: its erodibility (0 without a soil) and its time-varying choice (the
/// listing default for a text outside the choices; empty when it holds none).
struct SegSoil {
    double erodibility = 0;
    std::string choice;
};

SegSoil ReadSegSoil(CAttr* segSoil, int segment) {
    SegSoil result;
    CSubObj* soil = segSoil && segment < segSoil->GetCount() ? segSoil->GetObj(segment) : nullptr;
    if (!soil) return result;
    // A negative erodibility counts as 0.
    if (CAttr* k = GetParam("ERODIBILITY", soil); k && k->GetCount() > 0)
        result.erodibility = std::max(0.0, k->GetFloat(0, 0, kVariantInterval, kErodUnit));
    if (CAttr* choice = GetParam("TIME_VARYING_EROD_CHOICE", soil); choice && !choice->GetStr(0).empty())
        result.choice = ChoiceOrDefault(choice);
    return result;
}

// Any other choice, the empty one included, means a constant erodibility with ratio 1.
bool Varies(const std::string& choice) {
    return choice == kAboutLocation || choice == kAboutReference;
}

ErodReference ReferenceFor(const std::string& choice, const ErodClimate& climate, const ErodCoeffs& coeffs) {
    ErodReference ref;
    ref.low = coeffs.low;
    ref.high = coeffs.high;
    if (choice == kAboutLocation) {
        // Without warm days there are no means to compare with, so the ratio is fixed at 1 and the
        // location's temperature and precipitation below are not used.
        ref.unit = !climate.hasWarmDays;
        ref.temp = climate.warmTemp;
        ref.precip = climate.warmPrecip;
    } else {
        ref.temp = coeffs.refTemp;
        ref.precip = coeffs.refPrecip;
    }
    return ref;
}

/// The ratio of a day: the warm-day ratio at or above 30 °F, the cold-day ratio below.
double DayRatio(const ErodConstants& k, double temp, double precip, const ErodReference& ref, double thaw) {
    // Below the limit precipitation plays no part: the day scales the thaw ratio, which the caller
    // works out beforehand from the same reference.
    return temp < kColdBelow ? ErodColdRatio(temp, thaw) : ErodRatio(k, temp, precip, ref);
}

// The no value must not be multiplied, so it passes through unchanged. The flag is only ever set
// here, so one flag can gather the state of a whole run for a single ReportUndefined after the
// loop.
double Scaled(double ratio, double erodibility, bool& undefined) {
    if (ratio == kNoValueFloat) {
        undefined = true;
        return kNoValueFloat;
    }
    return ratio * erodibility;
}

void ReportUndefined(CSubObj* slope, bool undefined) {
    if (undefined)
        AppMessageBox("MB_EROD_REFERENCE_NOT_POSITIVE", CSubObj::GetFilename(slope).c_str(), nullptr,
                      MSG_ONCE_PER_ARGS, 0);
}



/// The cell branch: the three outputs from the combinations of the slope's simulation.
int SimDayErodFromCells(CSubObj* slope) {
    CFn* fn = GetCurrentCalcFn();
    RArray<CAttr*> outputs;
    if (fn) fn->GetAffectedAttrs(outputs);
    const std::pair<const char*, const char*> copies[] = {
        {"MAN_DAY_ERODIBILITY", "SEG_SIM_DAY_ERODIBILITY"},
        {"MAN_DAY_EROD_NO_IRRIG", "SEG_SIM_DAY_EROD_NO_IRRIG"},
        {"MAN_DAY_ERODIBILITY_RATIO", "SEG_SIM_DAY_ERODIBILITY_RATIO"},
    };
    int result = 0;
    for (const auto& [source, target] : copies) {
        const char* unit = std::string(target) == "SEG_SIM_DAY_ERODIBILITY_RATIO" ? "U_NONE" : kErodUnit;
        const int copied = SlopeCellsSetDaily(source, SizedOutput(target), unit, unit, -1, 1.0, outputs, slope);
        // A negative result ends the function at once, before the later outputs are copied and
        // before AttrsSetNoValue runs; other results are joined by a bitwise or.
        if (copied < 0) return -1;
        result |= copied;
    }
    AttrsSetNoValue(outputs, result);
    return result;
}

}  // namespace

// One pass gathers the warm-day means and the day of the year's last thaw. The precipitation must
// have at least as many days as the temperature.
ErodClimate ErodClimateStats(std::vector<double> temp, std::vector<double> precip) {
    ErodClimate climate;
    climate.temp = std::move(temp);
    climate.precip = std::move(precip);
    const int days = static_cast<int>(climate.temp.size());
    int warm = 0;
    double tempSum = 0, precipSum = 0;
    // The year is treated as a circle: if its last day is below 30, a first day at 35 is a thaw
    // and thawDay becomes 0.
    bool cold = days > 0 && climate.temp[days - 1] < kColdBelow;
    for (int k = 0; k < days; ++k) {
        const double t = climate.temp[k];
        if (t > kWarmAbove) {
            ++warm;
            tempSum += t;
            precipSum += climate.precip[k];
        }
        if (t < kColdBelow) {
            cold = true;
        } else if (cold) {
            // Later thaws overwrite earlier ones. Temperatures 25, 35, 28, 33 set thawDay to 1 and
            // then to 3. A year that is cold throughout, or never cold, leaves the default.
            climate.thawDay = k;
            cold = false;
        }
    }
    climate.hasWarmDays = warm > 0;
    // The means stay at their defaults when no day is above 40, which also avoids dividing by
    // zero; ReferenceFor relies on hasWarmDays to tell the two cases apart.
    if (warm > 0) {
        climate.warmTemp = tempSum / warm;
        climate.warmPrecip = precipSum / warm;
    }
    return climate;
}

double ErodRatio(const ErodConstants& k, double temp, double precip, const ErodReference& ref) {
    // This has to come before the test of the reference values, or a location without warm days
    // could come out as undefined instead of 1.
    if (ref.unit) return 1.0;
    // Both values are divisors below. The negated form also rejects NaN, which a plain "less or
    // equal" test would let through.
    if (!(ref.temp > kZeroBelow) || !(ref.precip > kZeroBelow)) return kNoValueFloat;
    double r = k.a - k.b * temp / ref.temp + k.c * precip / ref.precip;
    // With limits of 0.4 and 2, say, 2.5 becomes 2 and 0.1 becomes 0.4. The lower limit is applied
    // last, so it wins if the two ever cross.
    r = std::min(r, ref.high);
    return std::max(r, ref.low);
}

// Takes the thaw day's precipitation from the climate even when the caller works with water
// depths. It can return the no value, which ErodColdRatio passes on.
double ErodThawRatio(const ErodConstants& k, const ErodClimate& climate, const ErodReference& ref) {
    if (climate.thawDay < 0) return 1.0;
    return ErodRatio(k, climate.temp[climate.thawDay], climate.precip[climate.thawDay], ref);
}

// The ratio decays from the thaw ratio as the day gets colder: at 30 the factor is 1, at 25 it is
// exp(-1), about 0.37. The cutoffs are not applied again, so a very cold day can fall below the
// low one.
double ErodColdRatio(double temp, double thawRatio) {
    return thawRatio == kNoValueFloat ? kNoValueFloat : std::exp(-0.2 * (kColdBelow - temp)) * thawRatio;
}

int FnSegErodDaily(CAttr*, CSubObj* slope) {
    CAttr* out = SizedOutput("SEG_EROD_DAILY");
    if (!out || !slope) return -1;
    const ClimateInputs climate = ReadClimate(slope);
    // The added 1 keeps the result nonzero whatever NoClimate returns. A frozen-soil climate
    // passes even with an incomplete series because the loop below never reads it.
    if (!climate.climate || (!climate.frozen && !climate.complete)) return NoClimate(slope, {out}) | 1;
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    const ErodCoeffs coeffs = ReadCoeffs(slope);
    const int segments = out->Dims().GetSize(1);
    bool undefined = false;
    // One buffer serves all segments; both branches below overwrite every day, so nothing carries
    // over from the previous segment.
    std::vector<double> days(kYearDays);
    CBulkWrite write(out, kErodUnit);
    for (int s = 0; s < segments; ++s) {
        const SegSoil soil = ReadSegSoil(segSoil, s);
        if (climate.frozen || !Varies(soil.choice)) {
            std::fill(days.begin(), days.end(), soil.erodibility);
        } else {
            const ErodReference ref = ReferenceFor(soil.choice, climate.stats, coeffs);
            // Reference and thaw ratio depend on the segment's soil choice but not on the day, so
            // they are worked out once, outside the day loop.
            const double thaw = ErodThawRatio(kErodClimateYear, climate.stats, ref);
            for (int k = 0; k < kYearDays; ++k)
                days[k] = Scaled(DayRatio(kErodClimateYear, climate.stats.temp[k], climate.stats.precip[k], ref, thaw),
                                 soil.erodibility, undefined);
        }
        write.Column(s, days);
    }
    write.Done();
    ReportUndefined(slope, undefined);
    return 1;
}

// Gives each soil layer the daily column of the segment that ends where the layer ends, found by
// comparing cumulative lengths. Values are read and written without a unit, so no conversion is
// asked for on either side.
int FnPieceErodDaily(CAttr*, CSubObj* slope) {
    CAttr* out = SizedOutput("PC_EROD_DAILY");
    if (!out || !slope) return -1;
    CAttr* soilHoriz = GetParam("SOIL_HORIZ", slope);
    CAttr* segHoriz = GetParam("SEG_HORIZ", slope);
    CAttr* segErod = GetParam("SEG_EROD_DAILY", slope);
    const int layers = soilHoriz ? soilHoriz->GetCount() : 0;
    const int segments = segHoriz ? segHoriz->GetCount() : 0;
    if (layers == 0) return 0;
    // Kept across layers, since both lists run in the same direction and the search only moves
    // forward. With segments ending at 50, 100 and 150 and layers ending at 100 and 150, the
    // layers take segments 1 and 2.
    int segment = 0;
    CBulkWrite write(out, nullptr);
    for (int layer = 0; layer < layers && layer < out->Dims().GetSize(1); ++layer) {
        const double bottom = soilHoriz->GetFloat(layer, 0, kVariantCumulative, kLengthUnit);
        // Cumulative lengths are compared within a tolerance because sums of different pieces
        // seldom agree exactly. If none matches, the search stops at the last segment, and the
        // layers after it use that segment too.
        while (segment < segments - 1 &&
               std::fabs(segHoriz->GetFloat(segment, 0, kVariantCumulative, kLengthUnit) - bottom) > kSamePositionFt)
            ++segment;
        // Without segments the null attribute makes DayColumn return a column of no values.
        const std::vector<double> days =
            DayColumn(segments > 0 ? segErod : nullptr, segment, kYearDays, nullptr, kNoValueFloat);
        write.Column(layer, days);
    }
    return write.Done();
}

// Works out two erodibilities for each segment and simulation day, one from the total water depth
// and one from the climate's precipitation alone. The ratio output belongs to the first.
int FnSegSimDayErodibility(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL") return SimDayErodFromCells(slope);
    CAttr* erod = SizedOutput("SEG_SIM_DAY_ERODIBILITY");
    CAttr* noIrrig = SizedOutput("SEG_SIM_DAY_EROD_NO_IRRIG");
    CAttr* ratioOut = SizedOutput("SEG_SIM_DAY_ERODIBILITY_RATIO");
    if (!erod || !noIrrig || !ratioOut) return -1;
    const ClimateInputs climate = ReadClimate(slope);
    if (!climate.climate || (!climate.frozen && !climate.complete)) return NoClimate(slope, {erod, noIrrig, ratioOut});
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int firstDay = GetParamInt("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope, 0, 0, kVariantInterval, nullptr);
    CAttr* segSoil = GetParam("SEG_SOIL", slope);
    CAttr* water = climate.frozen ? nullptr : GetParam("SEG_SIM_DAY_TOTAL_WATER_DEPTH", slope);
    const ErodCoeffs coeffs = ReadCoeffs(slope);
    const int segments = erod->Dims().GetSize(1);
    // The climate's temperature and precipitation on each simulation day (a frozen-soil climate
    // reads neither).
    const int climateDays = climate.frozen ? 0 : std::max(0, days);
    std::vector<double> temps(climateDays), precips(climateDays);
    // The first operation's day counts from 1 and the climate arrays from 0, so day 100 starts at
    // index 99. The index then returns to 0 at the year's end, which repeats the climate year over
    // longer simulations.
    for (int f = 0, d = PositiveMod(static_cast<long long>(firstDay) - 1, kYearDays); f < climateDays; ++f) {
        temps[f] = climate.stats.temp[d];
        precips[f] = climate.stats.precip[d];
        if (++d == kYearDays) d = 0;
    }
    std::vector<double> withWater(days), without(days), ratios(days);
    bool undefined = false;
    CBulkWrite ratioDays(ratioOut, "U_NONE"), erodDays(erod, kErodUnit), noIrrigDays(noIrrig, kErodUnit);
    for (int s = 0; s < segments; ++s) {
        const SegSoil soil = ReadSegSoil(segSoil, s);
        if (climate.frozen || !Varies(soil.choice)) {
            std::fill(withWater.begin(), withWater.end(), soil.erodibility);
            std::fill(without.begin(), without.end(), soil.erodibility);
            std::fill(ratios.begin(), ratios.end(), 1.0);
        } else {
            const ErodReference ref = ReferenceFor(soil.choice, climate.stats, coeffs);
            const double thaw = ErodThawRatio(kErodSimulationDays, climate.stats, ref);
            const ColumnView depths = DayColumnView(water, s, days, "U_INCH");
            // Built anew for each segment because the water depths differ. Within a segment the
            // reference, thaw ratio and erodibility are fixed, so days equal in these three series
            // have equal results; any further daily input to the formulas must be added to this
            // list.
            const RepeatedDays repeats(days, {temps.data(), precips.data(), depths.data()});
            for (int f = 0; f < days; ++f) {
                // The copy carries over a no value as well; the undefined flag was already set
                // when the earlier day was calculated.
                if (const int e = repeats.Earlier(f); e >= 0) {
                    ratios[f] = ratios[e];
                    withWater[f] = withWater[e];
                    without[f] = without[e];
                    continue;
                }
                const double temp = temps[f];
                const double ratio = DayRatio(kErodSimulationDays, temp, depths[f], ref, thaw);
                // Same day and reference, but with the climate's precipitation in place of the
                // water depth. On a cold day the two ratios are equal, as neither amount is used.
                const double dry = DayRatio(kErodSimulationDays, temp, precips[f], ref, thaw);
                ratios[f] = ratio;
                withWater[f] = Scaled(ratio, soil.erodibility, undefined);
                without[f] = Scaled(dry, soil.erodibility, undefined);
            }
        }
        ratioDays.Column(s, ratios);
        erodDays.Column(s, withWater);
        noIrrigDays.Column(s, without);
    }
    ReportUndefined(slope, undefined);
    return ratioDays.Done() | erodDays.Done() | noIrrigDays.Done();
}

// Unlike the slope functions, this fills one series per output, and the soil is looked up for each
// management day, so the reference and thaw ratio are worked out inside the day loop.
int FnManDayErodibility(CAttr*, CSubObj* combo) {
    CAttr* erod = SizedOutput("MAN_DAY_ERODIBILITY", combo);
    CAttr* noIrrig = SizedOutput("MAN_DAY_EROD_NO_IRRIG", combo);
    CAttr* ratioOut = SizedOutput("MAN_DAY_ERODIBILITY_RATIO", combo);
    if (!combo || !erod || !noIrrig || !ratioOut) return -1;
    if (ChoiceOrDefault(GetParam("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL")
        return WriteEvery(erod, kNoValueFloat, nullptr) | WriteEvery(noIrrig, kNoValueFloat, nullptr) |
               WriteEvery(ratioOut, kNoValueFloat, nullptr);
    CAttr* soils = GetParam("MAN_DAY_SOIL_PTR", combo);
    // The smallest of the three counts keeps every index within all outputs.
    const int manDays = std::min(erod->GetCount(), std::min(noIrrig->GetCount(), ratioOut->GetCount()));
    std::vector<double> withWater(manDays, kNoValueFloat), without(manDays, kNoValueFloat), ratios(manDays, kNoValueFloat);
    if (StrEqualNoCase(GetParamStr("COMBO_SIM_GENERAL_TYPE", combo, 0), "SIM_GENERAL_TYPE_ONE_DAY")) {
        // One day: index 0 alone has a value.
        if (manDays > 0) {
            // The soil's erodibility is taken unadjusted even if its choice varies with time, and
            // the branch returns before any climate is read, so this type needs none.
            withWater[0] = without[0] = ReadSegSoil(soils, 0).erodibility;
            ratios[0] = 1;
        }
        return WriteValues(erod, withWater, kErodUnit) | WriteValues(noIrrig, without, kErodUnit) |
               WriteValues(ratioOut, ratios, "U_NONE");
    }
    const ClimateInputs climate = ReadClimate(combo, "COMBO_CLIMATE_PTR");
    CAttr* water = climate.frozen ? nullptr : GetParam("MAN_DAY_TOTAL_WATER_DEPTH", combo);
    if (!climate.climate || (!climate.frozen && (!climate.complete || !water)))
        return NoClimate(combo, {erod, noIrrig, ratioOut}, "MB_COMBO_EROD_NO_CLIMATE_DAYS");
    const ErodCoeffs coeffs = ReadCoeffs(combo, ComboModelCoeff);
    // Empty for a frozen-soil climate, where water is null; the loop then takes the constant
    // branch and never looks at the depths.
    const std::vector<double> depths = AttrSeries(water, "U_INCH");
    bool undefined = false;
    for (int j = 0; j < manDays; ++j) {
        const SegSoil soil = ReadSegSoil(soils, j);
        if (climate.frozen || !Varies(soil.choice)) {
            withWater[j] = without[j] = soil.erodibility;
            ratios[j] = 1;
            continue;
        }
        const ErodReference ref = ReferenceFor(soil.choice, climate.stats, coeffs);
        const double thaw = ErodThawRatio(kErodSimulationDays, climate.stats, ref);
        // Used directly as an index into the climate's arrays, so it has to be a day of the year
        // counted from 0.
        const int y = ComboManDayOfYear(combo, j);
        const double temp = climate.stats.temp[y];
        const double depth = j < static_cast<int>(depths.size()) ? depths[j] : kNoValueFloat;
        // The no-value marker must not enter the formula as a water amount. At 45 a missing depth
        // therefore gives no value, while at 25 the day keeps its ratio, since cold days do not
        // use the depth.
        const double ratio =
            depth == kNoValueFloat && temp >= kColdBelow ? kNoValueFloat : DayRatio(kErodSimulationDays, temp, depth, ref, thaw);
        const double dry = DayRatio(kErodSimulationDays, temp, climate.stats.precip[y], ref, thaw);
        ratios[j] = ratio;
        withWater[j] = Scaled(ratio, soil.erodibility, undefined);
        without[j] = Scaled(dry, soil.erodibility, undefined);
    }
    ReportUndefined(combo, undefined);
    return WriteValues(erod, withWater, kErodUnit) | WriteValues(noIrrig, without, kErodUnit) |
           WriteValues(ratioOut, ratios, "U_NONE");
}

ORVIX_REGISTER_FN(FnManDayErodibility);

namespace {
/// The hydrology's segment functions by cells copy their combinations' series with the slope's copy.
struct CellsDailyCopyInstall {
    // Hands the copy function over as a pointer while the static object below is constructed, so
    // no other code has to call an install step.
    CellsDailyCopyInstall() { HydrologySetCellsDailyCopy(SlopeCellsSetDaily); }
};
const CellsDailyCopyInstall s_cellsDailyCopy;
}  // namespace
