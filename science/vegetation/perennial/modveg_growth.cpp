// One day of perennial growth: seeding, birth under shading, ray heights, canopy height and the
// height of a live mass. The death and decay that a growth day runs are in modveg_decay.cpp.
#include "science/vegetation/perennial/modveg_growth.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "science/common/seg_day_helpers.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_curves.h"
#include "science/vegetation/perennial/modveg_decay.h"
#include "science/vegetation/veg_state.h"

namespace {

/// The height search stops when the mass below the height matches within this share.
constexpr double kHeightMatch = 0.01;
/// Factors and shading portions from this value on count as 1.
constexpr double kNearlyOne = 0.99999;
/// A lifespan spread below this counts as none.
constexpr double kNoSpread = -1e-6;
/// Respiration turned into birth below this amount is dropped (lb/ac).
constexpr double kMinRespirationBirth = 0.01;

/// The whole part of x (towards zero).
int WholePart(double x) {
    // The cast drops the fraction, so callers add 0.5 first where they want rounding of a
    // nonnegative value.
    return static_cast<int>(x);
}

// Without a removal object the whole stand counts as affected, which makes the protected masses
// worked out from this portion zero.
double PortionAffected(const CModVegForageRemObj* forageRem) {
    return forageRem ? forageRem->portionAffected : 1.0;
}

/// The spread of a cohort's death around its lifespan of daysLeft days: whole days.
double SpreadDays(int daysLeft, double lifespanSpread) {
    double spread = lifespanSpread < kNoSpread ? 0 : lifespanSpread;
    // Ten days left with a spread of 0.25 give 2.5 + 0.5, so 3 days.
    return WholePart(daysLeft * spread + 0.5);
}

/// The juvenile limit on the day's birth: 1 for a mature stand, else the growth curve from the
/// initial growth portion to 1 over the years to maturity, its midpoint by the growth pattern.
double JuvenileLimit(CModVegObj& state, int daysSinceStart) {
    // Returning here for less than about one year to maturity also keeps the division below away
    // from zero.
    if (state.treatAsMature != 0 || state.yearsToMaturity < 0.999999) return 1.0;
    double x = daysSinceStart / (state.yearsToMaturity * kModVegDaysInYear);
    if (x >= 1 || state.maturity >= 1) return 1.0;
    double initial = GetParamFloat("VEG_PERENN_INITIAL_GROWTH_PORTION", state.perennialObj, 0, 0, kVariantInterval,
                                   "U_FRACTION");
    // The curve starts at the larger of the seeded maturity and the initial portion. With 0.4 and
    // 0.2 it runs from 0.4 through 0.7 to 1.
    double w = std::max(state.maturity, initial);
    std::string pattern = GetParamStr("VEG_PERENN_OVERALL_GROWTH_PATTERN", state.perennialObj, 0);
    // A smaller midpoint brings the halfway level earlier in the years to maturity; an
    // unrecognised pattern takes 0.5.
    double midpoint = pattern == "EARLY" ? 0.15 : pattern == "MIDDLE" ? 0.3 : pattern == "LATE" ? 0.45 : 0.5;
    return PerennCurveValue(0, midpoint, 1, w, (w + 1) * 0.5, 1, x);
}

/// Whether the stand grows today; for an annual type it also counts the days since its start.
bool GrowthSwitch(CModVegObj& state, double& potentialBirth) {
    bool hasMass = state.storageMass > kZeroBelow || state.liveAbovegroundMass > kZeroBelow;
    if (state.isPerennial != 0) {
        // For a perennial the switch latches: once a day with birth and mass has set it, later
        // days without birth still count as growing.
        if (potentialBirth > kZeroBelow && hasMass) state.growthStarted = 1;
        return state.growthStarted != 0;
    }
    state.growthStarted = 0;
    int n = state.daysSinceStart;
    // potentialBirth is a reference, so once the count reaches kModVegDaysInYear the caller's
    // birth for the day is zero as well.
    if (n > kModVegDaysInYear - 1) potentialBirth = 0;
    if (potentialBirth > kZeroBelow) {
        if (hasMass) state.growthStarted = 1;
        // A negative count means not yet started, and the first day with potential birth makes it
        // 1. The day is counted even when there is no mass to grow from.
        state.daysSinceStart = n < 0 ? 1 : n + 1;
        return hasMass;
    }
    // A started annual keeps counting through days without birth; one that has not started stays
    // negative.
    if (n >= 0) state.daysSinceStart = n + 1;
    return false;
}

/// A pool held up to its minimum on a growing day and dropped below a tenth of it otherwise.
double HoldToMinimum(double mass, double minimum, bool growingToday) {
    // With a minimum of 100, a pool of 60 becomes 100 on a growing day and stays 60 otherwise,
    // while 5 becomes 0 on a day without growth.
    if (growingToday && mass < minimum) return minimum;
    if (!growingToday && mass < 0.1 * minimum) return 0;
    return mass;
}

/// The day's birth and its split into shoots, roots and storage.
struct CBirth {
    double shoots = 0;        ///< u
    double roots = 0;         ///< b
    double storage = 0;       ///< D'
    double shootPortion = 0;  ///< o
    double shootShare = 1;    ///< q
    // Both shading values start at 1 because ModVegShadingAdjust leaves them unwritten when it
    // returns early or finds no mass to compare.
    double shadePortion = 1;
    double heightRatio = 1;
};

/// Turns the day's potential birth into shoots, roots and storage from structure L and storage D.
void SplitBirth(CModVegObj& state, int row, double potentialBirth, double L, double D, bool growingToday,
                CBirth& birth) {
    double shading = ModVegShadingAdjust(state, &birth.shadePortion, &birth.heightRatio);
    state.shadingFactor = shading;
    state.todayPotentialBirth = shading * potentialBirth;

    // R is storage per unit of structure; with no structure to divide by, a fixed 1.2 is used.
    double R = L > kZeroBelow ? D / L : 1.2;
    // A zero MODVEG_J makes R / J the limit of its ratio: unbounded (no growth) for any storage,
    // nothing for none.
    double storageTerm = state.growthJ > kZeroBelow ? R / state.growthJ : 0;
    double divisor = (state.growthKb + L) * (storageTerm + 1);
    double growth = 0;
    // The second test is the zero growthJ case with storage present: the divisor's limit is
    // unbounded, so growth stays 0.
    if (divisor > kZeroBelow && !(state.growthJ <= kZeroBelow && R > kZeroBelow))
        growth = L * state.todayPotentialBirth / divisor;
    double storageLimit = state.growthKc + R > kZeroBelow ? state.growthG * L * R / (state.growthKc + R) : 0;
    // New tissue can draw on the day's growth plus all of storage, but no more than the
    // storage-dependent limit allows.
    double total = std::min(growth + D, storageLimit);

    const CModVegEntry& current = state.entries[0];
    double roots = state.RootCohortSum("ACTIVE_GROWING", nullptr) + state.RootCohortSum("WOODY_GROWING", nullptr);
    double rootShoot = state.rootShootSeries[row];
    if (L + roots > kZeroBelow) birth.shootPortion = L / (L + roots);
    // Scaled so that 1 means roots equal rootShoot times L. With L 300, roots 600 and rootShoot 1,
    // a third times 2 gives 0.667, a stand short of shoots.
    birth.shootPortion *= rootShoot + 1;

    double activeLife = current.activeRootLifespan;
    double woodyPart = current.woodyRootLifespan * state.activeToWoodyTable.At(row, 0);
    double shootLife = state.shootLifespanTable.At(row, 0);
    // This share keeps the root to shoot ratio steady once births balance deaths. Root life 100,
    // shoot life 50 and rootShoot 1 give 100 / 150 = 0.667, so the longer-lived roots need fewer
    // births.
    double share = (activeLife + woodyPart) / (rootShoot * shootLife + activeLife + woodyPart);
    // A stand short of shoots sends more to them: a share of 0.667 with a shootPortion of 0.667
    // rises to about 0.778.
    if (birth.shootPortion < 1) share = 1 - (1 - share) * birth.shootPortion;
    birth.shootShare = std::min(1.0, share);

    birth.shoots = total * birth.shootShare;
    birth.roots = total - birth.shoots;
    // Storage gains what growth exceeds the new tissue by, or pays the difference. Since total is
    // at most growth + D, this cannot go below zero before the minimum is applied.
    birth.storage = HoldToMinimum(D + (growth - total), state.minStorageMass, growingToday);
}

/// The day's new shoot cohort, its lifespan shortened under shade.
void AddShootCohort(CModVegObj& state, int row, const CBirth& birth, double portionAffected) {
    int lifespan = WholePart(state.shootLifespanTable.At(row, 0));
    // A day without shoot birth adds no cohort but still reports the unshaded lifespan.
    if (birth.shoots <= kZeroBelow) {
        state.todayLifespan = lifespan;
        return;
    }
    double factor = 1;
    if (state.minLifespanAdjust < kNearlyOne && birth.shadePortion < kNearlyOne && birth.heightRatio < kNearlyOne) {
        // With minLifespanAdjust 0.6, shadePortion 0.5 and heightRatio 0.5, least is 0.8 and the
        // factor 0.9, so 30 days become 27.
        double least = 1 - (1 - state.minLifespanAdjust) * birth.shadePortion;
        factor = (1 - least) * birth.heightRatio + least;
    }
    state.lifespanFactor = factor;
    int days = WholePart(lifespan * factor + 0.5);
    // The cohort gets one day more than todayLifespan reports, as the seeded cohort does. Its ray
    // height goes in both plain and weighted by the affected mass.
    state.AppendDay(days + 1, birth.shoots, (1 - portionAffected) * birth.shoots,
                    SpreadDays(days + 1, state.entries[0].lifespanSpread), birth.shoots,
                    state.targetRayEndHt * portionAffected * birth.shoots, state.targetRayEndHt);
    state.todayLifespan = days;
}

void WriteGrowthDay(CModVegOutputObj& output, int dayIndex, CModVegObj& state, const CBirth& birth, double shootDeath,
                    double rootBirth) {
    output.lambdaS[dayIndex] = birth.shootShare;
    output.shootPortion[dayIndex] = birth.shootPortion;
    output.birthRate[dayIndex] = birth.shoots;
    output.storageBiomass[dayIndex] = birth.storage;
    output.deathRate[dayIndex] = shootDeath;
    double roots = state.RootCohortSum("ACTIVE_GROWING", nullptr) + state.RootCohortSum("WOODY_GROWING", nullptr);
    output.shootRootRatio[dayIndex] = roots > kZeroBelow ? state.LiveCohortSum("TOTAL_GROWING", nullptr) / roots : 0;
    output.rootBirthRate[dayIndex] = rootBirth;
}

}  // namespace

