// The statistics of the storm-sequence model: event regressions, the gamma distribution on its
// grid, the design storm and the spacing of the sequence.
#include "science/hydrology/storm_statistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"
#include "science/hydrology/hydrology_state.h"

namespace {

/// Points of the summation grid beyond the first.
constexpr int kGridSteps = 30000;
constexpr int kBisectionSteps = 50;
constexpr double kQuantileTolerance = 1e-4;
/// The square root of pi, the gamma function at one half.
constexpr double kGammaHalf = 1.77245385091;
/// The fewest and the most storms a sequence spaces: 365/364 and 364.
constexpr double kLeastRatio = 365.0 / 364.0;
constexpr double kMostRatio = 364;

struct EventCoefficients {
    double c0, c1, c2;
};
struct SigmaCoefficients {
    double d1, d2;
};

EventCoefficients EventCoefficientsOf(const std::string& hydClass) {
    if (hydClass == "HYDROLOGIC_CLASS_LOW_RO") return {-21.286656, -0.032987, 0.001424};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_LOW_RO") return {-18.734973, -0.024888, 0.001019};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_HIGH_RO") return {-15.549807, -0.019167, 0.000655};
    if (hydClass == "HYDROLOGIC_CLASS_HIGH_RO") return {-10.74757, -0.017178, 0};
    return {-1, -1, -1};
}

SigmaCoefficients SigmaCoefficientsOf(const std::string& hydClass) {
    if (hydClass == "HYDROLOGIC_CLASS_LOW_RO") return {0.002422, -0.004704};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_LOW_RO") return {-0.002653, -0.003509};
    if (hydClass == "HYDROLOGIC_CLASS_MOD_HIGH_RO") return {-0.004349, -0.002527};
    if (hydClass == "HYDROLOGIC_CLASS_HIGH_RO") return {-0.008028, -0.00182};
    return {-1, -1};
}

/// Largest minus smallest value of a monthly series; 0 without one.
double RangeOf(CAttr* attr, const char* unit) {
    if (!attr) return 0;
    return CAttr::GetMaxFloat(attr, kVariantInterval, unit) - CAttr::GetMinFloat(attr, kVariantInterval, unit);
}

double GammaOf(double shape) {
    return FloatEqualTol(shape, 0.5, -0.01) ? kGammaHalf : std::tgamma(shape);
}

/// The grid's points and the running sums of their weights, added from the first point on.
GammaGrid MakeGammaGrid(double shape, double scale) {
    // The grid reaches where the weights fall below the smallest float, in double precision.
    const double smallest = FLT_MIN;
    const double step =
        0.999 * std::min(std::pow(smallest, 1 / (shape - 1)), -std::log(smallest) / scale) / kGridSteps;
    const double norm = std::pow(scale, shape) * GammaOf(shape);
    GammaGrid grid;
    grid.points.resize(kGridSteps + 1);
    grid.runningSums.resize(kGridSteps + 1);
    double sum = 0;
    for (int j = 0; j <= kGridSteps; ++j) {
        const double t = j * step;
        const double weight = t > kZeroBelow ? std::exp(-t / scale) * std::pow(t, shape - 1) / norm : 0;
        sum += weight;
        grid.points[static_cast<size_t>(j)] = t;
        grid.runningSums[static_cast<size_t>(j)] = sum;
    }
    return grid;
}

const GammaGrid& GridOf(double shape, double scale) {
    HydrologyState& state = HydrologyState::Get();
    if (const GammaGrid* grid = state.FindGammaGrid(shape, scale)) return *grid;
    return state.RememberGammaGrid(shape, scale, MakeGammaGrid(shape, scale));
}

double FractionBelow(const GammaGrid& grid, double x) {
    const double total = grid.runningSums.back();
    if (!(total > kZeroBelow)) return 0;
    // The points below x are a first run of the grid: the sum over them is its running sum.
    const size_t below = static_cast<size_t>(std::lower_bound(grid.points.begin(), grid.points.end(), x) -
                                             grid.points.begin());
    return below == 0 ? 0 : grid.runningSums[below - 1] / total;
}

}  // namespace

