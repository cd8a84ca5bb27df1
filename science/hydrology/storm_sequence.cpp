// The storm sequence of a single-storm object, its return-period adjustment, its event list
// and the events' values.
#include "science/hydrology/storm_sequence.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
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
#include "science/hydrology/storm_statistics.h"

namespace {

constexpr const char* kSequence = "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE";
/// Two return periods closer than this fraction of the new one are the same.
constexpr double kSamePeriod = 1e-4;
// Each step halves the bracket, so 20 steps narrow it to about a millionth of its first width.
constexpr int kRefineSteps = 20;

// The functions that write the sequence's outputs test this and, for any other model choice, store
// the no value or a one-element index instead of computing.
bool IsSequence(CSubObj* singleStorm) { return GetParamStr("SINGLE_STORM_MODEL_CHOICE", singleStorm, 0) == kSequence; }

CSubObj* InternalSlope(CSubObj* singleStorm) {
    return ListedTarget("SINGLE_STORM_SOURCE_INTERNAL_SLOPE_PTR", singleStorm);
}

// Reads element 0 of a yearly attribute. The caller picks the fallback: the no value for the event
// statistics, 0 for spacing, ratio and largest runoff.
double Yearly(CSubObj* singleStorm, const char* name, const char* unit, double missing) {
    return ValueOr(GetParamIfListed(name, singleStorm), 0, unit, missing);
}

/// The day's storm day e(d) of storm d.
int StormDay(double first, double daysBetween, int d) { return static_cast<int>(first + d * daysBetween) - 1; }

/// The first storm d whose day is at or after day from; false when none falls in the cycle.
bool FirstStormFrom(double first, double daysBetween, int from, int& d) {
    // Without a positive spacing there is a single storm. Its day is taken with a spacing of 0, so
    // d has no effect on it, and the storm counts if that day is not before from.
    if (!(daysBetween > 0)) {
        d = 1;
        return StormDay(first, 0, 0) >= from;
    }
    // Steps back from the largest-runoff day by whole spacings to the earliest storm of the year,
    // then walks forward. With first 200 and spacing 60, d starts at -3 and the storm indices are
    // 19, 79, 139; for from = 100 the walk stops at d = -1.
    d = -static_cast<int>(first / daysBetween);
    // The first test rejects positions before day 1 of the year. With a long spacing the storm
    // found can lie past index 364; the walk in BuildStormSequence then never meets it.
    while (first + d * daysBetween < 1 || StormDay(first, daysBetween, d) < from) {
        if (StormDay(first, daysBetween, d) > 2 * kYearDays) return false;
        ++d;
    }
    return true;
}

/// The climate and the model coefficients of the single-storm object's owner.
struct OwnerSources {
    CSubObj* climate = nullptr;
    CSubObj* coefficients = nullptr;
};

// A simulation control object lists its own climate and coefficients. For other owners the
// coefficients come from the slope that SSCoefficientSlope finds; a plan also takes its climate
// from that slope, while the rest use their own. Either pointer may stay null, so users test them.
OwnerSources OwnerSourcesOf(CSubObj* owner) {
    OwnerSources sources;
    if (CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ")) {
        sources.climate = ListedTarget("SIM_CNTRL_CLIMATE_PTR", owner);
        sources.coefficients = ListedTarget("COEFF_EROVAN_MODEL_PTR", ListedTarget("SIM_CNTRL_COEFF_OBJ_PTR", owner));
        return sources;
    }
    bool broken = false;
    CSubObj* slope = SSCoefficientSlope(owner, broken);
    sources.climate = ListedTarget("CLIMATE_PTR", CSubObj::IsType(owner, "PLAN") ? slope : owner);
    sources.coefficients = ListedTarget("COEFF_EROVAN_MODEL_PTR", ListedTarget("SLOPE_COEFF_OBJ_PTR", slope));
    return sources;
}

/// The sum of the accumulated rainfall, the no value left out.
double SequenceTotal(const StormSequence& sequence) { return SumOfValues(sequence.cumRainfall); }

/// Stores the raised return period, entered, and lets its dependants run again.
int StoreReturnPeriod(CAttr* periods, double period) {
    // The result of the write is kept first, because the caller returns it after the dependants
    // have been queued.
    const int result = periods->SetFloat(period, 0, 0, kVariantInterval, "U_YEARS");
    periods->SetCustom(true);
    periods->Changed(0x40);
    periods->AddParamsDepFnsToList(TRIGGER_CHANGE, 2);
    periods->Changed(0);
    return result;
}

/// The 365 values of a day-of-year attribute in the unit, the no value where it has none.
std::vector<double> YearValues(CAttr* attr, const char* unit) {
    std::vector<double> year = attr ? AttrSeries(attr, unit) : std::vector<double>();
    // Cuts a longer series and pads a shorter one, so callers may index 0 to 364 without checking
    // the size.
    year.resize(kYearDays, kNoValueFloat);
    return year;
}

}  // namespace

