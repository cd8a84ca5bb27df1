// The production calibration of the perennial model: regula falsi on the multiplier of the
// daily net production rates; each evaluation grows production-potential years to a steady
// state, then runs an ideal and a potential-forage year on what they left.
//
// Zero growth coefficients (MODVEG_J, MODVEG_G, MODVEG_IDEAL_GROWTH_KC may all be 0) make
// terms of the production year divide by zero; each such term takes its limit instead.
#include "science/vegetation/perennial/modveg_calib.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/text_helpers.h"
#include "framework/util/message.h"
#include "framework/util/number_text.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_decay.h"
#include "science/vegetation/perennial/modveg_load.h"
#include "science/vegetation/perennial/modveg_run.h"
#include "science/vegetation/perennial/perenn_output.h"
#include "science/vegetation/veg_state.h"

namespace {

constexpr const char* kIdealRun = "MODVEG_IDEAL_RUN";
constexpr const char* kPotentialRun = "MODVEG_POT_FORAGE_RUN";
/// An archived entry stays alive while its dead material and roots reach this mass (lb/ac).
constexpr double kAliveMass = 10;
/// A lifespan spread below this counts as none.
constexpr double kNoSpread = -1e-6;
/// Respiration turned into birth below this amount is dropped (lb/ac).
constexpr double kMinRespirationBirth = 0.01;
constexpr double kInfinite = std::numeric_limits<double>::infinity();

/// b equals the previous value a within 0.01 % of a; a previous 0 equals only 0.
bool SameWithin(double a, double b) {
    return std::fabs(a - b) * 100 <= std::fabs(a) * 0.01;
}

double ValueOrZero(double value) {
    return value == kNoValueFloat ? 0 : value;
}

/// The share of the day's birth that goes to shoots, from the lifespans of shoots and roots and
/// the live share of structure x among roots r.
double ShootShare(CModVegObj& state, int day, double x, double r) {
    const CModVegEntry& current = state.entries[0];
    const double rootShoot = state.rootShootSeries[day];
    const double woodyPart = current.woodyRootLifespan * state.activeToWoodyTable.At(day, 0);
    const double u = state.shootLifespanTable.At(day, 0) * rootShoot + current.activeRootLifespan + woodyPart;
    const double v = u > kZeroBelow ? (woodyPart + current.activeRootLifespan) / u : 1;
    double w = std::clamp(v, 0.1, 1.0);
    const double f = (r + x > kZeroBelow ? x / (r + x) : 0) * (rootShoot + 1);
    if (f <= 1) w = 1 - (1 - w) * f;
    return w;
}

/// The day's new shoots, their death and the roots' death and birth, as a growth day has them
/// but without respiration, decay or heights.
void GrowProductionDay(CModVegObj& state, int day, double shootBirth) {
    state.todayFlatDeath = state.todayActiveRootDeath = state.todayWoodyRootDeath = 0;
    const int daysLeft = static_cast<int>(state.shootLifespanTable.At(day, 0)) + 1;
    const double portion = state.entries[0].lifespanSpread;
    const double spread = portion >= kNoSpread ? std::floor(daysLeft * portion + 0.5) : 0;
    const double mass = std::max(0.0, shootBirth);
    state.AppendDay(daysLeft, mass, 0, spread, mass, mass, 1.0);

    CModVegEntryValues stems;
    stems.SetSize(state.entries.GetSize(), 0);
    for (int e = 0; e < state.entries.GetSize(); ++e)
        stems[e] = state.entries[e].standingStemRatio * state.entries[e].standingMass;
    double standing = state.standingTotal, flat = state.flatTotal, death = 0;
    ModVegShootDeath(day, state, standing, flat, stems, death, standing - state.protectedStanding, 0);

    double respiration = 0, activeRootResidue = state.activeRootResidue;
    ModVegActiveRootDeath(day, state, respiration, activeRootResidue, 0);
    double respired = state.respirationAsBirth * respiration;
    if (respired < kMinRespirationBirth) respired = 0;
    const double rootBirth = respired + state.todayRootBirth;
    if (rootBirth > kZeroBelow) state.AddActiveRootCohort(state.entries[0].activeRootLifespan, rootBirth, rootBirth);
    double woodyRootResidue = state.woodyRootResidue;
    ModVegWoodyRootDeath(state, woodyRootResidue);

    state.standingTotal = standing;
    state.flatTotal = flat;
    state.activeRootResidue = activeRootResidue;
    state.woodyRootResidue = woodyRootResidue;
}

}  // namespace

