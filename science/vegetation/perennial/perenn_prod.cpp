// The production-value interlock of the perennial sub-object: a monthly series kept at 100 %
// after one of its months is edited (months edited longest ago change first), and the
// production pair not entered derived from the entered one by a one-year forage model of
// shoot cohorts above the assumed forage biomass.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/orvix_core.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "science/hydrology/disaggregate.h"
#include "science/vegetation/perennial/perenn_days.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/perennial/perenn_output.h"
#include "science/vegetation/veg_state.h"

namespace {

constexpr const char* kProductionMonths = "VEG_PERENN_MONTHLY_PROD_PORTION";
constexpr const char* kForageMonths = "VEG_PERENN_MONTHLY_INPUT_POT_FORAGE_PROD_PORTION";
constexpr const char* kAnnualProd = "VEG_PERENN_ANNUAL_PROD";
constexpr const char* kAnnualPotForage = "VEG_PERENN_ANNUAL_POT_FORAGE_PROD";
constexpr const char* kAnnualUnit = "U_LB_P_AC_YR";
/// The upper bound of the multiplier of the potential-forage path.
constexpr double kBisectionMaxMult = 10;

/// A parameter read without becoming an input; null when it cannot be found or created.
CAttr* Quiet(CSubObj* perennial, const char* name) {
    CAttr* attr = GetParamEx(name, perennial, GA_CREATE | GA_BOUND | GA_QUIET);
    if (attr && attr->GetCount() != attr->GetSize()) attr->OnSizeChanged(4);
    return attr;
}

/// Twelve monthly portions (U_FRACTION, missing ones 0) spread to the 365 days of the year.
CFloatArray DailyPortions(CAttr* monthly) {
    CFloatArray months(kMonthsInYear);
    for (int m = 0, n = monthly ? std::min(kMonthsInYear, monthly->GetCount()) : 0; m < n; ++m) {
        const double value = monthly->GetFloat(m, 0, kVariantInterval, "U_FRACTION");
        months[m] = value == kNoValueFloat ? 0 : value;
    }
    CFloatArray days(kDaysInYear);
    ClimateDisaggregateToDays(kMonthsInYear, months, days, true, true);
    return days;
}

/// The shoot lifespan of each day, in days; a day without one lives no day.
std::vector<double> Lifespans(CAttr* lifespan) {
    std::vector<double> days(kDaysInYear, 0);
    for (int d = 0, n = lifespan ? std::min(kDaysInYear, lifespan->GetCount()) : 0; d < n; ++d) {
        const double value = lifespan->GetFloat(d, 0, kVariantInterval, nullptr);
        days[d] = value == kNoValueFloat ? 0 : value;
    }
    return days;
}

/// Shoot cohorts, the youngest first.
struct Cohorts {
    std::deque<double> mass;
    std::deque<int> daysLeft;

