// The decomposition limits and the daily runoff adjustment of climates and segments.
#include "science/hydrology/decomp_limit.h"
#include "science/hydrology/slope_from_cells.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/climate_year.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/runoff_adjust.h"
#include "science/hydrology/water_depth.h"
#include "science/simulation/sim_cells.h"

namespace {

// The curve in HalfMonthDecompFactors depends on (t + 8)^2, so it is 0 at -8 and climbs again on
// the cold side, back to 1 at -48. This cut-off stops that second branch; at -10 itself the curve
// still gives (12800 - 16) / 2560000, about 0.005.
constexpr double kColdestDecompC = -10;
constexpr double kTemperatureShiftC = 8;
constexpr double kCurveSquare = 1600;      // (32 + 8)^2
constexpr double kCurveFourth = 2560000;   // (32 + 8)^4
constexpr double kFullMoistureMm = 66.04;  // 2.6 inches a half-month
constexpr double kRothCScale = 47.9, kRothCShape = 106, kRothCShiftC = 18.3;

double Fraction(double value) { return std::clamp(value, 0.0, 1.0); }

/// Periods of a year (half-months or months) laid over n calendar days from 1 January: every
/// period that starts before day n, each of its full length, the last year cut short counting
/// as a year.
CIntArray PeriodsOver(int n, int periodsPerYear) {
    // Rounds up to whole 365-day years so that the table reaches past the last day: n = 400 gives
    // (400 + 364) / 365 = 2 years.
    const int years = (n + kDaysInYear - 1) / kDaysInYear;
    const CIntArray whole = ClimatePeriodTable(periodsPerYear, years);
    CIntArray lengths;
    // start must grow by whole[k] before k moves on, or it would add the next period's length. For
    // n = 400 and months, the first year's 12 are followed by January (day 365) and February (day
    // 396), so the 14 lengths cover 424 days, more than n.
    for (int k = 0, start = 0; k < whole.GetSize() && start < n; start += whole[k], ++k) lengths.Add(whole[k]);
    return lengths;
}

/// The sum of each period of the daily values (calendar days 0..n-1); a period the days cut
/// short takes the mean of its days times its full length.
CFloatArray PeriodSums(const CIntArray& lengths, const std::vector<double>& daily) {
    const int n = static_cast<int>(daily.size());
    CFloatArray sums(lengths.GetSize());
    for (int k = 0, start = 0; k < lengths.GetSize(); start += lengths[k], ++k) {
        const int end = std::min(start + lengths[k], n);
        double sum = 0;
        for (int a = start; a < end; ++a) sum += daily[static_cast<size_t>(a)];
        // With n = 400 the second February has only days 396 to 399, so 8 mm on them becomes 8 / 4
        // * 28 = 56 mm. The test end > start avoids a division by zero for a period that begins at
        // or past n; its sum stays 0.
        sums[k] = end - start < lengths[k] && end > start ? sum / (end - start) * lengths[k] : sum;
    }
    return sums;
}

/// The three daily factor series over the periods of temperatures and depths (calendar days).
struct FactorDays {
    // These hold as many days as the period lengths add up to, which can be more than the calendar
    // days wanted, so readers stop at their own day count.
    CFloatArray temperature, moisture, limit;
};
// The factors are found per period and only then spread over days. The limit is spread from its
// own period values, so on a given day it can differ from the smaller of the daily temperature and
// moisture factors. Both inputs need a value for each period.
FactorDays DisaggregatedFactors(const CIntArray& lengths, const CFloatArray& temperatures, const CFloatArray& depths) {
    const int periods = lengths.GetSize();
    CFloatArray t(periods), m(periods), l(periods);
    for (int k = 0; k < periods; ++k) {
        const DecompFactors f = HalfMonthDecompFactors(temperatures[k], depths[k]);
        t[k] = f.temperature;
        m[k] = f.moisture;
        l[k] = f.limit;
    }
    int days = 0;
    for (int k = 0; k < periods; ++k) days += lengths[k];
    FactorDays out;
    for (auto [values, series] : {std::pair{&t, &out.temperature}, {&m, &out.moisture}, {&l, &out.limit}}) {
        // DisaggregatePeriodsToDays writes by index and does not size its output, so the series
        // needs its full length first. The arguments false, true keep the mean of the period
        // values, not a total, and hold the days at 0 or above.
        series->SetSize(days);
        DisaggregatePeriodsToDays(lengths, *values, *series, false, true);
    }
    return out;
}

// Lets a day without a value count as dry; the marker itself would otherwise be added to a
// period's depth.
double ValueOrZero(double value) { return value == kNoValueFloat ? 0 : value; }

/// The four daily series of n calendar days (from 1 January of the first year), each clamped
/// to its range: the decomposition limit and its two parts, and the runoff adjustment.
struct CalendarLimits {
    // The index is the calendar day, so a caller has to map it back to its own simulation or
    // management day before storing.
    std::vector<double> limit, temperature, moisture, runoff;
};

/// The climate as n calendar days read it: the half-month temperatures, the daily
/// snow-adjusted precipitation by month and the climate's daily runoff adjustment.
class CalendarClimate {
public:
    // snowPrecip and climateAdjust are read by day of year and must hold 365 values. What depends
    // only on the climate is worked out here once, so that Limits can be called for one segment
    // after another.
    CalendarClimate(int n, CAttr* periodTemps, const std::vector<double>& snowPrecip,
                    const std::vector<double>& climateAdjust, CSubObj* climate)
        : n_(n), halfMonths_(PeriodsOver(n, kHalfMonthsInYear)), months_(PeriodsOver(n, kMonthsInYear)),
          temps_(halfMonths_.GetSize()), climateAdjust_(climateAdjust), climate_(climate) {
        // The climate gives one year of 24 half-months, repeated for later years: k = 24 reads the
        // first half of January again.
        for (int k = 0; k < temps_.GetSize(); ++k)
            temps_[k] = ValueAt(periodTemps, k % kHalfMonthsInYear, "U_DEGREE_C", kNoValueFloat);
        std::vector<double> precipDays(static_cast<size_t>(n));
        for (int a = 0; a < n; ++a) precipDays[static_cast<size_t>(a)] = snowPrecip[static_cast<size_t>(a % kDaysInYear)];
        precipMonths_ = PeriodSums(months_, precipDays);
        // Months of a cut year count as a whole year: 14 months give 1 + 1 = 2 years, 12 give 1.
        years_ = months_.GetSize() / kMonthsInYear + (months_.GetSize() % kMonthsInYear ? 1 : 0);
    }