void ModVegNetProdPotYear(double& storage, double& ratio, const CFloatArray& netProdRate, double& lmax,
                          double multiplier, double maxRate, CModVegObj& state, double& live) {
    if (netProdRate.GetSize() < kModVegDaysInYear || state.netProdSeries.GetSize() < kModVegDaysInYear ||
        state.insolationSeries.GetSize() < kModVegDaysInYear || state.rootShootSeries.GetSize() < kModVegDaysInYear)
        throw CInvalidArgException("perennial production year: a day-of-year series is short");
    const double minStructure = state.minStructureMass, minStorage = state.minStorageMass;
    const double minRatio = minStructure > kZeroBelow ? minStorage / minStructure : 0;
    const double n = state.multSensFactor;
    const bool mature = state.treatAsMature != 0;

    for (int i = 0; i < kModVegDaysInYear; ++i) {
        // 1. Structure, roots and the whole.
        const double x = std::max(minStructure, live);
        const double r = state.RootCohortSum("ACTIVE_GROWING", nullptr) + state.RootCohortSum("WOODY_GROWING", nullptr);
        const double total = r + x + storage;
        // 2. The shoot share.
        const double w = ShootShare(state, i, x, r);
        // 3. The day's birth.
        const double birth = ValueOrZero(netProdRate[i]) * multiplier;
        const double d = std::max(minStructure, birth + x);
        double nextRatio = ratio, nextStorage = storage;
        // 4. The storage ratio that the birth asks for.
        if (x > kZeroBelow) {
            const double growth = state.growthG * x;
            const double g = growth > kZeroBelow ? birth / w / growth : kInfinite;
            if (1 - g > kZeroBelow)
                nextRatio = std::max(0.1, state.growthKc * g / (1 - g));
            else if (minStructure > kZeroBelow)
                nextRatio = minRatio;
            nextStorage = nextRatio * d;
        }
        // 5. What the day needs. With MODVEG_J 0 the storage term is unbounded for any storage.
        nextStorage = std::max(minStorage, nextStorage);
        double rootBirth = (1 / w - 1) * birth;
        const double need = std::max(0.0, rootBirth + r) + d + nextStorage - total;
        const bool unbounded = !(state.growthJ > kZeroBelow) && ratio > kZeroBelow;
        const double storageTerm = state.growthJ > kZeroBelow ? ratio / state.growthJ + 1 : 1;
        double k = 0;
        if (x > kZeroBelow) k = unbounded ? (need > 0 ? kInfinite : 0) : (state.growthKb + x) * need * storageTerm / x;
        k = std::max(0.0, k);
        // 6. The day's production limit.
        const double limit = std::pow(std::pow(birth, n) * maxRate, 1 / (n + 1)) * state.insolationSeries[i] *
                             state.prodLimitMult;
        // 7. A production-limited day takes what the limit allows from storage and birth.
        double shoots = birth, potential = k;
        if (k > limit) {
            const double j = unbounded ? kInfinite : (state.growthKb + x) * storageTerm;
            const double z = unbounded ? 0 : j > kZeroBelow ? limit * x / j : need;
            const double divisor = state.growthKc + ratio;
            const double p = divisor > kZeroBelow ? state.growthG * x * ratio / divisor : 0;
            nextStorage = std::max(0.0, z) - p + storage;
            shoots = std::min(p * w, birth);
            rootBirth = p - shoots;
            if (nextStorage < minStorage && (mature || storage > kZeroBelow)) nextStorage = minStorage;
            double y = shoots + x;
            if (y < minStructure && (mature || live > kZeroBelow)) y = minStructure;
            nextRatio = y > kZeroBelow ? nextStorage / y : minStructure > kZeroBelow ? minRatio : ratio;
            potential = limit;
        }
        // 8. The day's net production potential.
        state.netProdSeries[i] = std::max(0.0, potential);
        state.todayRootBirth = rootBirth;
        storage = nextStorage;
        ratio = nextRatio;
        // 9. Growth, death and the new roots.
        GrowProductionDay(state, i, shoots);
        // 10. Archived entries, the totals and the day's live biomass.
        for (int e = state.entries.GetSize() - 1; e >= 1; --e) {
            CModVegEntry& entry = state.entries[e];
            entry.entryAlive =
                entry.flatMass + entry.standingMass + entry.activeRootMass + entry.woodyRootMass >= kAliveMass ? 1 : 0;
        }
        state.DailyTotals();
        live = state.LiveCohortSum("TOTAL_ALL_LIVE", nullptr);
        lmax = std::max(lmax, live);
    }
}