    void Add(double cohortMass, int days) {
        mass.push_front(cohortMass);
        daysLeft.push_front(days);
    }
    double Total() const {
        double total = 0;
        for (double m : mass) total += m;
        return total;
    }
    /// Takes amount out of a total g in proportion to the masses.
    void Remove(double amount, double g) {
        for (double& m : mass) m -= m / g * amount;
    }
    /// One day passes; the mass of the oldest cohort when it leaves today, else 0.
    double Age() {
        for (int& days : daysLeft) --days;
        const double leftover = !daysLeft.empty() && daysLeft.back() <= 0 ? mass.back() : 0;
        for (size_t i = mass.size(); i-- > 0;)
            if (daysLeft[i] <= 0) {
                mass.erase(mass.begin() + static_cast<long>(i));
                daysLeft.erase(daysLeft.begin() + static_cast<long>(i));
            }
        return leftover;
    }
};

/// Stores twelve monthly portions (U_FRACTION) of a daily series over its total (0 when the
/// total is not positive); a change is told.
void StoreMonthShares(CAttr* monthly, const std::vector<double>& daily, double total) {
    if (!monthly || monthly->GetCount() < kMonthsInYear) return;
    CFloatArray months(kMonthsInYear);
    for (int d = 0; d < kDaysInYear; ++d) months[PerennMonthOfDayOfYear(d + 1)] += daily[d];
    for (double& month : months) month = total > kZeroBelow ? month / total : 0;
    if (months.WriteAttr(kMonthsInYear, monthly, 0, kVariantInterval, "U_FRACTION") > 0) PerennAnnounce(monthly);
}

/// Total production entered: the potential forage production is what the daily cohorts grow
/// above the assumed forage biomass.
void ForageFromTotal(CSubObj* perennial, double assumed, const std::vector<double>& lifespan) {
    CAttr* annual = Quiet(perennial, kAnnualProd);
    const CFloatArray portions = DailyPortions(Quiet(perennial, kProductionMonths));
    const double production = ValueOr(annual, 0, kAnnualUnit, 0);
    std::vector<double> forage(kDaysInYear, 0);
    Cohorts cohorts;
    double total = 0;
    for (int d = 0; d < kDaysInYear; ++d) {
        cohorts.Add(portions[d] * production, static_cast<int>(lifespan[d]) + 1);
        const double g = cohorts.Total();
        forage[d] = std::max(0.0, g - assumed);
        if (forage[d] > kZeroBelow) cohorts.Remove(forage[d], g);
        cohorts.Age();
        total += forage[d];
    }
    CAttr* potForage = Quiet(perennial, kAnnualPotForage);
    if (potForage && potForage->GetCount() > 0 && potForage->SetFloat(total, 0, 0, kVariantInterval, kAnnualUnit) > 0) {
        PerennAnnounce(potForage);
        PerennAnnounce(annual);
    }
    StoreMonthShares(Quiet(perennial, kForageMonths), forage, total);
}

/// One trial of the potential-forage path: the daily production P that multiplier x lays under
/// the forage days, with ramps before and tapers after each forage stretch; the forage that
/// the cohorts grow above the assumed biomass.
double ForageTrial(double x, double assumed, const CFloatArray& forage, const std::vector<double>& lifespan,
                   std::vector<double>& P) {
    std::fill(P.begin(), P.end(), 0.0);
    Cohorts cohorts;
    auto wrapped = [](int day) { return day < 0 ? day + kDaysInYear : day; };
    bool inStretch = false;
    int stretchStart = 0, stretchEnd = 0;
    double rampRate = 0, leftover = 0, removed = 0;
    for (int d = 0; d < kDaysInYear; ++d) {
        const double span = lifespan[d];
        const int n = static_cast<int>(span);
        if (forage[d] > kZeroBelow) {
            if (!inStretch) {
                const int k = std::max(0, std::min(n, static_cast<int>(std::sqrt(2 * assumed / forage[d]) + 0.5)));
                stretchEnd = n + d - k;
                rampRate = n >= 1 ? x * assumed / n : 0;
                stretchStart = d - k;
                const double p0 = P[wrapped(stretchStart)];
                for (int j = 0; j < k; ++j) {
                    int t = stretchStart + j;
                    if (t >= kDaysInYear) t -= kDaysInYear;
                    t = wrapped(t);
                    P[t] = std::max(P[t], j * (rampRate - p0) / n + p0);
                }
            }
            const int divisor = stretchEnd - stretchStart;
            const double extra = d < stretchEnd && divisor > 0 ? (d - stretchStart) * rampRate / divisor : leftover;
            P[d] = extra + forage[d];
            inStretch = true;
        } else {
            if (inStretch) {
                const double top = P[d - 1];
                int i = n + d;
                if (i > kDaysInYear - 1) i -= kDaysInYear;
                i = std::clamp(i, 0, kDaysInYear - 1);
                double bottom = 0;
                do {
                    bottom = P[i];
                    --i;
                } while (i > d && bottom < 0.001);
                const int a = i - d;
                P[d] = a > 0 ? top - (top - bottom) / a : 0;
            } else {
                P[d] = 0;
            }
            inStretch = false;
        }
        cohorts.Add(P[d], n + 1);
        const double g = cohorts.Total();
        if (g > assumed) {
            cohorts.Remove(g - assumed, g);
            removed += g - assumed;
        }
        leftover = cohorts.Age();
    }
    return removed;
}

/// Potential forage entered: the total production whose cohorts grow it, by a bisection on the
/// multiplier of the ramps.
void TotalFromForage(CSubObj* perennial, double assumed, const std::vector<double>& lifespan) {
    const double target = ValueOr(Quiet(perennial, kAnnualPotForage), 0, kAnnualUnit, 0);
    CFloatArray forage = DailyPortions(Quiet(perennial, kForageMonths));
    for (int d = 0; d < kDaysInYear; ++d) forage[d] *= target;
    std::vector<double> P(kDaysInYear, 0);
    double lo = 0, hi = kBisectionMaxMult;
    bool met = false;
    for (int step = 0, steps = VegetationState::Get().bounds.forageBisection; !met && step < steps; ++step) {
        const double x = (lo + hi) * 0.5;
        const double removed = ForageTrial(x, assumed, forage, lifespan, P);
        // A target of nothing cannot be approached by its share: the first trial ends it.
        met = removed < kZeroBelow || target <= kZeroBelow || std::fabs(removed - target) / target < 0.001;
        if (!met) (removed < target ? lo : hi) = x;
    }
    if (!met) VegLoopBoundReached("potential forage's production bisection", perennial);
    std::vector<double> production(kDaysInYear);
    double total = 0;
    for (int d = 0; d < kDaysInYear; ++d) total += production[d] = std::max(0.0, P[d]);
    CAttr* annual = Quiet(perennial, kAnnualProd);
    if (annual && annual->GetCount() > 0 && annual->SetFloat(total, 0, 0, kVariantInterval, kAnnualUnit) > 0)
        PerennAnnounce(annual);
    StoreMonthShares(Quiet(perennial, kProductionMonths), production, total);
}

/// The month of the current edit takes the next rank of its series' record, and the series is
/// balanced by that order.
void MonthEdit(CAttr* monthly, PerennMonthEdits& edits) {
    if (edits.counter == 1) std::fill(std::begin(edits.order), std::end(edits.order), 0);
    COrvixCore* core = monthly->GetCore();
    const int month = core && core->lastUserEditName == monthly->GetName() ? core->lastUserEditIndex : 0;
    edits.order[std::clamp(month, 0, kPerennMonths - 1)] = edits.counter;
    if (PerennMonthPortionsBalance(edits.order, monthly)) PerennAnnounce(monthly);
    ++edits.counter;
}

}  // namespace

