// The earlier root model of the perennial sub-object: cohort passes, their steady state, the
// bisection on the root birth coefficient, and the two calculation functions over it.
#include "science/vegetation/perennial/perenn_rootmass.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "science/vegetation/perennial/perenn_output.h"
#include "science/vegetation/veg_chart_series.h"
#include "science/vegetation/veg_state.h"

namespace {

// Shared by the steady-state test and the bisection's stop, so changing it moves both.
constexpr double kRootTolerance = 0.01;
/// The series the search needs; the catalog no longer declares them.
constexpr const char* kIdealLive = "VEG_PERENN_IDEAL_LIVE_ABOVEGROUND_BIOMASS";
constexpr const char* kActualLive = "VEG_PERENN_LIVE_ABOVEGROUND_BIOMASS";

double Sum(const std::deque<double>& cohorts) {
    double sum = 0;
    // Entries holding the no-value marker are skipped, so the marker never enters a mass total.
    for (double mass : cohorts)
        if (mass != kNoValueFloat) sum += mass;
    return sum;
}

// Rows past the end read as 0, which lets a series be shorter than the live mass; only the upper
// end is checked, so row must not be negative.
double At(const CFloatArray& values, int row) { return row < values.GetSize() ? values[row] : 0; }

/// Within 1 % of the larger, or both not positive.
bool Settled(double a, double b) {
    // Has to come before the division: two empty cohort lists would give 0 / 0, and NaN never
    // compares as below the tolerance.
    if (a <= kZeroBelow && b <= kZeroBelow) return true;
    // For example, 99.5 against 100 gives 0.005 and is settled, while 98 against 100 gives 0.02
    // and is not.
    return std::fabs(a - b) / std::max(a, b) < kRootTolerance;
}

/// Every cohort loses its share of the day's respiration; the loss.
double Respire(PerennRootCohorts& cohorts, double maxPortion, double limit) {
    const double total = Sum(cohorts.active) + Sum(cohorts.woody);
    if (total <= kZeroBelow) return 0;
    // The loss is capped at the total. With 1000 lb/ac, a portion of 0.02 and a limit of 0.5 it is
    // 10, and a cohort of 100 then gives up 100 / 1000 of that, which is 1.
    const double loss = std::min(total, total * maxPortion * limit);
    for (auto* list : {&cohorts.active, &cohorts.woody})
        for (double& mass : *list)
            if (mass != kNoValueFloat) mass -= mass / total * loss;
    return loss;
}

/// A daily series of the perennial in unit, one value per row.
CFloatArray Read(CAttr* attr, const char* unit) {
    CFloatArray values;
    if (attr) values.ReadAttr(attr, unit);
    return values;
}

/// The decomposition limit of each row: VEG_DECOMP_LIMIT, or with an assumed climate and a plant
/// date the climate's daily limit by the residue's switches at the row's day of the year.
CFloatArray DailyLimits(CSubObj* vegetation, CAttr* dates, int rows) {
    CFloatArray limits(rows);
    const double flat = ValueAt(GetParam("VEG_DECOMP_LIMIT", vegetation), 0, "U_FRACTION", 0);
    for (double& limit : limits) limit = flat;
    CSubObj* residue = GetParamPtr("VEG_RES", vegetation);
    const bool temp = !residue || GetParamBool("USE_DECOMP_TEMP_LIMIT", residue, 0) > 0;
    const bool ppt = !residue || GetParamBool("USE_DECOMP_PPT_LIMIT", residue, 0) > 0;
    const CFloatArray daily = VegClimateDecompLimits(vegetation, temp, ppt);
    // Without climate limits or dates every row keeps the flat limit; the loop below likewise
    // leaves it on rows beyond the last date.
    if (daily.GetSize() == 0 || !dates) return limits;
    const int plantDate = GetParamDate("PLANT_DATE", vegetation);
    for (int i = 0; i < rows && i < dates->GetCount(); ++i)
        limits[i] = daily[VegDecompLimitRow(dates->GetIntAt(i, 0), plantDate)];
    return limits;
}

}  // namespace