// Sizes the arrays as well as setting them, so it has to run before anything indexes a sequence.
void StormSequence::Fill(double value) {
    for (std::vector<double>* a : {&runoff, &retention, &curveNumber, &rainfall, &cumRainfall})
        a->assign(kYearDays, value);
}

// Solves the curve-number equation q = (p - ia)^2 / (p + (1 - lambda) s) for the rainfall p, as a
// quadratic whose larger root is wanted. With q = 20, s = 75 and lambda = 0.2: ia = 15, b = -50, d
// = 6400, so p = (80 + 50) / 2 = 65, and back again 50^2 / 125 = 20. With s = 0 the rainfall
// equals the runoff.
double CNRainfallForRunoff(double q, double s, double lambda) {
    const double ia = lambda * s;
    // Without runoff the answer is the initial abstraction, the most rain that still yields none.
    // The negated test also sends a NaN runoff this way.
    if (!(q > kZeroBelow)) return ia;
    const double b = -q - 2 * lambda * s;
    double d = b * b - 4 * s * (q * lambda - q + s * lambda * lambda);
    // A slightly negative discriminant is taken as rounding and set to zero, so that the square
    // root stays defined.
    if (d < 0 && std::fabs(d) <= 0.00001) d = 0;
    const double p = d < 0 ? 0 : std::max(0.0, (std::sqrt(d) - b) / 2);
    // Below ia the squared term would still give a positive runoff though no water runs off, so
    // such a root is not accepted.
    if (p >= ia) return p;
    // The root is not on the runoff branch: bisection within 1 % of the runoff.
    double lower = 0, upper = 100 * q;
    for (int step = 0; step < 20; ++step) {
        const double mid = (lower + upper) / 2;
        const double o = mid + (1 - lambda) * s;
        const double r = o > kZeroBelow ? (mid - ia) * (mid - ia) / o : 0;
        if (r > kZeroBelow && std::fabs(r - q) * 100 / q < 1) return mid;
        if (r <= q)
            lower = mid;
        else
            upper = mid;
    }
    // No trial came within 1 % of the runoff, so the closed-form root is returned after all.
    return p;
}