void ModVegSeedStartValues(CSubObj* /*perennialObj*/, double storage, double activeRoot, double oldRoot,
                           CModVegObj& state, CModVegForageRemObj* forageRem, double live) {
    // With nothing to seed, only the two masses are cleared; cohorts, maturity and ray height stay
    // as they were.
    if (storage < kZeroBelow && live < kZeroBelow && activeRoot < kZeroBelow && oldRoot < kZeroBelow) {
        state.storageMass = state.liveAbovegroundMass = 0;
        return;
    }
    state.storageMass = storage;
    bool storageOnly = live <= kZeroBelow && activeRoot <= kZeroBelow && oldRoot <= kZeroBelow;
    if (!storageOnly) {
        CModVegEntry& current = state.entries[0];
        if (live > kZeroBelow) {
            int daysLeft = WholePart(state.shootLifespanTable.At(state.startDay, 0)) + 1;
            state.AppendDay(daysLeft, live, 0, SpreadDays(daysLeft, current.lifespanSpread), live, live, 1.0);
        }
        double portionAffected = PortionAffected(forageRem);
        // Runs after the live cohort is appended with zero protected mass, so that the new cohort
        // gets its protected part too.
        for (auto& cohort : state.liveCohorts) cohort.protectedMass = cohort.mass * (1 - portionAffected);
        state.protectedStanding = state.standingTotal * (1 - portionAffected);

        int activeLife = current.activeRootLifespan;
        if (activeLife > 0 && activeRoot / activeLife > kZeroBelow)
            for (int daysLeft = activeLife; daysLeft >= 1; --daysLeft)
                state.AddWoodyRootCohort(daysLeft, activeRoot / activeLife);
        int woodyLife = current.woodyRootLifespan;
        // Old root is spread evenly over its lifespan, one slice a day: 730 over 365 days gives
        // 365 slices of 2.
        if (woodyLife > 0 && oldRoot / woodyLife > kZeroBelow)
            for (int i = 0; i < woodyLife; ++i) state.oldRootSlices.InsertFront({oldRoot / woodyLife, 0});
    }
    // The totals must be refreshed before entries[0].liveMass is read, or maturity would miss the
    // cohort just seeded.
    state.DailyTotals();
    double liveNow = state.entries[0].liveMass;
    // Without an ideal biomass to compare with, the stand counts as mature, which also switches
    // off JuvenileLimit.
    state.maturity = state.idealProdMaxBiomass <= kZeroBelow ? 1.0 : liveNow / state.idealProdMaxBiomass;
    state.liveAbovegroundMass = std::max(liveNow, state.minStructureMass);
    state.targetRayEndHt = state.initialRayHt;
}