double ModVegCalibEval(CSubObj* perennial, const CFloatArray& netProdRate, double multiplier, double maxRate,
                       CModVegObj& state) {
    state.RestartState();
    double live = 0, lmax = 0, storage = 0, ratio = 0.1;
    double previousLive = 0, previousMax = 0;
    bool settled = false;
    for (int pass = 0; !settled && pass < VegetationState::Get().bounds.calibYearPasses; ++pass) {
        ModVegNetProdPotYear(storage, ratio, netProdRate, lmax, multiplier, maxRate, state, live);
        settled = SameWithin(previousLive, live) && SameWithin(previousMax, lmax);
        previousLive = live;
        previousMax = lmax;
    }
    if (!settled) VegLoopBoundReached("production calibration's year passes", perennial);

    // Both runs are one year long.
    CModVegOutputObj record;
    record.SetSize(kModVegDaysInYear);
    record.written = 1;
    state.RestartState();
    state.idealProdMaxBiomass = lmax;
    // A stand that never grows has no height per mass.
    state.entries[0].heightPerMass = lmax > kZeroBelow ? state.maxBiomassHeight / lmax : 0;
    ModVegRunCore(perennial, state, nullptr, record, kIdealRun);

    state.maxIdealNetProd = state.idealProdMaxBiomass;
    ModVegRayChangePerMass(perennial, state);
    double peak = 0;
    for (double mass : record.liveAbovegroundBiomass) peak = std::max(peak, mass);

    state.RestartState();
    state.idealProdMaxBiomass = peak;
    state.entries[0].heightPerMass = peak > kZeroBelow ? state.maxBiomassHeight / peak : 0;
    state.entries[0].canopyHeight = 0;
    CModVegForageRemObj removal;
    removal.ClearSettings();
    ModVegRunCore(perennial, state, &removal, record, kPotentialRun);
    double forage = 0;
    for (double rate : record.liveForageRate) forage += rate;
    return forage;
}

CModVegCalibResult ModVegCalibSearch(CSubObj* perennial, const CFloatArray& netProdRate, double target, double maxRate,
                                     CModVegObj& state) {
    CModVegCalibResult last;
    auto evaluate = [&](double m) {
        last.multiplier = m;
        last.production = ModVegCalibEval(perennial, netProdRate, m, maxRate, state);
        ++last.evaluations;
        return last.production;
    };
    const double top = evaluate(kModVegCalibMaxMult);
    if (!(top >= target)) return last;
    double lowMult = 0, lowProd = 0, highMult = kModVegCalibMaxMult, highProd = top;
    bool met = false;
    for (int step = 0; !met && step < VegetationState::Get().bounds.calibSearchSteps; ++step) {
        double m = highProd - lowProd > kZeroBelow
                       ? (target - lowProd) / (highProd - lowProd) * (highMult - lowMult) + lowMult
                       : 1;
        m = std::clamp(m, 0.0, kModVegCalibMaxMult);
        const double production = evaluate(m);
        const double error = std::fabs(target - production);
        met = error <= kZeroBelow || error / std::max(target, production) <= 0.01;
        if (met) break;
        if (target > production)
            lowMult = m, lowProd = production;
        else
            highMult = m, highProd = production;
    }
    if (!met) VegLoopBoundReached("production calibration's search", perennial);
    return last;
}

namespace {

/// A total production that leaves no potential forage above the assumed standing forage: the
/// stand is calibrated to nearly nothing, and the user is told why, once per run.
void ReportNoForageTarget(CSubObj* perennial, double production) {
    if (GetParamStr("VEG_PERENN_SPECIFY_PROD_CHOICE", perennial, 0) != "VEG_PERENN_SPECIFY_PROD_CHOICE_TOTAL_BIOMASS")
        return;
    const double assumed = ValueOrZero(
        GetParamFloat("VEG_PERENN_ASSUMED_FORAGE_BIOMASS", perennial, 0, 0, kVariantInterval, "U_POUND_P_AC"));
    const std::string name = perennial->GetFile() ? CSubObj::GetFilename(perennial->GetFile()) : std::string();
    if (!VegFirstInRun("MB_VEG_PERENN_NO_FORAGE_TARGET " + name)) return;
    // Each number text is taken before the next conversion reuses its buffer.
    std::string amounts = FloatNumberText(production, "%g");
    amounts += " lb/ac/yr, ";
    amounts += FloatNumberText(assumed, "%g");
    amounts += " lb/ac";
    AppMessageBox("MB_VEG_PERENN_NO_FORAGE_TARGET", name.c_str(), amounts.c_str());
}

}  // namespace