// Walks the 365 days once from the start index, wrapping at the year's end, and gathers the rain
// since the last storm. On each storm day the gathered rain is stored and the sum starts again.
// Storm days are counted in spacings from the day of largest runoff, and days without a storm keep
// the zeros set here.
void BuildStormSequence(const StormSequenceInputs& in, StormSequence& seq) {
    seq.Fill(0);
    // One-based position of the largest-runoff day; StormDay takes the one off again.
    const double first = in.maxRunoffDay + 1;
    const double f = in.daysBetween;
    // A missing day and the no value both count as zero, so the sentinel never enters the rainfall
    // sum.
    auto value = [](const std::vector<double>& v, int i) {
        const double x = i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : 0;
        return x == kNoValueFloat ? 0 : x;
    };
    // A start day of 0 reaches here as index -1; the clamp keeps all the indexing below within the
    // year.
    int i = std::clamp(in.startIndex, 0, kYearDays - 1);
    int d = 0;
    bool pending = FirstStormFrom(first, f, i, d);
    // An index of -1 matches no day, so nothing is placed while no storm is pending.
    int next = pending ? std::max(0, StormDay(first, f, d)) : -1;
    int firstStorm = -1;
    double c = 0;
    for (int j = 0; j < kYearDays; ++j) {
        const size_t at = static_cast<size_t>(i);
        c += value(in.dailyPrecip, i);
        if (pending && i == next) {
            seq.cumRainfall[at] = c;
            const double r = value(in.dailyRunoff, i);
            // On a storm day without runoff all the gathered rain is the event's rainfall, and
            // runoff, curve number and retention stay zero.
            if (r <= kZeroBelow) {
                seq.rainfall[at] = c;
            } else {
                // The curve number is asked for by j, the days since the start, because it is held
                // by simulation day; the other series use the day of the year i. A curve number of
                // 80 gives a retention of (25400 - 20320) / 80 = 63.5 mm, and 100 gives none.
                const double cn = in.curveNumber ? in.curveNumber(j) : 0;
                const double s = cn > kZeroBelow ? (25400 - 254 * cn) / cn : 0;
                seq.runoff[at] = r * in.runoffRatio;
                seq.curveNumber[at] = cn;
                seq.retention[at] = s;
                // The rainfall must produce the scaled runoff, not the daily one, so that runoff,
                // retention and rainfall of the event agree with each other.
                seq.rainfall[at] = CNRainfallForRunoff(r * in.runoffRatio, s, in.lambda);
            }
            if (firstStorm < 0) firstStorm = i;
            if (f > 0) {
                ++d;
                next = std::max(0, StormDay(first, f, d));
            } else {
                // With no spacing there is one storm, so nothing stays pending once it is placed.
                pending = false;
            }
            c = 0;
        }
        // After the year's end the storms are counted afresh from index 0. Spacing therefore does
        // not run on across the year boundary; both parts of the walk use the same storm days
        // relative to the largest runoff.
        if (++i > kYearDays - 1) {
            i = 0;
            pending = FirstStormFrom(first, f, 0, d);
            next = pending ? std::max(0, StormDay(first, f, d)) : -1;
        }
    }
    // Rain after the last storm belongs to the first storm of the next cycle. With a start at
    // index 0 and storms at 99 and 299, the rain of 300 to 364 is added to 99. This makes the
    // accumulated rainfall sum to the year's precipitation, which SSAdjustReturnPeriod compares;
    // the event's own rainfall value is left alone. Without any storm the rain is dropped.
    if (firstStorm >= 0) seq.cumRainfall[static_cast<size_t>(firstStorm)] += c;
}

// Counts only storm days that have runoff, so the result can be smaller than the number of storms
// in the sequence.
int RunoffDays(const StormSequence& sequence) {
    int count = 0;
    for (double v : sequence.runoff)
        if (v != kNoValueFloat && v > kZeroBelow) ++count;
    return count;
}

namespace {

/// The bracket and refinement shared by the two searches: above(v) tells a measure past the
/// target (a total above it, a count below it), met(v) a measure on it.
struct SearchResult {
    double lower = 0, upper = 0;
    // NaN means that the lower end was never measured, as when the very first trial at one year is
    // already past the target.
    double lowerMeasure = std::numeric_limits<double>::quiet_NaN(), upperMeasure = 0;
    bool met = false, bracketed = false;
    // Set when a measure was met or no bracket was found; after a full refinement the callers
    // choose between lower and upper.
    double period = 0;
};

// Doubles the period from one year until the measure passes the target, then bisects that last
// interval. With a largest period of 25 the trials are 1, 2, 4, 8, 16 and 25; passing at 8 gives
// the bracket 4 to 8. This relies on the measure moving one way as the period grows. A largest
// period of 1 or less allows no trial and is itself the answer.
SearchResult SearchReturnPeriod(double largest, const std::function<double(double)>& measure,
                                const std::function<bool(double)>& above, const std::function<bool(double)>& met) {
    SearchResult s;
    double t = 1;
    bool finalTrial = false;
    double previous = std::numeric_limits<double>::quiet_NaN();
    while (t < largest || finalTrial) {
        const double v = measure(t);
        if (met(v)) {
            s.met = true;
            s.period = t;
            return s;
        }
        if (above(v)) {
            s.bracketed = true;
            s.lower = t / 2;
            s.upper = t;
            s.upperMeasure = v;
            if (t > 1) s.lowerMeasure = previous;
            break;
        }
        previous = v;
        if (finalTrial) break;
        t *= 2;
        // The last doubling is cut to the largest period, and the flag lets the loop run once more
        // although t is no longer below it.
        if (t > largest) {
            t = largest;
            finalTrial = true;
        }
    }
    // Even the longest trial stayed short of the target, so the largest period is the closest
    // allowed.
    if (!s.bracketed) {
        s.period = largest;
        return s;
    }
    for (int step = 0; step < kRefineSteps; ++step) {
        const double mid = (s.lower + s.upper) / 2;
        const double v = measure(mid);
        if (met(v)) {
            s.met = true;
            s.period = mid;
            return s;
        }
        if (above(v)) {
            s.upper = mid;
            s.upperMeasure = v;
        } else {
            s.lower = mid;
            s.lowerMeasure = v;
        }
    }
    return s;
}

}  // namespace