void ModVegGrowthDay(CModVegOutputObj* output, int startDay, int daysSinceStart, int dayIndex, double k,
                     double prodMult, CModVegObj& state, CModVegForageRemObj* forageRem) {
    state.DailyTotals();
    state.todayFlatDeath = state.todayActiveRootDeath = state.todayWoodyRootDeath = 0;
    // Standing residue ages every day, whether or not the stand is growing.
    for (auto& entry : state.entries) entry.standingAge += 1;
    state.standingAgeTotal += 1;

    CBirth birth;
    double shootDeath = 0;
    double rootBirth = 0;
    if (state.growing != 0) {
        // The walk passes its start day less one, so a stand started on day 0 asks for day -1.
        int row = PositiveMod(static_cast<long long>(startDay) + daysSinceStart, kModVegDaysInYear);
        double potentialBirth = JuvenileLimit(state, daysSinceStart) * state.netProdSeries[row] * prodMult;
        // Must come before the split, since it can zero potentialBirth and decides whether the
        // pools are held to their minimums.
        bool growingToday = GrowthSwitch(state, potentialBirth);
        double L = HoldToMinimum(state.liveAbovegroundMass, state.minStructureMass, growingToday);
        double D = HoldToMinimum(state.storageMass, state.minStorageMass, growingToday);
        if (D + L > kZeroBelow) SplitBirth(state, row, potentialBirth, L, D, growingToday, birth);
        double portionAffected = PortionAffected(forageRem);
        // The new shoots join the cohorts before the death steps run. Root birth has to wait,
        // because it includes respiration those steps work out.
        AddShootCohort(state, row, birth, portionAffected);

        CModVegDeathDay day;
        ModVegDeathSteps(state, row, k, day);
        shootDeath = day.shootDeath;
        state.todayRootBirth = birth.roots;
        double respired = state.respirationAsBirth * day.respiration;
        rootBirth = (respired < kMinRespirationBirth ? 0 : respired) + birth.roots;
        if (rootBirth > kZeroBelow)
            state.AddActiveRootCohort(state.entries[0].activeRootLifespan, rootBirth, rootBirth);
        ModVegFinishDeathDay(state, day);
        // The split worked from D, so its result replaces whatever storageMass holds after the
        // death steps.
        state.storageMass = birth.storage;
        // The entry's height is the mass-weighted mean of unprotected and protected standing: 75
        // at height 10 and 25 at height 4 give 8.5.
        double S = state.standingTotal;
        if (S > kZeroBelow)
            state.entries[0].entryStandingHeight = (state.standingHeight * (S - state.protectedStanding) +
                                                    state.protectedStandingHeight * state.protectedStanding) /
                                                   S;
        // Structure is recounted from the cohorts, so a minimum applied to L above serves only the
        // day's split.
        state.liveAbovegroundMass = state.LiveCohortSum("TOTAL_GROWING", nullptr);
    }

    // Set on days without growth too, where it is zero and makes ModVegCanopyHeight return early.
    state.todayShootBirth = birth.shoots;
    if (output && output->written) WriteGrowthDay(*output, dayIndex, state, birth, shootDeath, rootBirth);
    state.DailyTotals();
}