    /// The series of the calendar days' water depths and irrigation depths (mm).
    CalendarLimits Limits(const std::vector<double>& water, const std::vector<double>& irrigation) const {
        const FactorDays days = DisaggregatedFactors(halfMonths_, temps_, PeriodSums(halfMonths_, water));
        // The runoff regression over whole years of months, the irrigation added.
        CFloatArray depthsA(years_ * kMonthsInYear), addedB(years_ * kMonthsInYear), factors;
        // The depths are laid out in whole years because ClimateDisaggregateToDays divides the
        // number of values by 12: 14 monthly values would make a table of one year and leave the
        // last two months without days. With 14 months in a 24-month array, elements 14 to 23 keep
        // this 0.
        FloatArrayFill(depthsA, 0.0);
        FloatArrayFill(addedB, 0.0);
        const CFloatArray irrigMonths = PeriodSums(months_, irrigation);
        for (int k = 0; k < months_.GetSize(); ++k) {
            depthsA[k] = precipMonths_[k];
            addedB[k] = irrigMonths[k];
        }
        RunoffAdjustmentByMonth(climate_, depthsA, addedB, factors);
        // Sized beforehand for the same reason as the factor series: the disaggregation fills
        // existing elements. At 365 days a year it covers at least n_ days.
        CFloatArray adjustDays(years_ * kDaysInYear);
        ClimateDisaggregateToDays(kMonthsInYear, factors, adjustDays, false, true);
        CalendarLimits out;
        for (auto* series : {&out.limit, &out.temperature, &out.moisture, &out.runoff}) series->resize(static_cast<size_t>(n_));
        for (int a = 0; a < n_; ++a) {
            const size_t at = static_cast<size_t>(a);
            // Spreading over days can leave the range even when the period values are inside it. A
            // level of 1 between two neighbours of 0.5 peaks near 1.25 in the middle of its period
            // before the series is rescaled, hence the clamp by day.
            out.limit[at] = Fraction(days.limit[a]);
            out.temperature[at] = Fraction(days.temperature[a]);
            out.moisture[at] = Fraction(days.moisture[a]);
            // The climate's own value for the day of year is the cap and is applied last: a
            // recomputed 0.9 against a climate value of 0.8 gives 0.8.
            out.runoff[at] = std::min(climateAdjust_[static_cast<size_t>(a % kDaysInYear)],
                                      std::max(0.0, static_cast<double>(adjustDays[a])));
        }
        return out;
    }

private:
    int n_;
    // Must stay declared before temps_, whose size the constructor takes from halfMonths_; members
    // are initialized in the order of declaration.
    CIntArray halfMonths_, months_;
    CFloatArray temps_, precipMonths_;
    int years_ = 0;
    std::vector<double> climateAdjust_;
    // Borrowed and passed on by Limits, so the climate has to outlive this object.
    CSubObj* climate_;
};

}  // namespace