// The total is expected to rise with the period. A trial within 0.01 % of the target ends the
// search; otherwise the end with the nearer total wins. For a target of 800 with 790 at the lower
// end and 815 at the upper, the lower is returned. An unmeasured lower end is never chosen.
double SearchReturnPeriodForTotal(double largest, double target, const std::function<double(double)>& measure) {
    const SearchResult s = SearchReturnPeriod(
        largest, measure, [&](double v) { return v > target; },
        [&](double v) { return std::fabs(v - target) <= 0.0001 * std::fabs(v); });
    if (s.met || !s.bracketed) return s.period;
    const bool lowerNearer =
        !std::isnan(s.lowerMeasure) && std::fabs(s.lowerMeasure - target) < std::fabs(s.upperMeasure - target);
    return lowerNearer ? s.lower : s.upper;
}

// The count is expected to fall as the period grows, so the test is turned round: fewer events
// than wanted means past the target. Counts jump, and the wanted one may not occur; the upper end
// is then taken, which gives fewer events rather than more.
double SearchReturnPeriodForCount(double largest, int target, const std::function<double(double)>& measure) {
    const SearchResult s = SearchReturnPeriod(
        largest, measure, [&](double v) { return v < target; }, [&](double v) { return v == target; });
    return s.met || !s.bracketed ? s.period : s.upper;
}

// Zero-based day of the year for any model date. Dates 1 and 366 give 0, and date 0 gives 364;
// adding a year before the second remainder keeps dates before day 1 from giving a negative index.
int EventDayOfYear(int date) { return ((date - 1) % kYearDays + kYearDays) % kYearDays; }

// Gives each event the daily erosivity from the midpoint after its predecessor to the midpoint
// before its successor, the year taken as a ring. Dates must ascend. For 100 and 300 the last
// event moves back to -65, so the window opens at 18: the first event takes 18 to 200, the second
// 201 to 382, which is 365 days together.
std::vector<double> EventWindowErosivity(const std::vector<int>& dates, const std::vector<double>& daily) {
    std::vector<double> out(dates.size(), 0);
    if (dates.empty()) return out;
    const long first = dates.front();
    long last = dates.back();
    while (last > first) last -= kYearDays;
    const long windowStart = static_cast<long>((first + last) / 2.0 + 0.5);
    // Limits the windows to one year from the first day, so no day of the year is summed twice.
    const long latest = windowStart + kYearDays - 1;
    long start = windowStart;
    for (size_t i = 0; i < dates.size(); ++i) {
        const long date = dates[i];
        long next = i + 1 < dates.size() ? dates[i + 1] : first;
        while (next < date) next += kYearDays;
        const long end = std::min(latest, static_cast<long>((date + next) / 2.0 + 0.5));
        double sum = 0;
        for (long j = start; j <= end; ++j) {
            // Window days may lie before day 1 or after day 365, and are brought back into the
            // year here.
            const size_t at = static_cast<size_t>(EventDayOfYear(static_cast<int>(j)));
            if (at < daily.size() && daily[at] != kNoValueFloat) sum += daily[at];
        }
        out[i] = sum;
        // The next window opens the day after this one closes, so neighbours neither overlap nor
        // leave a gap.
        start = end + 1;
    }
    return out;
}