double PerennRootPass(PerennRootCohorts& cohorts, double coeff, const PerennRootDays& days,
                      const PerennRootSettings& settings) {
    double largest = 0;
    // The order within a row matters: respiration acts on yesterday's cohorts, then the oldest
    // active cohort turns woody, and only then is today's birth added, so new roots do not respire
    // on their first day.
    for (int row = 0; row < days.liveMass.GetSize(); ++row) {
        const double limit = At(days.limit, row);
        const double respired = Respire(cohorts, settings.maxRespiration, limit);
        double turned = 0;
        // The list therefore levels off at activeLifespan + 1 cohorts: with a lifespan of 2, the
        // fourth row removes the oldest of three before adding its own. The part not turned woody
        // leaves the model.
        if (static_cast<int>(cohorts.active.size()) >= settings.activeLifespan + 1 && !cohorts.active.empty()) {
            turned = cohorts.active.back() * settings.activeToWoody;
            cohorts.active.pop_back();
        }
        // Pushed even when 0, because a cohort's position in the list is its age in days.
        cohorts.woody.push_front(turned);
        const double live = days.liveMass[row];
        // The share falls as production rises relative to live mass: 1000 lb/ac/day on 2000 lb/ac
        // gives exp(-2.3025), about 0.1. A live mass of 1 or less skips the division and takes the
        // full share.
        const double share = live > 1 ? std::exp(-4.605 * At(days.netProd, row) / live) : 1;
        cohorts.active.push_front(share * live * coeff + respired * settings.respirationAsBirth);
        // A low decomposition limit lengthens woody life, at most about threefold because of the
        // 0.33 floor: 300 days become 600 at a limit of 0.5 and 909 at 0.1.
        const double woodyDays = settings.woodyLifespan / std::max(0.33, limit);
        // Rounded to whole days and capped before the cast, so a huge lifespan cannot overflow it;
        // a lifespan of 0 or less drops all woody cohorts, today's included.
        const size_t woodyLife = woodyDays > 0 ? static_cast<size_t>(std::min(woodyDays + 0.5, 1.0e9)) : 0;
        while (cohorts.woody.size() > woodyLife) cohorts.woody.pop_back();
        largest = std::max(largest, Sum(cohorts.active) + Sum(cohorts.woody));
    }
    return largest;
}

double PerennRootTrial(PerennRootCohorts& cohorts, double coeff, const PerennRootDays& days,
                       const PerennRootSettings& settings) {
    // The search reuses one cohorts object, so clearing keeps a trial independent of the
    // coefficient tried before it.
    cohorts.active.clear();
    cohorts.woody.clear();
    double largest = PerennRootPass(cohorts, coeff, days, settings);
    bool settled = !settings.mature;
    // Counts from 1 because the first pass is already done. Later passes start from the cohorts
    // the previous one left, and the end-of-pass sums are compared.
    for (int pass = 1, passes = VegetationState::Get().bounds.rootPasses; !settled && pass < passes; ++pass) {
        const double active = Sum(cohorts.active);
        const double woody = Sum(cohorts.woody);
        largest = PerennRootPass(cohorts, coeff, days, settings);
        settled = Settled(Sum(cohorts.active), active) && Settled(Sum(cohorts.woody), woody);
    }
    // Running out of passes is only reported; the last pass's peak is still returned.
    if (!settled) VegLoopBoundReached("root coefficient's steady passes", settings.perennial);
    return largest;
}

double PerennRootBirthCoeff(const PerennRootDays& days, const PerennRootSettings& settings) {
    // No root birth meets a target of 0 (and the relative error would divide by it).
    if (settings.targetRootMass <= kZeroBelow) return 0;
    PerennRootCohorts cohorts;
    double low = 0, high = 1, coeff = 0;
    bool met = false;
    for (int trial = 0, trials = VegetationState::Get().bounds.rootTrials; !met && trial < trials; ++trial) {
        // If 0.5 peaks above the target, the next trial is 0.25, otherwise 0.75. This relies on
        // the peak growing with the coefficient; a target out of reach at 1 drives the trials
        // towards 1.
        coeff = (low + high) / 2;
        const double largest = PerennRootTrial(cohorts, coeff, days, settings);
        met = std::fabs(largest - settings.targetRootMass) / settings.targetRootMass < kRootTolerance;
        if (!met) (largest > settings.targetRootMass ? high : low) = coeff;
    }
    if (!met) VegLoopBoundReached("root coefficient's trials", settings.perennial);
    return coeff;
}