StormClimateTerms StormClimateTermsOf(CSubObj* climate) {
    StormClimateTerms terms;
    if (!climate) return terms;
    CAttr* precip = GetParamIfListed("MONTHLY_SNOW_ADJUSTED_PRECIP", climate);
    CAttr* density = GetParamIfListed("EROS_DENSITY_MONTHLY", climate);
    CAttr* temp = GetParamIfListed("TEMP", climate);
    terms.u = precip && precip->GetCount() > 11 ? precip->GetFloat(11, 0, kVariantCumulative, "U_MM") : 0;
    terms.r = ValueOr(GetParamIfListed("R_FACTOR", climate), 0, "U_METRIC_EROS_ANNUAL", 0);
    terms.p10 = ValueOr(GetParamIfListed("10_YR_24_HR_PPT", climate), 0, "U_MM", 0);
    terms.ed = density ? CAttr::GetMeanFloat(density, "U_METRIC_EROS_PER_MM") : 0;
    terms.er = RangeOf(density, "U_METRIC_EROS_PER_MM");
    terms.tm = temp ? CAttr::GetMeanFloat(temp, "U_DEGREE_C") : 0;
    terms.tr = RangeOf(temp, "U_DEGREE_C");
    terms.pr = RangeOf(precip, "U_MM");
    return terms;
}

int SSNumEventsRegression(const StormClimateTerms& t, const std::string& hydClass, double sr) {
    const EventCoefficients c = EventCoefficientsOf(hydClass);
    const double n = 2.9e-5 * t.u * t.u + 1.398724 * t.tr - 0.052799 * t.tm * t.tr + 0.021001 * t.r -
                     0.300171 * t.pr - 7.5e-5 * t.r * t.pr + 20.351762 * t.ed - 5.13182 * t.er -
                     0.685443 * t.ed * t.er - 0.034492 * t.u * t.ed + 0.003171 * t.u * t.tm +
                     0.000534 * t.u * t.pr - 0.001863 * t.p10 * sr + c.c0 + c.c2 * t.p10 * sr + c.c1 * t.u;
    // Bounded before the integer part is taken, so that no value passes the integer range.
    const double rounded = std::floor(std::clamp(n + 0.5, 4.0, 365.0));
    return static_cast<int>(rounded);
}

double SSSigmaRegression(const StormClimateTerms& t, const std::string& hydClass, double sr, double adjust) {
    const SigmaCoefficients d = SigmaCoefficientsOf(hydClass);
    const double l = (2.5e-5 * t.u * t.u - 0.126194 * t.p10 + 0.009064 * t.r + 6.696958 * t.ed -
                      0.014316 * t.u * t.ed + 0.000801 * t.p10 * t.pr + 0.001534 * t.pr * t.tr -
                      3.8e-5 * t.r * t.tr + 0.323581 * t.tr + 0.027311 * t.pr - 0.000166 * t.u * t.pr -
                      4.51845 * t.er + 0.762431 * t.ed * t.er - 1.4e-5 * t.u * sr + d.d1 * sr + d.d2 * t.u) *
                     adjust;
    return std::min(t.p10, std::max(2.0, l));
}

double GammaFractionBelow(double x, double k, double theta) { return FractionBelow(GridOf(k, theta), x); }

double GammaQuantile(double p, double k, double theta, double lower, double upper, int* steps) {
    const GammaGrid& grid = GridOf(k, theta);
    double mid = (lower + upper) / 2;
    for (int step = 1; step <= kBisectionSteps; ++step) {
        mid = (lower + upper) / 2;
        if (steps) *steps = step;
        const double m = FractionBelow(grid, mid) - p;
        if (std::fabs(m) < kQuantileTolerance) return mid;
        if (m > 0)
            upper = mid;
        else
            lower = mid;
    }
    return mid;
}

double SSDesignStormDepth(double events, double returnPeriod, double sigma) {
    if (!(events > 0) || events == kNoValueFloat) return kNoValueFloat;
    const double z = GammaQuantile(1 - 1 / (events * returnPeriod), 0.5, 1, 0, 20);
    return sigma * z;
}

StormSpacing SSSequenceSpacing(double designDepth, double maxDailyRunoff) {
    StormSpacing spacing;
    if (designDepth == kNoValueFloat) return {kNoValueFloat, kNoValueInt, kNoValueFloat};
    // No runoff to space storms by gives no storms, not the most storms the limits allow.
    const double ratio = maxDailyRunoff > kZeroBelow ? designDepth / maxDailyRunoff : 0;
    if (!(ratio > kZeroBelow)) return spacing;
    spacing.ratio = std::clamp(ratio, kLeastRatio, kMostRatio);
    spacing.events = static_cast<int>(365 / spacing.ratio + 0.5);
    spacing.daysBetween = spacing.events > 0 ? 365.0 / spacing.events : 0;
    return spacing;
}