double ModVegShadingAdjust(CModVegObj& state, double* shadePortion, double* heightRatio) {
    double s = state.minShadingAdjust;
    if (s >= kNearlyOne) return 1.0;
    const CModVegEntry& current = state.entries[0];
    double currentAffected = current.liveMass - current.protectedLiveMass;
    double shadingMass = 0, shadingHeightMass = 0;
    for (int i = 0; i < state.entries.GetSize(); ++i) {
        CModVegEntry& entry = state.entries[i];
        // An entry without live mass counts as fully affected, and the same live-based share is
        // applied to its standing mass.
        double affectedShare = entry.liveMass <= kZeroBelow ? 1 : 1 - entry.protectedLiveMass / entry.liveMass;
        // The current entry's live mass is what gets shaded, so it is left out here, though its
        // standing mass does shade.
        if (i > 0) {
            shadingMass += affectedShare * entry.liveMass;
            shadingHeightMass += entry.canopyHeight * affectedShare * entry.liveMass;
        }
        double standing = affectedShare * entry.standingMass;
        // Negative standing mass is also reset in the entry itself, so this calculation can change
        // the state.
        if (standing < 0) {
            entry.standingMass = 0;
            standing = 0;
        }
        shadingMass += standing;
        shadingHeightMass += standing * entry.entryStandingHeight;
    }
    if (shadingMass > kZeroBelow && shadingHeightMass / shadingMass > kZeroBelow)
        *heightRatio = current.canopyHeight / (shadingHeightMass / shadingMass);
    if (shadingMass + currentAffected > kZeroBelow) *shadePortion = shadingMass / (shadingMass + currentAffected);
    // With s 0.4 and shadePortion 0.5, least is 0.7; a heightRatio of 0.5 then gives 0.85. A
    // canopy taller than its shade is capped at 1.
    double least = 1 - (1 - s) * *shadePortion;
    return std::min(1.0, std::max(0.0, (1 - least) * *heightRatio + least));
}