DecompFactors HalfMonthDecompFactors(double t, double p) {
    DecompFactors f{};
    if (t >= kColdestDecompC) {
        const double square = (t + kTemperatureShiftC) * (t + kTemperatureShiftC);
        f.temperature = std::min(1.0, (2 * kCurveSquare * square - square * square) / kCurveFourth);
    }
    f.moisture = std::min(1.0, p / kFullMoistureMm);
    f.limit = std::min(f.temperature, f.moisture);
    return f;
}

double RothCTemperatureFactor(double t) {
    // The comparison keeps the divisor above 0. Below -18.3 the exponent would be negative and the
    // result would jump towards 47.9 instead of staying 0. The factor is not a fraction: 10
    // degrees C gives 47.9 / (1 + exp(3.746)), about 1.11.
    return t > -kRothCShiftC ? kRothCScale / (1 + std::exp(kRothCShape / (t + kRothCShiftC))) : 0;
}

int FnDailyDecompLimit(CAttr*, CSubObj* climate) {
    CAttr* limit = SizedOutput("DAILY_DECOMP_LIMIT");
    CAttr* temperature = SizedOutput("DAILY_DECOMP_LIMIT_TEMP");
    CAttr* moisture = SizedOutput("DAILY_DECOMP_LIMIT_PPT");
    CAttr* rothC = SizedOutput("DAILY_ROTHC_DECOMP_A");
    if (!climate) return 0;
    CAttr* periodTemps = GetParam("PERIOD_TEMP", climate);
    CAttr* periodPrecip = GetParam("PERIOD_PRECIP", climate);
    CFloatArray temps(kHalfMonthsInYear), depths(kHalfMonthsInYear);
    for (int k = 0; k < kHalfMonthsInYear; ++k) {
        temps[k] = ValueAt(periodTemps, k, "U_DEGREE_C", kNoValueFloat);
        depths[k] = ValueAt(periodPrecip, k, "U_MM", kNoValueFloat);
    }
    // One year of half-months makes exactly 365 days, which the loop over d relies on.
    const FactorDays days = DisaggregatedFactors(ClimatePeriodTable(kHalfMonthsInYear, 1), temps, depths);
    std::vector<double> l(kDaysInYear), t(kDaysInYear), m(kDaysInYear), a(kDaysInYear);
    const std::vector<double> dailyTemps = AttrSeries(GetParam("DAILY_TEMP", climate), "U_DEGREE_C");
    for (int d = 0; d < kDaysInYear; ++d) {
        l[d] = Fraction(days.limit[d]);
        t[d] = Fraction(days.temperature[d]);
        m[d] = Fraction(days.moisture[d]);
        // A day past the end of the series or without a temperature is stored as no value, since
        // the formula would treat the marker as a temperature. The rate is left unclamped because
        // it may exceed 1.
        a[d] = d < static_cast<int>(dailyTemps.size()) && dailyTemps[d] != kNoValueFloat
                   ? RothCTemperatureFactor(dailyTemps[d])
                   : kNoValueFloat;
    }
    // The single | evaluates all the writes; with || a successful first store would skip the
    // others.
    return WriteValues(limit, l, nullptr) | WriteValues(temperature, t, nullptr) | WriteValues(moisture, m, nullptr) |
           WriteValues(rothC, a, "U_NONE");
}

