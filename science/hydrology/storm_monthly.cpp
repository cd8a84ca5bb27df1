// The monthly and daily runoff of a single-storm object under the storm sequence.
#include "science/hydrology/storm_monthly.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/outputs.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/hydrology/disaggregate.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_runoff.h"
#include "science/hydrology/storm_sources.h"

namespace {

// Fills the monthly and daily runoff outputs of a single-storm object from the daily curve numbers
// of its internal slope. The three Fn functions fetch their outputs and then go through Begin,
// which ends the run with outputs of no value unless the storm sequence is chosen.
// FnSSMonthlyRunoffValues gathers climate, soil and day series and hands them to
// SSSequenceMonthlyRunoff, which averages, computes and regresses once or twice.
// FnSSDailyRunoffDepth starts from the SS_MONTHLY_RUNOFF_VALS the monthly function writes, while
// FnSSDailyCNValues reads the slope's series directly. Return codes are joined with a bitwise or,
// so a -1 from one step survives to the end.
constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";

CSubObj* InternalSlope(CSubObj* singleStorm) {
    return ListedTarget("SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR", singleStorm);
}

/// Synchronises, reads the internal slope's climate and tells whether the storm sequence is
/// chosen; under any other model each output gets the no value at every index.
bool Begin(CSubObj* singleStorm, std::initializer_list<CAttr*> outputs, int& result) {
    // Assigns rather than joins, so a code the caller already held in result is lost; the callers
    // here pass in 0. The sync comes first because the lines below and the callers read the
    // internal slope.
    result = SingleStormSourceSync(singleStorm);
    GetParamIfListed("CLIMATE_PTR", InternalSlope(singleStorm));
    if (GetParamStr("SINGLE_STORM_MODEL_CHOICE", singleStorm, 0) == kSequence) return true;
    for (CAttr* output : outputs)
        if (output) result |= WriteEvery(output, kNoValueFloat, nullptr);
    return false;
}

// Gives an empty series when the climate or the attribute is missing. The runoff functions read a
// month past the end of a series as 0, so missing precipitation counts as 0 mm and not as the no
// value.
std::vector<double> Monthly(CSubObj* climate, const char* name, const char* unit) {
    CAttr* attr = climate ? GetParamIfListed(name, climate) : nullptr;
    return attr ? AttrSeries(attr, unit) : std::vector<double>();
}

/// The first year's twelve months of a monthly series, the no value where it has none.
std::vector<double> FirstYear(const std::vector<double>& values) {
    std::vector<double> year(12, kNoValueFloat);
    for (size_t m = 0; m < 12 && m < values.size(); ++m) year[m] = values[m];
    return year;
}

}  // namespace

// The first pass on the plain curve numbers always runs, because its yearly total is the base of
// the ratio. When a second pass runs, it replaces both the runoff and the values. Totals of 200 mm
// and then 230 mm give a ratio of 1.15.
SequenceMonthlyRunoff SSSequenceMonthlyRunoff(CAttr* days, CAttr* cn, CAttr* adjustedCn, int segment, CSubObj* climate,
                                              const std::string& hydClass, double lambda) {
    SequenceMonthlyRunoff out;
    CAttr* useAdjust = climate ? GetParamIfListed("USE_CLIMATE_RUNOFF_ADJUST", climate) : nullptr;
    // A missing switch becomes -1, which passes the test for non-zero below; only a stored 0 turns
    // the second pass off.
    const int adjustSwitch = useAdjust ? useAdjust->GetInt(0, 0) : -1;
    RunoffRegressionClimate regression;
    regression.temp = Monthly(climate, "TEMP", "U_DEGREE_C");
    regression.precip = Monthly(climate, "MONTHLY_SNOW_ADJUSTED_PRECIP", "U_MM");
    regression.density = Monthly(climate, "EROS_DENSITY_MONTHLY", "U_METRIC_EROS_PER_MM");
    regression.rMonthly = Monthly(climate, "R_MONTHLY", "U_METRIC_EROS_STORM");
    regression.terms = StormClimateTermsOf(climate);
    // The braces make a list with one entry, the row to read, and that row then serves every year
    // of the series.
    const MonthlyMeans means = DailySeriesMonthlyMeans(days, cn, {segment});
    if (means.monthly.empty()) return out;
    out.empty = false;
    out.runoff = SSMonthlyCurveNumberRunoff(means, regression.precip, nullptr, lambda);
    out.values = SSMonthlyRunoffIndexRegression(out.runoff, regression, hydClass);
    if (adjustSwitch != 0) {
        // Taken before out.values is overwritten by the second pass.
        const double first = SumOfValues(out.values);
        const std::vector<double> adjust = Monthly(climate, "MONTHLY_CLIMATE_RUNOFF_ADJUST", nullptr);
        // A missing adjustment series has to go in as null, which means a factor of 1. Passed as
        // an empty list it would be read as 0 in each month, which removes the retention from the
        // formula and makes the runoff equal to the precipitation.
        out.runoff = SSMonthlyCurveNumberRunoff(DailySeriesMonthlyMeans(days, adjustedCn, {segment}), regression.precip,
                                                adjust.empty() ? nullptr : &adjust, lambda);
        out.values = SSMonthlyRunoffIndexRegression(out.runoff, regression, hydClass);
        // Without measurable runoff in the first pass the division is skipped and the ratio is 1.
        out.ratio = first > kZeroBelow ? SumOfValues(out.values) / first : 1;
    }
    return out;
}