void ModVegRayHeightUpdate(CModVegObj& state, CModVegForageRemObj* forageRem) {
    if (!FloatEqualTol(state.envMidptFactor, 1.0, -0.01)) {
        if (state.targetRayEndHt > 1)
            state.targetRayEndHt = std::max(1.0, state.targetRayEndHt - state.rayChangePerMass * state.todayShootBirth);
        std::string choice = GetParamStr("VEG_MODVEG_RAY_CHANGE_CHOICE", state.perennialObj, 0);
        if (choice == "VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2") {
            if (state.rayHtDays > 1 && state.targetRayEndHt <= 1) {
                double step = state.maxIdealNetProd > kZeroBelow
                                  ? std::max(0.0, state.rayHtDailyStep * state.todayPotentialBirth / state.maxIdealNetProd)
                                  : std::max(0.0, state.rayHtDailyStep);
                // With leggyCutDays 20 the target falls through day 20 and rises from day 21, up
                // to 1 at most.
                state.targetRayEndHt += state.rayHtDays > state.leggyCutDays ? step : -step;
                state.targetRayEndHt = std::min(1.0, state.targetRayEndHt);
            }
            state.rayHtDays += 1;
        }
    }

    double affected = state.LiveCohortSum("AFFECTED_GROWING", nullptr);
    if (affected > kZeroBelow) {
        double ray = std::max(
            0.1, std::min(state.initialRayHt, state.LiveCohortSum("BIOMASS_WT_RAY_HT_GROWING", nullptr) / affected));
        double y = state.idealProdMaxBiomass > kZeroBelow ? std::min(1.0, affected / state.idealProdMaxBiomass) : 0;
        double e = state.envMidptFactor;
        // Raises the ray height when the mass share y is more than the present height accounts
        // for. With e 0.5 both exponents are 1, so ray 0.4 and y 0.6 give 0.6, within the same
        // limits.
        if (1 - e > kZeroBelow && y > std::pow(ray, e / (1 - e)))
            ray = std::max(0.1, std::min(state.initialRayHt, std::pow(y, (1 - e) / e)));
        state.rayEndHt = ray;
    }
    // Comes last because the canopy height is computed from rayEndHt.
    ModVegCanopyHeight(state, forageRem);
}