int FnVegPerennRootmass(CAttr*, CSubObj* perennial) {
    CAttr* output = FnOutput("VEG_PERENN_ROOT_BIRTH_COEFF", perennial);
    if (!output) return 0;
    // Checks the catalog before any series is read, so an undeclared input leads to the default
    // coefficient instead of a search.
    if (!perennial->CatalogListing(kIdealLive)) {
        CListing* listing = perennial->CatalogListing("VEG_PERENN_ROOT_BIRTH_COEFF");
        return output->SetFloat(listing ? listing->GetDefaultFloat("U_FRACTION") : 0, 0, 0, kVariantInterval,
                                "U_FRACTION");
    }
    CSubObj* vegetation = dynamic_cast<CSubObj*>(perennial->GetOwner());
    PerennRootDays days;
    days.liveMass = Read(GetParam(kIdealLive, perennial), "U_POUND_P_AC");
    days.netProd = Read(GetParam("VEG_PERENN_NET_PROD_RATE", perennial), "U_LB_P_AC_DAY");
    days.limit = DailyLimits(vegetation, GetParam("VEG_PERENN_DATE", perennial), days.liveMass.GetSize());
    PerennRootSettings settings;
    settings.targetRootMass = ValueAt(GetParam("VEG_PERENN_MAX_ROOTMASS", perennial), 0, "U_POUND_P_AC", 0);
    settings.activeToWoody =
        ValueAt(GetParam("VEG_PERENN_ACTIVE_TO_WOODY_PORTION", perennial), 0, "U_FRACTION", 0);
    // The cast drops any fraction, so 2.9 days count as 2.
    settings.activeLifespan =
        static_cast<int>(ValueAt(GetParam("VEG_PERENN_ACTIVE_ROOTS_LIFESPAN", perennial), 0, nullptr, 0));
    settings.woodyLifespan =
        static_cast<int>(ValueAt(GetParam("VEG_PERENN_WOODY_ROOTS_LIFESPAN", perennial), 0, nullptr, 0));
    settings.maxRespiration =
        ValueAt(GetParam("VEG_PERENN_MAX_PORTION_RESPIRATION", perennial), 0, "U_FRACTION", 0);
    settings.respirationAsBirth =
        ValueAt(GetParam("VEG_PERENN_PORTION_RESPIRATION_AS_BIRTH", perennial), 0, "U_FRACTION", 0);
    settings.mature = GetParamBool("VEG_PERENN_TREAT_AS_MATURE", perennial, 0) != 0;
    settings.perennial = perennial;
    return output->SetFloat(PerennRootBirthCoeff(days, settings), 0, 0, kVariantInterval, "U_FRACTION");
}

int FnVegPerennTotalStandingBiomass(CAttr*, CSubObj* perennial) {
    CAttr* live = perennial->CatalogListing(kActualLive) ? GetParam(kActualLive, perennial) : nullptr;
    const int rows = live ? live->GetCount() : 0;
    // Returns before the output is requested, leaving it untouched when there are no live rows.
    if (rows == 0) return 0;
    CAttr* output = FnOutput("VEG_PERENN_TOTAL_STANDING_BIOMASS", perennial);
    if (!output) return 0;
    CFloatArray totals = Read(live, "U_POUND_P_AC");
    const CFloatArray standing = Read(GetParam("VEG_PERENN_STANDING_RESIDUE_MASS", perennial), "U_POUND_P_AC");
    // Rows without standing residue add 0, so their total is the live mass alone.
    for (int i = 0; i < rows; ++i) totals[i] += At(standing, i);
    return totals.WriteAttr(std::min(rows, output->GetCount()), output, 0, kVariantInterval, "U_POUND_P_AC");
}