int FnSSMonthlyRunoffValues(CAttr*, CSubObj* singleStorm) {
    CAttr* retentionOut = SizedOutput("SS_MONTHLY_SR_VAL", singleStorm);
    CAttr* adjustOut = SizedOutput("SS_MONTHLY_SE_SI_SA_VAL", singleStorm);
    CAttr* indexOut = SizedOutput("SS_MONTHLY_RUNOFF_INDEX", singleStorm);
    CAttr* runoffOut = SizedOutput("SS_MONTHLY_RUNOFF_VALS", singleStorm);
    CAttr* yearlyOut = SizedOutput("SS_YEARLY_SR_VAL", singleStorm);
    CAttr* ratioOut = SizedOutput("SS_YEARLY_RUNOFF_ADJUST_RATIO", singleStorm);
    if (!singleStorm) return -1;
    int result = 0;
    GetParamIfListed("SINGLE_STORM_SOURCE_CHECK", singleStorm);
    CSubObj* owner = LiveOwnerOf(singleStorm);
    bool broken = false;
    // Called only for the broken flag. A broken chain leaves here with -1 before Begin, so the
    // outputs get no values from this run.
    SSCoefficientSlope(owner, broken);
    if (broken) return -1;
    const std::initializer_list<CAttr*> outputs = {retentionOut, adjustOut, indexOut, runoffOut, yearlyOut, ratioOut};
    if (!Begin(singleStorm, outputs, result)) return result;
    // The climate comes from the owner, under another attribute name for a simulation control,
    // while the soil, the dates and the curve numbers come from the internal slope.
    CSubObj* climate = ListedTarget(CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ") ? "SIM_CNTRL_CLIMATE_PTR" : "CLIMATE_PTR",
                                   owner);
    CSubObj* internal = InternalSlope(singleStorm);
    CSubObj* soil = ListedTarget("SOIL_PTR", internal);
    CAttr* days = GetParamIfListed("DAY_IN_SIM", internal);
    CAttr* cn = GetParamIfListed("SEG_SIM_DAY_CN", internal);
    CAttr* adjustedCn = GetParamIfListed("SEG_SIM_DAY_ADJUSTED_CN", internal);
    // These two series are read but their values are not used here; one that cannot be had is
    // reported and the calculation goes on.
    for (const char* name : {"SEG_SIM_DAY_VEGETATION_N", "SEG_SIM_DAY_FRAC_SURF_COVER"})
        if (internal && !GetParamEx(name, internal, 3 | GA_QUIET)) AppMessageBox(kParamNotFoundMessage, name);
    const double lambda = SSLambdaOf(owner, broken);
    const std::string hydClass = soil && GetParamIfListed("HYDROLOGIC_CLASS", soil)
                                     ? GetParamStr("HYDROLOGIC_CLASS", soil, 0)
                                     : std::string();
    // Segment 0 of the internal slope stands for the whole slope.
    const SequenceMonthlyRunoff monthly = SSSequenceMonthlyRunoff(days, cn, adjustedCn, 0, climate, hydClass, lambda);
    if (monthly.empty) {
        // Too few days for a year: the months have no value rather than an earlier run's.
        for (CAttr* output : outputs)
            if (output) result |= WriteEvery(output, kNoValueFloat, nullptr);
        return result;
    }
    const MonthlyRunoff& runoff = monthly.runoff;
    const std::vector<double>& values = monthly.values;
    const double ratio = monthly.ratio;
    result |= WriteValues(retentionOut, FirstYear(runoff.retention), nullptr);
    result |= WriteValues(adjustOut, FirstYear(runoff.adjustment), nullptr);
    result |= WriteValues(indexOut, FirstYear(runoff.runoff), "U_MM");
    result |= WriteValues(runoffOut, FirstYear(values), "U_MM");
    // Only the first year is stored, to match FirstYear; the ratio below still rests on the totals
    // of all the years.
    const double yearly = runoff.yearlyRetention.empty() ? kNoValueFloat : runoff.yearlyRetention[0];
    result |= WriteValues(yearlyOut, {yearly}, nullptr);
    return result | WriteValues(ratioOut, {ratio}, nullptr);
}