void InterlockVegPerennProdValue(CAttr* changed, CSubObj* perennial) {
    if (!changed || !perennial) return;
    // Reading the shoot lifespans binds them, and their function's output interlock is this one.
    const CPerennRunScope scope(reinterpret_cast<const void*>(&InterlockVegPerennProdValue), perennial);
    if (scope.Nested()) return;
    VegetationState& state = VegetationState::Get();
    if (changed->GetName() == kProductionMonths)
        MonthEdit(changed, state.productionMonthEdits);
    else if (changed->GetName() == kForageMonths)
        MonthEdit(changed, state.forageMonthEdits);

    if (Quiet(perennial, "VEG_PERENN_SPECIFY_PROD_CHOICE")) {
        const std::string choice = GetParamStr("VEG_PERENN_SPECIFY_PROD_CHOICE", perennial, 0);
        const double assumed =
            ValueOr(Quiet(perennial, "VEG_PERENN_ASSUMED_FORAGE_BIOMASS"), 0, "U_POUND_P_AC", 0);
        if (choice == "VEG_PERENN_SPECIFY_PROD_CHOICE_TOTAL_BIOMASS")
            ForageFromTotal(perennial, assumed, Lifespans(Quiet(perennial, "MODVEG_DAILY_SHOOT_LIFESPAN")));
        else if (choice == "VEG_PERENN_SPECIFY_PROD_CHOICE_POT_FORAGE_PROD")
            TotalFromForage(perennial, assumed, Lifespans(Quiet(perennial, "MODVEG_DAILY_SHOOT_LIFESPAN")));
    }
    perennial->Set(kPerennObjUpdated);
}