// Collects the inputs from the object, its owner and the internal slope and runs
// BuildStormSequence. Without an internal slope the sequence becomes all no value. With a broken
// link to the coefficient slope it returns with the sequence untouched, so callers fill it
// beforehand.
void SSBuildEventSequence(CSubObj* singleStorm, double daysBetween, double runoffRatio, StormSequence& sequence) {
    CSubObj* internal = InternalSlope(singleStorm);
    if (!internal) {
        sequence.Fill(kNoValueFloat);
        return;
    }
    CSubObj* owner = LiveOwnerOf(singleStorm);
    bool broken = false;
    SSCoefficientSlope(owner, broken);
    if (broken) return;
    CSubObj* climate = ListedTarget("CLIMATE_PTR", internal);
    StormSequenceInputs in;
    // The attribute counts days from 1, the walk from 0.
    in.startIndex = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", internal), 0) - 1;
    in.lambda = SSLambdaOf(owner, broken);
    CFloatArray days(kYearDays);
    if (CAttr* precip = climate ? GetParamIfListed("MONTHLY_SNOW_ADJUSTED_PRECIP", climate) : nullptr)
        AttrDisaggregateToDays(12, 12, precip, days, true, true);
    in.dailyPrecip.assign(kYearDays, 0);
    for (int j = 0; j < kYearDays; ++j) in.dailyPrecip[static_cast<size_t>(j)] = days[j];
    in.dailyRunoff = YearValues(GetParamIfListed("SS_DAILY_RUNOFF_DEPTH", singleStorm), "U_MM");
    in.maxRunoffDay = WholeNumberAt(GetParamIfListed("SS_YEARLY_DAY_INDEX_MAX_RUNOFF", singleStorm), 0);
    in.daysBetween = daysBetween;
    in.runoffRatio = runoffRatio;
    CAttr* cn = GetParamIfListed("SEG_SIM_DAY_ADJUSTED_CN", internal);
    // With no curve-number attribute the size is 0, so the function below never reaches the null
    // pointer and answers 0 for each day.
    const int simDays = cn ? cn->Dims().GetSize(0) : 0;
    in.curveNumber = [cn, simDays](int j) {
        const double v = j < simDays ? cn->GetFloat(j, 0, kVariantInterval, nullptr) : 0;
        return v == kNoValueFloat ? 0 : v;
    };
    BuildStormSequence(in, sequence);
}

// One trial of the searches: the period gives the design depth, the depth with the largest daily
// runoff gives spacing and ratio, and these give the sequence.
void SSEventSequenceForReturnPeriod(CSubObj* singleStorm, double returnPeriod, StormSequence& sequence) {
    const double depth = SSDesignStormDepth(Yearly(singleStorm, "SS_YEARLY_NUM_EVENTS", nullptr, kNoValueFloat),
                                            returnPeriod,
                                            Yearly(singleStorm, "SS_YEARLY_SIGMA_VALS", "U_MM", kNoValueFloat));
    const StormSpacing spacing = SSSequenceSpacing(depth, Yearly(singleStorm, "SS_YEARLY_MAX_DAILY_RUNOFF", "U_MM", 0));
    // Clears the previous trial, which would otherwise remain if the build returns early.
    sequence.Fill(0);
    SSBuildEventSequence(singleStorm, spacing.daysBetween, spacing.ratio, sequence);
}