CModVegCalibResult ModVegCalibrate(CSubObj* perennial, CModVegObj& state, CAttr* netProdRate) {
    // The choice of what to calibrate on is an input, though every choice calibrates alike.
    GetParamStr("MODVEG_CALIBRATE_ON_WHAT", perennial, 0);
    const double target =
        ValueOrZero(GetParamFloat("VEG_PERENN_ANNUAL_POT_FORAGE_PROD", perennial, 0, 0, kVariantInterval, "U_LB_P_AC_YR"));
    const double production =
        ValueOrZero(GetParamFloat("VEG_PERENN_ANNUAL_PROD", perennial, 0, 0, kVariantInterval, "U_LB_P_AC_YR"));
    if (target <= kZeroBelow && production > kZeroBelow) ReportNoForageTarget(perennial, production);
    CFloatArray rates;
    if (netProdRate) rates.ReadAttr(netProdRate, "U_LB_P_AC_DAY");
    double maxRate = 0;
    bool any = false;
    for (double rate : rates) {
        if (rate == kNoValueFloat) continue;
        maxRate = any ? std::max(maxRate, rate) : rate;
        any = true;
    }
    return ModVegCalibSearch(perennial, rates, target, maxRate, state);
}

int ModVegNetProdPotCalc(CSubObj* perennial, CModVegObj& state, CAttr* netProdPotOutput, CAttr* prodMaxOutput) {
    CAttr* rates = GetParam("VEG_PERENN_NET_PROD_RATE", perennial);
    state.growthKb =
        ValueOrZero(GetParamFloat("MODVEG_IDEAL_GROWTH_KB", perennial, 0, 0, kVariantInterval, "U_POUND_P_AC"));
    ModVegCalibrate(perennial, state, rates);

    CFiniteGuard checked;
    int result = 0;
    if (prodMaxOutput) {
        result |= prodMaxOutput->SetFloat(checked(state.idealProdMaxBiomass), 0, 0, kVariantInterval, "U_POUND_P_AC");
        prodMaxOutput->SetStoredData(true);
    }
    if (state.netProdSeries.GetSize() < kModVegDaysInYear)
        throw CInvalidArgException("perennial net production potential is short");
    if (netProdPotOutput) {
        CFloatArray days(kModVegDaysInYear);
        for (int i = 0; i < kModVegDaysInYear; ++i) days[i] = checked(state.netProdSeries[i]);
        result |= days.WriteAttr(std::min(kModVegDaysInYear, netProdPotOutput->GetCount()), netProdPotOutput, 0,
                                 kVariantInterval, nullptr);
        netProdPotOutput->SetStoredData(true);
    }
    checked.Report("MB_MODVEG_RUN_NOT_FINITE", "MODVEG_IDEAL_NET_PROD_POT", CSubObj::GetFilename(perennial).c_str());
    return result;
}

int FnModVegNetProdPot(CAttr*, CSubObj* perennial) {
    const CPerennRunScope scope(reinterpret_cast<const void*>(&FnModVegNetProdPot), perennial);
    if (scope.Nested()) return 0;
    // The outputs first: creating one binds it, which from inside the run would forget what the
    // run had read.
    CAttr* netProdPot = FnOutput("MODVEG_IDEAL_NET_PROD_POT", perennial);
    CAttr* prodMax = FnOutput("MODVEG_IDEAL_PROD_MAX_BIOMASS", perennial);
    CModVegObj state;
    state.Load(perennial, kIdealRun, 1);
    if (!state.vegetationObj) return 0;
    const int result = ModVegNetProdPotCalc(perennial, state, netProdPot, prodMax);
    // The load reads both outputs as the model's settings; the calibration replaces them.
    if (CFn* fn = GetCurrentCalcFn()) {
        CStringArray outputs;
        outputs.Add("MODVEG_IDEAL_PROD_MAX_BIOMASS");
        outputs.Add("MODVEG_IDEAL_NET_PROD_POT");
        fn->RemoveInputsByPrefix(outputs);
    }
    return result;
}