int FnSegSimDayDecompLimit(CAttr*, CSubObj* slope) {
    CAttr* limitOut = SizedOutput("SEG_SIM_DAY_DECOMP_LIMIT");
    CAttr* temperatureOut = SizedOutput("SEG_SIM_DAY_DECOMP_LIMIT_TEMP");
    CAttr* moistureOut = SizedOutput("SEG_SIM_DAY_DECOMP_LIMIT_PPT");
    CAttr* runoffOut = SizedOutput("SEG_SIM_DAY_RUNOFF_ADJUSTMENT");
    if (!slope) return 0;
    // The result is dropped here and in the similar calls below: looking a parameter up records it
    // as an input of the running function.
    GetParamIfListed("SLOPE_SIM_HAS_CHANGED", slope);
    // A slope calculated by cell takes its days from the MAN_DAY series that FnManDayDecompLimit
    // writes for the combinations, and nothing below runs.
    if (SlopeCalculatedByCell(slope))
        return SlopeDailyFromCells(
            slope, {{"MAN_DAY_DECOMP_LIMIT", "SEG_SIM_DAY_DECOMP_LIMIT", "U_FRACTION", kManagementDays},
                    {"MAN_DAY_DECOMP_LIMIT_TEMP", "SEG_SIM_DAY_DECOMP_LIMIT_TEMP", "U_FRACTION", kManagementDays},
                    {"MAN_DAY_DECOMP_LIMIT_PPT", "SEG_SIM_DAY_DECOMP_LIMIT_PPT", "U_FRACTION", kManagementDays},
                    {"MAN_DAY_RUNOFF_ADJUSTMENT", "SEG_SIM_DAY_RUNOFF_ADJUSTMENT", "U_NONE", kManagementDays}});
    const int n = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    if (n <= 0 || segments <= 0) return 0;
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    const std::vector<double> snowPrecip = ClimateYearSeries(climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_MM");
    const std::vector<double> climateAdjust = ClimateYearSeries(climate, "DAILY_CLIMATE_RUNOFF_ADJUST", "U_NONE");
    CAttr* periodTemps = GetParam("PERIOD_TEMP", climate);
    // Checked before the calendar is built, because its constructor and Limits index both series
    // by day of year.
    if (snowPrecip.empty() || climateAdjust.empty() || !periodTemps)
        return StoreNoClimate({limitOut, temperatureOut, moistureOut, runoffOut}, "MB_DECOMP_LIMIT_NO_CLIMATE_DAYS",
                              slope);
    GetParamIfListed("SEG_MAN_LAYER", slope);
    GetParamIfListed("SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", slope);
    CAttr* water = GetParamIfListed("SEG_SIM_DAY_TOTAL_WATER_DEPTH", slope);
    CAttr* irrigation = GetParamIfListed("SEG_SIM_DAY_IRRIG_DEPTH", slope);
    const int firstDay = WholeNumberAt(GetParamIfListed("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    // Calendar day a (from 1 January of the first year) is simulation day (a + offset) mod n.
    const int offset = ((n - firstDay + 1) % n + n) % n;
    auto simDay = [n, offset](int a) { return (a + offset) % n; };

    const CalendarClimate calendar{n, periodTemps, snowPrecip, climateAdjust, climate};
    // The outputs are laid out segment after segment, n days each: with n = 730, simulation day 5
    // of segment 1 is at 735.
    const size_t cells = static_cast<size_t>(n) * segments;
    std::vector<double> limits(cells), temperatures(cells), moistures(cells), runoff(cells);
    for (int s = 0; s < segments; ++s) {
        const std::vector<double> waterDays = DayColumn(water, s, n, "U_MM", 0);
        const std::vector<double> irrigDays = DayColumn(irrigation, s, n, "U_MM", 0);
        std::vector<double> calendarWater(static_cast<size_t>(n)), calendarIrrig(static_cast<size_t>(n));
        for (int a = 0; a < n; ++a) {
            calendarWater[static_cast<size_t>(a)] = ValueOrZero(waterDays[static_cast<size_t>(simDay(a))]);
            calendarIrrig[static_cast<size_t>(a)] = ValueOrZero(irrigDays[static_cast<size_t>(simDay(a))]);
        }
        const CalendarLimits days = calendar.Limits(calendarWater, calendarIrrig);
        for (int a = 0; a < n; ++a) {
            // The same mapping that read the water puts the results back. It pairs the n calendar
            // days one to one with the simulation days, so no cell is missed or written twice.
            const size_t at = static_cast<size_t>(simDay(a)) + static_cast<size_t>(s) * n;
            limits[at] = days.limit[static_cast<size_t>(a)];
            temperatures[at] = days.temperature[static_cast<size_t>(a)];
            moistures[at] = days.moisture[static_cast<size_t>(a)];
            runoff[at] = days.runoff[static_cast<size_t>(a)];
        }
    }
    return WriteValues(limitOut, limits, nullptr) | WriteValues(temperatureOut, temperatures, nullptr) |
           WriteValues(moistureOut, moistures, nullptr) | WriteValues(runoffOut, runoff, "U_NONE");
}

int FnManDayDecompLimit(CAttr*, CSubObj* combo) {
    CAttr* limitOut = SizedOutput("MAN_DAY_DECOMP_LIMIT", combo);
    CAttr* temperatureOut = SizedOutput("MAN_DAY_DECOMP_LIMIT_TEMP", combo);
    CAttr* moistureOut = SizedOutput("MAN_DAY_DECOMP_LIMIT_PPT", combo);
    CAttr* runoffOut = SizedOutput("MAN_DAY_RUNOFF_ADJUSTMENT", combo);
    if (!combo) return 0;
    // Answered before any day or climate lookup, so an external combination needs neither.
    if (ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo)) == "COMBO_TYPE_EXTERNAL")
        return WriteEvery(limitOut, 0, nullptr) | WriteEvery(temperatureOut, 0, nullptr) |
               WriteEvery(moistureOut, 0, nullptr) | WriteEvery(runoffOut, 0, nullptr);
    CSubObj* instance = GetParamPtr("COMBO_MAN_INSTANCE_OBJ_PTR", combo);
    if (instance) {
        GetParamIfListed("MAN_INSTANCE_MAN_DURATION", instance);
        GetParamIfListed("MAN_INSTANCE_MAN_ROTATION_CHOICE", instance);
        GetParamIfListed("MAN_INSTANCE_MAN_PTR", instance);
    }
    const int n = GetParamIfListed("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) ? GetParamSize("COMBO_MAN_INSTANCE_DAY_IN_MAN", combo) : 0;
    if (n <= 0) return 0;
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    const std::vector<double> snowPrecip = ClimateYearSeries(climate, "DAILY_SNOW_ADJUSTED_PRECIP", "U_MM");
    const std::vector<double> climateAdjust = ClimateYearSeries(climate, "DAILY_CLIMATE_RUNOFF_ADJUST", "U_NONE");
    CAttr* periodTemps = GetParam("PERIOD_TEMP", climate);
    if (snowPrecip.empty() || climateAdjust.empty() || !periodTemps)
        return StoreNoClimate({limitOut, temperatureOut, moistureOut, runoffOut}, "MB_DECOMP_LIMIT_NO_CLIMATE_DAYS",
                              combo);
    GetParamIfListed("PERIOD_PRECIP", climate);
    GetParamIfListed("MAN_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH", combo);
    const std::vector<double> water = DayColumn(GetParamIfListed("MAN_DAY_TOTAL_WATER_DEPTH", combo), 0, n, "U_MM", 0);
    const std::vector<double> irrigation = DayColumn(GetParamIfListed("MAN_DAY_IRRIG_DEPTH", combo), 0, n, "U_MM", 0);
    // Calendar day a (from 1 January of the instance's first year) is management day
    // (a - s) mod n, s the day of year of management day 0.
    const int first = ComboManDayOfYear(combo, 0);
    // Here first counts from 0, unlike the slope's firstDay, so there is no + 1. With n = 365 and
    // first = 120, calendar day 120 is management day 0 and calendar day 0 is (-120 + 365) % 365 =
    // 245; adding n is needed because % keeps the sign of a negative left side.
    auto manDay = [n, first](int a) { return static_cast<size_t>(((a - first) % n + n) % n); };
    std::vector<double> calendarWater(static_cast<size_t>(n)), calendarIrrig(static_cast<size_t>(n));
    for (int a = 0; a < n; ++a) {
        calendarWater[static_cast<size_t>(a)] = ValueOrZero(water[manDay(a)]);
        calendarIrrig[static_cast<size_t>(a)] = ValueOrZero(irrigation[manDay(a)]);
    }
    // A combination has a single column of days, so the calendar is built for this one call.
    const CalendarLimits days =
        CalendarClimate{n, periodTemps, snowPrecip, climateAdjust, climate}.Limits(calendarWater, calendarIrrig);
    std::vector<double> limits(static_cast<size_t>(n)), temperatures(limits), moistures(limits), runoff(limits);
    for (int a = 0; a < n; ++a) {
        limits[manDay(a)] = days.limit[static_cast<size_t>(a)];
        temperatures[manDay(a)] = days.temperature[static_cast<size_t>(a)];
        moistures[manDay(a)] = days.moisture[static_cast<size_t>(a)];
        runoff[manDay(a)] = days.runoff[static_cast<size_t>(a)];
    }
    return WriteValues(limitOut, limits, nullptr) | WriteValues(temperatureOut, temperatures, nullptr) |
           WriteValues(moistureOut, moistures, nullptr) | WriteValues(runoffOut, runoff, "U_NONE");
}

ORVIX_REGISTER_FN(FnDailyDecompLimit);
ORVIX_REGISTER_FN(FnManDayDecompLimit);
ORVIX_REGISTER_FN(FnSegSimDayDecompLimit);