// Checks the sequence against the year's precipitation and the expected number of events, and
// searches a new return period for each check that fails. The trials overwrite the caller's
// sequence, so after a search it holds the last one tried.
int SSAdjustReturnPeriod(CSubObj* singleStorm, StormSequence& sequence) {
    const OwnerSources sources = OwnerSourcesOf(LiveOwnerOf(singleStorm));
    auto coefficient = [&](const char* name, const char* unit) {
        return ValueOr(sources.coefficients ? GetParamIfListed(name, sources.coefficients) : nullptr, 0, unit, 0);
    };
    const double largest = coefficient("ERV_COEFF_MAX_RETURN_PERIOD", "U_YEARS");
    const double portion = coefficient("ERV_COEFF_MIN_ANNUAL_PPT_PORTION", "U_FRACTION");
    CAttr* periods = GetParamEx("SS_YEARLY_RETURN_PERIODS", singleStorm, 3);
    if (!periods) return 0;
    const double t0 = ValueOr(periods, 0, "U_YEARS", 1);
    const double annual = sources.climate
                              ? SumOfValues(AttrSeries(GetParamIfListed("MONTHLY_SNOW_ADJUSTED_PRECIP", sources.climate), "U_MM"))
                              : 0;
    // Taken before the searches, since their trials replace the sequence it is summed from.
    const double total = SequenceTotal(sequence);
    auto totalOf = [&](double t) {
        SSEventSequenceForReturnPeriod(singleStorm, t, sequence);
        return SequenceTotal(sequence);
    };
    auto countOf = [&](double t) {
        SSEventSequenceForReturnPeriod(singleStorm, t, sequence);
        return static_cast<double>(RunoffDays(sequence));
    };
    double t1 = t0;
    // The portion only decides whether to search; the search itself aims at the full annual
    // precipitation.
    if (total < portion * annual || total > (1 + portion) * annual)
        t1 = SearchReturnPeriodForTotal(largest, annual, totalOf);
    double t2 = t0;
    // Rounds the mean number of events to the nearest whole, so 6.6 becomes 7.
    const int events = static_cast<int>(ValueOr(GetParamEx("SS_YEARLY_NUM_EVENTS", singleStorm, 3), 0, nullptr, 0) + 0.5);
    if (events < RunoffDays(sequence)) t2 = SearchReturnPeriodForCount(largest, events, countOf);
    // A check that passed leaves its period at t0, so the larger value is the one that satisfies
    // the stricter demand.
    const double period = std::max(t1, t2);
    // An unchanged period is not stored, as storing would set its dependants running for nothing.
    // At 10 years a difference up to 0.001 is ignored.
    if (std::fabs(period - t0) <= kSamePeriod * std::fabs(period)) return 0;
    return StoreReturnPeriod(periods, period);
}

// Builds the sequence from the stored spacing and ratio, lets SSAdjustReturnPeriod test and
// possibly replace it, and writes its five arrays. The result flags of the steps are joined by or,
// and a missing output is passed over.
int FnSSDailyEvent(CAttr*, CSubObj* singleStorm) {
    CAttr* runoffOut = SizedOutput("SS_DAILY_EVENT_RUNOFF_DEPTH", singleStorm);
    CAttr* retentionOut = SizedOutput("SS_DAILY_EVENT_S_VAL", singleStorm);
    CAttr* cnOut = SizedOutput("SS_DAILY_EVENT_CN_VAL", singleStorm);
    CAttr* precipOut = SizedOutput("SS_DAILY_EVENT_PRECIP", singleStorm);
    CAttr* cumOut = SizedOutput("SS_DAILY_EVENT_CUM_PRECIP", singleStorm);
    if (!singleStorm) return -1;
    int result = SingleStormSourceSync(singleStorm);
    CSubObj* internal = InternalSlope(singleStorm);
    for (const char* name : {"CLIMATE_PTR", "JULIAN_DAY_START_SIM", "DAY_IN_SIM"}) GetParamIfListed(name, internal);
    for (const char* name : {"SS_YEARLY_NUM_EVENTS", "SS_YEARLY_SIGMA_VALS", "SS_YEARLY_DAY_INDEX_MAX_RUNOFF",
                             "SS_YEARLY_NUM_SEQ_EVENTS", "SS_DAILY_RUNOFF_DEPTH", "SS_YEARLY_MAX_DAILY_RUNOFF"})
        GetParamIfListed(name, singleStorm);
    const std::initializer_list<CAttr*> outputs = {runoffOut, retentionOut, cnOut, precipOut, cumOut};
    if (!IsSequence(singleStorm)) {
        for (CAttr* output : outputs)
            if (output) result |= WriteEvery(output, kNoValueFloat, nullptr);
        return result;
    }
    StormSequence sequence;
    // Gives the arrays their size and zeros, which remain if the build returns early.
    sequence.Fill(0);
    SSBuildEventSequence(singleStorm, Yearly(singleStorm, "SS_YEARLY_DAYS_BETWEEN", nullptr, 0),
                         Yearly(singleStorm, "SS_YEARLY_RUNOFF_RATIO", nullptr, 0), sequence);
    result |= SSAdjustReturnPeriod(singleStorm, sequence);
    auto write = [](CAttr* out, const std::vector<double>& values, const char* unit) {
        return out ? WriteValues(out, values, unit) : 0;
    };
    result |= write(runoffOut, sequence.runoff, "U_MM");
    result |= write(retentionOut, sequence.retention, nullptr);
    result |= write(cnOut, sequence.curveNumber, nullptr);
    result |= write(precipOut, sequence.rainfall, "U_MM");
    return result | write(cumOut, sequence.cumRainfall, "U_MM");
}