int FnSSDailyRunoffDepth(CAttr*, CSubObj* singleStorm) {
    CAttr* dailyOut = SizedOutput("SS_DAILY_RUNOFF_DEPTH", singleStorm);
    CAttr* maxOut = SizedOutput("SS_YEARLY_MAX_DAILY_RUNOFF", singleStorm);
    CAttr* dayOut = SizedOutput("SS_YEARLY_DAY_INDEX_MAX_RUNOFF", singleStorm);
    if (!singleStorm) return -1;
    int result = 0;
    if (!Begin(singleStorm, {dailyOut, maxOut, dayOut}, result)) return result;
    CAttr* monthly = GetParamIfListed("SS_MONTHLY_RUNOFF_VALS", singleStorm);
    if (!monthly || !dailyOut) return result;
    // Has to come before the search below, which reads the daily values this call writes.
    result |= DisaggregateAttrToDailyAttr(12, 12, monthly, dailyOut, true, true);
    // Starting at 0 with a strict comparison keeps the earliest of equal days: 2, 5 and 5 mm at
    // indexes 3, 4 and 5 give 5 mm and index 4. A year without a positive depth gives 0 mm and
    // index 0.
    double largest = 0;
    int largestDay = 0;
    for (int j = 0; j < kYearDays && j < dailyOut->GetCount(); ++j) {
        const double v = dailyOut->GetFloat(j, 0, kVariantInterval, "U_MM");
        if (v > largest) {
            largest = v;
            largestDay = j;
        }
    }
    result |= WriteValues(maxOut, {largest}, "U_MM");
    return result | WriteValues(dayOut, {static_cast<double>(largestDay)}, nullptr);
}

int FnSSDailyCNValues(CAttr*, CSubObj* singleStorm) {
    CAttr* normalOut = SizedOutput("SS_DAILY_NORMAL_CN", singleStorm);
    CAttr* adjustedOut = SizedOutput("SS_DAILY_ADJUSTED_CN", singleStorm);
    if (!singleStorm) return -1;
    int result = 0;
    if (!Begin(singleStorm, {normalOut, adjustedOut}, result)) return result;
    CSubObj* internal = InternalSlope(singleStorm);
    // A missing slope or date attribute counts as 0 days, so both outputs are written as a full
    // year of no value.
    const int days = internal && GetParamIfListed("DAY_IN_SIM", internal) ? GetParamSize("DAY_IN_SIM", internal) : 0;
    const int start = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", internal), 0);
    struct Series {
        CAttr* out;
        const char* name;
    };
    for (const Series& s : {Series{normalOut, "SEG_SIM_DAY_CN"}, Series{adjustedOut, "SEG_SIM_DAY_ADJUSTED_CN"}}) {
        CAttr* daily = GetParamIfListed(s.name, internal);
        // A fresh year for each series, so slots without a simulated day keep the no value and
        // nothing carries over from the series before.
        std::vector<double> year(kYearDays, kNoValueFloat);
        // Moves simulation day i to the slot of its day of the year, since a simulation need not
        // begin on 1 January. Stopping at one year keeps later years from overwriting the first.
        for (int i = 0; i < kYearDays && i < days && daily; ++i)
            year[static_cast<size_t>(SimDayOfYear(start, i))] = daily->GetFloat(i, 0, kVariantInterval, nullptr);
        if (s.out) result |= WriteValues(s.out, year, nullptr);
    }
    return result;
}