void ModVegCanopyHeight(CModVegObj& state, CModVegForageRemObj* forageRem) {
    if (state.todayShootBirth < kZeroBelow) return;
    state.DailyTotals();
    double affected = state.LiveCohortSum("AFFECTED_GROWING", nullptr);
    double portionAffected = PortionAffected(forageRem);
    // Brings the mass to the density of the affected part alone: 500 on half the area counts as
    // 1000.
    if (portionAffected > kZeroBelow) affected /= portionAffected;
    double mass =
        state.idealProdMaxBiomass > kZeroBelow && state.idealProdMaxBiomass < affected ? state.idealProdMaxBiomass : affected;
    double rayMass = state.rayEndHt * mass;
    CModVegEntry& current = state.entries[0];
    double height = current.heightPerMass * rayMass;
    if (height > state.maxBiomassHeight) {
        // The entry's ratio is lowered along with the height so the two stay consistent. A rayMass
        // of 2000 at 0.02 gives 40; with a maximum of 30 the ratio becomes 0.015.
        current.heightPerMass = state.maxBiomassHeight / rayMass;
        height = state.maxBiomassHeight;
    }
    current.canopyHeight = height;
}

double ModVegHeightForMass(CModVegObj& state, double mass, double protectedPortionRemoved) {
    if (mass < kZeroBelow || state.entries.IsEmpty()) return 0;
    double tallest = 0;
    for (const auto& entry : state.entries) tallest = std::max(tallest, entry.canopyHeight);
    if (tallest < kZeroBelow) return 0;

    // The totals are brought up to date once for all the halvings.
    state.DailyTotals();
    double low = 0, high = tallest, height = 0;
    for (int halving = 0, halvings = VegetationState::Get().bounds.heightHalvings; halving < halvings; ++halving) {
        height = (low + high) * 0.5;
        double below = state.MassBelowCurrentTotals(height, protectedPortionRemoved);
        if (std::fabs(below - mass) <= kHeightMatch * std::fabs(below)) return height;
        // The bisection relies on the mass below a height not falling as the height rises.
        if (mass > below)
            low = height;
        else
            high = height;
    }
    // Reached when the halvings run out without a match, for instance when mass is well above what
    // the stand holds. The height is then estimated from the mean height per mass.
    VegLoopBoundReached("canopy height search", state.perennialObj);
    double weighted = 0, weights = 0;
    for (const auto& entry : state.entries) {
        weighted += entry.heightPerMass * entry.liveMass;
        weights += entry.liveMass;
    }
    double meanHeightPerMass = weights > kZeroBelow ? weighted / weights : 0;
    // If no entry has a usable ratio, the last midpoint stands; either way the result stays
    // between 0 and the tallest canopy.
    if (meanHeightPerMass > kZeroBelow) height = mass * meanHeightPerMass;
    return std::max(0.0, std::min(tallest, height));
}