// Lists the simulation days on which a storm falls, by laying the one-year sequence over each
// simulated year. The event values of FnSSEventStormVals follow this list in order.
int FnSSOutputNumEvents(CAttr*, CSubObj* singleStorm) {
    CAttr* out = FnOutput("SS_OUTPUT_EVENT_SIM_DAY", singleStorm);
    if (!singleStorm || !out) return -1;
    CSubObj* internal = InternalSlope(singleStorm);
    for (const char* name : {"CLIMATE_PTR", "SEG_SIM_DAY_ADJUSTED_CN"}) GetParamIfListed(name, internal);
    CAttr* simDays = GetParamIfListed("DAY_IN_SIM", internal);
    const int start = WholeNumberAt(GetParamIfListed("JULIAN_DAY_START_SIM", internal), 0);
    GetParamIfListed("SS_YEARLY_RETURN_PERIODS", singleStorm);
    const std::vector<double> cum = YearValues(GetParamIfListed("SS_DAILY_EVENT_CUM_PRECIP", singleStorm), "U_MM");
    GetParamIfListed("SS_DAILY_RUNOFF_DEPTH", singleStorm);
    CAttr* seqEvents = GetParamIfListed("SS_YEARLY_NUM_SEQ_EVENTS", singleStorm);
    const int years = std::max(1, WholeNumberAt(GetParamIfListed("SS_YEARS", singleStorm), 0));
    if (!IsSequence(singleStorm)) {
        const CEngineUpdateLock lock(AppEngine());
        out->SetDimSize(1);
        return FnIndexFromOne(out, singleStorm);
    }
    const std::vector<int> days = DateValues(simDays);
    std::vector<int> dates;
    int h = 0;
    for (int y = 0; y < years && h < static_cast<int>(days.size()); ++y) {
        // A year without sequence events is skipped whole, but h still moves on by 365 so that
        // later years keep their own dates.
        if (seqEvents && WholeNumberAt(seqEvents, y) == 0) {
            h += kYearDays;
            continue;
        }
        for (int k = 0; k < kYearDays && h < static_cast<int>(days.size()); ++k, ++h) {
            // The rainfall is held by day of the year, so the k-th day of a simulated year is
            // shifted by the start day.
            const double v = cum[static_cast<size_t>(SimDayOfYear(start, k))];
            // Testing the accumulated rainfall rather than the runoff keeps storms that produce no
            // runoff in the list.
            if (v != kNoValueFloat && v > kZeroBelow) dates.push_back(days[static_cast<size_t>(h)]);
        }
    }
    // The list is never empty: a single 0 stands for no events, and FnSSEventStormVals recognises
    // it.
    if (dates.empty()) dates.push_back(0);
    {
        const CEngineUpdateLock lock(AppEngine());
        out->SetDimSize(static_cast<int>(dates.size()));
    }
    int result = 0;
    for (size_t i = 0; i < dates.size(); ++i) result |= CAttr::SetIntAt(out, dates[i], static_cast<int>(i), 0);
    return result;
}

// Looks up the values of each listed event by its day of the year, so events on the same day in
// different years share rainfall, runoff and duration.
int FnSSEventStormVals(CAttr*, CSubObj* singleStorm) {
    CAttr* rainOut = SizedOutput("SS_OUTPUT_EVENT_RAINFALL_DEPTH", singleStorm);
    CAttr* baseOut = SizedOutput("SS_OUTPUT_EVENT_BASE_RUNOFF_DEPTH", singleStorm);
    CAttr* durationOut = SizedOutput("SS_OUTPUT_EVENT_DURATION", singleStorm);
    CAttr* erosivityOut = SizedOutput("SS_OUTPUT_EVENT_EROSIVITY", singleStorm);
    if (!singleStorm) return -1;
    CSubObj* owner = LiveOwnerOf(singleStorm);
    CSubObj* climate = ListedTarget(CSubObj::IsType(owner, "SIMULATION_CONTROL_OBJ") ? "SIM_CNTRL_CLIMATE_PTR" : "CLIMATE_PTR",
                                    owner);
    const std::vector<int> dates = DateValues(GetParamIfListed("SS_OUTPUT_EVENT_SIM_DAY", singleStorm));
    const std::initializer_list<CAttr*> outputs = {rainOut, baseOut, durationOut, erosivityOut};
    int result = 0;
    // A lone date of 0 is the mark for no events, not a day to look up.
    if (!IsSequence(singleStorm) || dates.empty() || (dates.size() == 1 && dates[0] == 0)) {
        for (CAttr* output : outputs)
            if (output) result |= WriteEvery(output, kNoValueFloat, nullptr);
        return result;
    }
    const std::vector<double> cum = YearValues(GetParamIfListed("SS_DAILY_EVENT_CUM_PRECIP", singleStorm), "U_MM");
    const std::vector<double> runoff = YearValues(GetParamIfListed("SS_DAILY_EVENT_RUNOFF_DEPTH", singleStorm), "U_MM");
    CAttr* densityAttr = climate ? GetParamIfListed("DAILY_ADJ_EROSIVITY_DENSITY", climate) : nullptr;
    const std::vector<double> density = YearValues(densityAttr, "U_METRIC_EROS_PER_MM");
    const double mean = densityAttr ? CAttr::GetMeanFloat(densityAttr, "U_METRIC_EROS_PER_MM") : kNoValueFloat;
    const std::vector<double> ei =
        YearValues(climate ? GetParamIfListed("EI_DAILY_AMOUNT", climate) : nullptr, "U_METRIC_EROS_STORM");
    std::vector<double> rain, base, duration;
    for (int date : dates) {
        const size_t b = static_cast<size_t>(EventDayOfYear(date));
        rain.push_back(cum[b]);
        base.push_back(runoff[b]);
        // Duration is the mean erosivity density over the day's: a mean of 6 on a day with 3 gives
        // 2 hours, with 12 half an hour. Days without a density get 1 hour, which also covers a
        // missing attribute, and the next line caps the result at 24.
        const double hours = density[b] != kNoValueFloat && density[b] > kZeroBelow ? mean / density[b] : 1;
        duration.push_back(std::min(24.0, hours));
    }
    auto write = [](CAttr* out, const std::vector<double>& values, const char* unit) {
        return out ? WriteValues(out, values, unit) : 0;
    };
    result |= write(rainOut, rain, "U_MM");
    result |= write(baseOut, base, "U_MM");
    result |= write(durationOut, duration, "U_HOURS");
    return result | write(erosivityOut, EventWindowErosivity(dates, ei), "U_METRIC_EROS_STORM");
}

// Sums the event runoff of the sequence into one yearly total, leaving out days that hold the no
// value.
int FnSSYearlyResults(CAttr*, CSubObj* singleStorm) {
    CAttr* out = SizedOutput("SS_YEARLY_TOTAL_RUNOFF", singleStorm);
    if (!singleStorm || !out) return -1;
    const std::vector<double> runoff = AttrSeries(GetParamIfListed("SS_DAILY_EVENT_RUNOFF_DEPTH", singleStorm), "U_MM");
    if (!IsSequence(singleStorm)) return WriteEvery(out, kNoValueFloat, nullptr);
    return out->SetFloat(SumOfValues(runoff), 0, 0, kVariantInterval, "U_MM");
}

ORVIX_REGISTER_FN(FnSSDailyEvent);
ORVIX_REGISTER_FN(FnSSOutputNumEvents);
ORVIX_REGISTER_FN(FnSSEventStormVals);
ORVIX_REGISTER_FN(FnSSYearlyResults);
