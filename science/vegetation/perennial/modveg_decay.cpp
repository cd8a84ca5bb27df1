// The daily death and decay of a perennial stand, the decay-only day that runs them while no
// perennial grows, and the kill that hands a perennial's live tissue to the residue pools.
//
// The entries' activeRootMass and woodyRootMass are live cohort sums to DailyTotals and dead
// root pools here: the decay step decays them and the root deaths raise them. The next
// DailyTotals finds them drifted from the cohorts and sets them back to the cohort sums.
#include "science/vegetation/perennial/modveg_decay.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string_view>
#include <vector>

#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_curves.h"
#include "science/vegetation/perennial/modveg_growth.h"

namespace {

/// An archived entry stays alive while its dead material and roots reach this mass (lb/ac).
constexpr double kAliveMass = 10;
/// The decomposition factor that woody-root lifespans are stretched by is at least this.
constexpr double kMinLifespanFactor = 0.33;

// Truncates toward zero. Callers that want a rounded day count add 0.5 first, as the root
// lifespans do; a cohort's spreadDays and the mean woody lifespan go in bare, so 3.9 becomes 3
// there.
int WholePart(double x) {
    return static_cast<int>(x);
}

/// The share of standing stems left at a stem ratio: the curve through (0, 0), (0.5, 0.34), (1, 1).
double StemCurve(double ratio) {
    return PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, ratio);
}

// Sums the shoot mass outside protection. Nothing is clamped here, so the result relies on
// protectedMass staying at or below mass, a limit ModVegShootDeath renews after each partial
// death.
double AffectedLiveMass(const CModVegObj& state) {
    double affected = 0;
    for (const auto& cohort : state.liveCohorts) affected += cohort.mass - cohort.protectedMass;
    return affected;
}

/// The active- or woody-root mass of every entry, to measure what an operation adds.
std::vector<double> EntryRootMasses(const CModVegObj& state, double CModVegEntry::*mass) {
    std::vector<double> masses;
    masses.reserve(state.entries.GetSize());
    for (const auto& entry : state.entries) masses.push_back(entry.*mass);
    return masses;
}

/// Adds each entry's rise of mass over before to its pool.
void AddRise(CModVegObj& state, const std::vector<double>& before, double CModVegEntry::*mass,
             double CModVegEntry::*pool) {
    // The list is matched by index, so no entry may be added, removed or moved between
    // EntryRootMasses and this call. The difference is signed: a mass that fell would lower the
    // pool.
    for (int j = 0; j < state.entries.GetSize(); ++j) {
        CModVegEntry& entry = state.entries[j];
        entry.*pool += entry.*mass - before[j];
    }
}

/// Each entry's roots lose maxRespiration x k of their mass, old-root slices shared out
/// evenly over the entries; the total respired.
double Respire(CModVegObj& state, double k) {
    int count = state.entries.GetSize();
    double slices = 0;
    for (const auto& slice : state.oldRootSlices) slices += slice.mass;
    std::vector<double> kept(count, 1.0);
    double respired = 0;
    for (int j = 0; j < count; ++j) {
        const CModVegEntry& entry = state.entries[j];
        double total = entry.woodyRootMass + entry.activeRootMass + slices / count;
        if (total <= kZeroBelow) continue;
        // The cap at total keeps the kept share from going below 0. With total 200, maxRespiration
        // 0.02 and k 0.5, the entry respires 2 and keeps 0.99. An entry without roots was skipped
        // above, which avoids 0 / 0 and leaves its share at 1.
        double lost = std::min(total, entry.maxRespiration * total * k);
        kept[j] = 1 - lost / total;
        respired += lost;
    }
    // The loss is worked out from the entries' pools but taken from cohorts and slices;
    // activeRootMass and woodyRootMass stay as the decay step left them. A cohort's entry must be
    // a valid index, while a slice whose entry lies outside the list is passed over.
    for (auto& cohort : state.activeRootCohorts) cohort.mass *= kept[cohort.entry];
    for (auto& cohort : state.woodyRootCohorts) cohort.mass *= kept[cohort.entry];
    for (auto& slice : state.oldRootSlices)
        if (slice.entry >= 0 && slice.entry < count) slice.mass *= kept[slice.entry];
    return respired;
}

/// How a cohort dies today.
enum class CDeath { None, Partial, Whole };

/// The share of birthMass that dies on a day of a triangle of half-width g, n days from its middle.
double TriangleDeath(double birthMass, int g, int n) {
    // The days from -g to g together kill exactly birthMass, because the values of u add up to g
    // squared. For birthMass 90 and g 3 the deaths are 0, 10, 20, 30, 20, 10, 0. g must be above
    // 0, and the division runs left to right in double, since u / g alone would be integer
    // division.
    int u = n >= 0 ? g - n : n + g;
    return birthMass / g * u / g;
}

}  // namespace

void ModVegDeadMatterDecay(CModVegObj& state, double& flat, double& standing, CModVegEntryValues& stems,
                           double& affectedStanding, double& affectedLiveHeight, double& activeRootResidue,
                           double& woodyRootResidue, double k) {
    // The height is taken before any shoot dies today; ModVegShootDeath gives it to the mass that
    // newly becomes standing residue.
    affectedLiveHeight = ModVegHeightForMass(state, AffectedLiveMass(state), 1.0);
    activeRootResidue = 0;
    double standingBefore = state.standingTotal;
    // The age total shrinks in proportion to mass already gone from standing: with an age total of
    // 40, a drop from 200 to 150 leaves 30.
    if (standingBefore - standing > kZeroBelow && standingBefore > kZeroBelow)
        state.standingAgeTotal -= state.standingAgeTotal / standingBefore * (standingBefore - standing);

    stems.SetSize(state.entries.GetSize(), 0);
    double standingAfter = 0, fallen = 0, flatDecayed = 0;
    for (int e = 0; e < state.entries.GetSize(); ++e) {
        CModVegEntry& entry = state.entries[e];
        // t is the share of flat mass left after today. Its complement 1 - t also drives the stem
        // ratio and the standing decay, each scaled by its own factor.
        double t = std::exp(-k * entry.flatDecompCoeff);
        double g = entry.flatMass, h = entry.standingMass, m = entry.standingStemRatio;
        double c0 = StemCurve(m);
        double m1 = std::max(0.0, (1 - entry.stemDecompMult * (1 - t)) * m);
        double c1 = m1 > kZeroBelow ? StemCurve(m1) : 0;
        // Ratio and curve value go to 0 together, so a stem ratio that has practically vanished
        // makes all the remaining standing mass fall.
        if (m1 <= kZeroBelow || c1 <= 0) m1 = c1 = 0;
        entry.standingStemRatio = m1;
        // The fall follows the drop along the stem curve, not the drop of the ratio itself. A
        // ratio going from 1 to 0.5 takes the curve from 1 to 0.34, so 0.66 of the standing mass
        // falls. A curve already at 0 lets everything fall instead of dividing by zero.
        double fallShare = c0 <= kZeroBelow ? 1 : std::max(0.0, (c0 - c1) / c0);
        double fell = fallShare * h;
        // Decay and fall are both measured on the mass before today, then taken off together. What
        // falls joins the flat pool whole and starts to decay as flat mass the next day.
        double h1 = std::max(0.0, h - entry.standingDecompFrac * (1 - t) * h - fell);
        double g1 = std::max(0.0, fell + g * t);
        if (h - h1 > kZeroBelow && h > kZeroBelow) entry.standingAge -= entry.standingAge / h * (h - h1);
        entry.activeRootMass = std::max(0.0, std::exp(-k * entry.activeRootDecompCoeff) * entry.activeRootMass);
        activeRootResidue += entry.activeRootMass;
        entry.woodyRootMass = std::max(0.0, std::exp(-k * entry.woodyRootDecompCoeff) * entry.woodyRootMass);
        woodyRootResidue += entry.woodyRootMass;
        entry.flatMass = g1;
        entry.standingMass = h1;
        // Stem mass uses the new ratio and the new standing mass. ModVegShootDeath adds today's
        // dead stems to it before it forms the ratio again.
        stems[e] = m1 * h1;
        standingAfter += h1;
        fallen += fell;
        flatDecayed += g - g * t;
    }

    standing = standingAfter;
    // With no standing mass at the start both shares are 1, which avoids a division by zero.
    double keptShare = standingBefore > kZeroBelow ? standing / standingBefore : 1;
    double unfallenShare = standingBefore > kZeroBelow ? 1 - fallen / standingBefore : 1;
    state.protectedStanding *= keptShare * unfallenShare;
    // The total moves by the same amounts as the entries: fallen mass in, decayed flat mass out.
    // It keeps matching the entries' sum if it matched before.
    flat = std::max(0.0, fallen + flat - flatDecayed);
    affectedStanding = standing - state.protectedStanding;
}

void ModVegShootDeath(int row, CModVegObj& state, double& standing, double& flat, const CModVegEntryValues& stems,
                      double& death, double affectedStandingBefore, double affectedLiveHeight) {
    int count = state.entries.GetSize();
    std::vector<double> standingAdded(count, 0), flatAdded(count, 0), protectedDied(count, 0);
    // Entry 0 must exist. Its lifespanSpread and deathToFlatPortion govern the shoot cohorts of
    // all entries, unlike the root deaths, which read the spread of the cohort's own entry.
    const CModVegEntry& current = state.entries[0];
    bool diesAtOnce = current.lifespanSpread < 0;
    double toStanding = 1 - current.deathToFlatPortion;

    // Runs from the last cohort down, so removing one does not shift those still to be visited.
    // Mass, protected mass and entry are copied first because the reference must not be used after
    // the removal.
    for (int i = state.liveCohorts.GetSize() - 1; i >= 0; --i) {
        CModVegShootCohort& cohort = state.liveCohorts[i];
        double c = cohort.mass, p = cohort.protectedMass;
        int e = cohort.entry;
        int n = --cohort.daysLeft;
        CDeath how = CDeath::None;
        double dead = 0;
        if (diesAtOnce) {
            if (n <= 0) how = CDeath::Whole;
        } else {
            int g = WholePart(cohort.spreadDays);
            // Dying starts g days before the middle of the spread and ends g days after it. With g
            // 3, n from 3 down to -2 is a partial death and -3 takes whatever is left; with g 0
            // the cohort dies whole at n 0. A partial death therefore implies g above 0, as
            // TriangleDeath needs.
            if (n - g <= 0) how = n + g <= 0 ? CDeath::Whole : CDeath::Partial;
            if (how == CDeath::Partial) dead = std::min(c, TriangleDeath(cohort.birthMass, g, n));
        }

        double protectedDead = 0;
        if (how == CDeath::Whole) {
            dead = c;
            protectedDead = p;
            state.RemoveLiveCohort(i);
        } else if (how == CDeath::Partial) {
            double affectedBefore = std::max(0.0, c - p);
            // Protected mass dies at the cohort's own rate: of 100 with 40 protected, a death of
            // 10 takes 4 from protection and leaves 90 with 36.
            protectedDead = c > kZeroBelow && dead > kZeroBelow ? dead / c * p : 0;
            cohort.mass = std::max(0.0, c - dead);
            cohort.protectedMass = std::max(0.0, std::min(cohort.mass, p - protectedDead));
            // The mean ray height of the affected mass is carried over to the affected mass that
            // remains, capped at initialRayHt. Cohorts of entries other than 0 carry none.
            double rayShare = affectedBefore > kZeroBelow ? cohort.rayHtMass / affectedBefore : 0;
            cohort.rayHtMass = e == 0 ? std::min(state.initialRayHt, rayShare) * (cohort.mass - cohort.protectedMass) : 0;
        }

        if (dead > kZeroBelow) {
            death += dead;
            // The external part leaves the field but still counts in death. For 10 dead, 0.2
            // external and a flat portion of 0.25, the rest is 8, split into 6 standing and 2
            // flat.
            double rest = dead - state.deathToExternalTable.At(row, e) * dead;
            standingAdded[e] += toStanding * rest;
            flatAdded[e] += rest - toStanding * rest;
            if (how != CDeath::Whole) state.entries[e].entryAlive = 1;
        }
        if (protectedDead > kZeroBelow) protectedDied[e] += protectedDead;
    }

    double totalStanding = 0, totalFlat = 0, totalProtected = 0;
    for (int j = 0; j < count; ++j) {
        CModVegEntry& entry = state.entries[j];
        entry.standingMass += standingAdded[j];
        entry.flatMass += flatAdded[j];
        entry.standingAdd += standingAdded[j];
        entry.flatAdd += flatAdded[j];
        // All newly dead standing mass counts as stems, and standingMass already includes it here.
        // Stems of 30 in 60 standing, with 20 added, give 50 / 80 = 0.625.
        if (entry.standingMass > kZeroBelow) entry.standingStemRatio = (stems[j] + standingAdded[j]) / entry.standingMass;
        if (entry.flatMass + entry.standingMass > kAliveMass) entry.entryAlive = 1;
        totalStanding += standingAdded[j];
        totalFlat += flatAdded[j];
        totalProtected += protectedDied[j];
    }

    standing += totalStanding;
    if (totalProtected > kZeroBelow) state.protectedStanding += totalProtected;
    flat += totalFlat;
    state.todayFlatDeath += totalFlat;
    double affectedStanding = standing - state.protectedStanding;
    // Mass-weighted mean of the new residue at live height and the old residue at its former
    // height. Old 90 at height 10 and new 10 at height 20 give 11.
    state.standingHeight = affectedStanding <= kZeroBelow ? 0
                                                       : ((totalStanding - totalProtected) * affectedLiveHeight +
                                                          state.standingHeight * affectedStandingBefore) /
                                                             affectedStanding;
}

void ModVegActiveRootDeath(int row, CModVegObj& state, double& respiration, double& activeRootResidue, double k) {
    // Snapshots from before the deaths let AddRise credit the entries with today's additions
    // alone.
    std::vector<double> activeBefore = EntryRootMasses(state, &CModVegEntry::activeRootMass);
    std::vector<double> woodyBefore = EntryRootMasses(state, &CModVegEntry::woodyRootMass);
    // Cohort masses are never negative: the woody cohorts need summing only without active ones.
    double activeRoots = state.RootCohortSum("ACTIVE_GROWING", nullptr);
    if (activeRoots > kZeroBelow || activeRoots + state.RootCohortSum("WOODY_GROWING", nullptr) > kZeroBelow)
        respiration = Respire(state, k);

    double woodyMass = 0, woodyDays = 0, deadSum = 0;
    // Stops at index 1: cohort 0 neither ages nor dies. The downward order keeps the remaining
    // indices valid after RemoveAt.
    for (int i = state.activeRootCohorts.GetSize() - 1; i >= 1; --i) {
        CModVegActiveRootCohort& cohort = state.activeRootCohorts[i];
        int e = cohort.entry;
        const CModVegEntry& entry = state.entries[e];
        int n = --cohort.daysLeft;
        double dead = 0;
        bool removed = false;
        if (entry.lifespanSpread < 0) {
            removed = n <= 0;
        } else {
            // The half-width comes from the entry's lifespan and is rounded: lifespan 29 and
            // spread 0.1 give 3.5, hence 3 days.
            int g = WholePart((entry.activeRootLifespan + 1) * entry.lifespanSpread + 0.5);
            if (n - g <= 0 && (n + g < 0 || g <= 0)) {
                removed = true;
            } else if (n - g <= 0) {
                // Respiration leaves a cohort less than its birth triangle asks for: only
                // what it still has dies.
                dead = std::min(cohort.mass, std::max(0.0, TriangleDeath(cohort.birthMass, g, n)));
                cohort.mass -= dead;
                removed = n + g <= 0;
            }
        }
        if (removed) {
            // On the last day the remainder joins the triangle's share, so rounding or respiration
            // leaves no mass behind. It must be read before RemoveAt.
            dead += cohort.mass;
            state.activeRootCohorts.RemoveAt(i);
        }
        if (dead <= kZeroBelow) continue;
        double woody = state.activeToWoodyTable.At(row, e) * dead;
        CModVegEntry& owner = state.entries[e];
        owner.activeRootMass += dead - woody;
        deadSum += dead - woody;
        if (!removed) owner.entryAlive = 1;
        woodyMass += woody;
        // A small k lengthens the woody life, up to the limit set by kMinLifespanFactor: 100 days
        // become 200 at k 0.5 and 303 at k 0.1. Each lifespan is weighted by the mass turning
        // woody, since a single cohort takes all of it.
        woodyDays += WholePart(owner.woodyRootLifespan / std::max(kMinLifespanFactor, k) + 0.5) * woody;
    }
    if (woodyMass > kZeroBelow && woodyDays / woodyMass > kZeroBelow)
        state.AddWoodyRootCohort(WholePart(woodyDays / woodyMass), woodyMass);

    activeRootResidue += deadSum;
    state.todayActiveRootDeath += deadSum;
    AddRise(state, activeBefore, &CModVegEntry::activeRootMass, &CModVegEntry::activeRootResAdd);
    AddRise(state, woodyBefore, &CModVegEntry::woodyRootMass, &CModVegEntry::woodyRootResAdd);
}

void ModVegWoodyRootDeath(CModVegObj& state, double& woodyRootResidue) {
    std::vector<double> woodyBefore = EntryRootMasses(state, &CModVegEntry::woodyRootMass);
    // One pass ages the many woody cohorts; the few that die are then taken from the last.
    std::vector<int> dying;
    int index = 0;
    for (auto& cohort : state.woodyRootCohorts) {
        // A cohort at 0 days before the count dies today; one at 1 lives through today with 0
        // left.
        if (--cohort.daysLeft >= 0)
            state.entries[cohort.entry].entryAlive = 1;
        else
            dying.push_back(index);
        ++index;
    }
    for (auto i = dying.rbegin(); i != dying.rend(); ++i) {
        const CModVegWoodyRootCohort& cohort = state.woodyRootCohorts[*i];
        woodyRootResidue += cohort.mass;
        state.entries[cohort.entry].woodyRootMass += cohort.mass;
        state.woodyRootCohorts.RemoveAt(*i);
    }
    // One slice goes per call, whichever entry it belongs to. Its mass enters the total residue
    // but no entry's woodyRootMass, so AddRise does not see it.
    if (!state.oldRootSlices.IsEmpty()) {
        woodyRootResidue += state.oldRootSlices[state.oldRootSlices.GetSize() - 1].mass;
        state.oldRootSlices.RemoveLast();
    }
    AddRise(state, woodyBefore, &CModVegEntry::woodyRootMass, &CModVegEntry::woodyRootResAdd);
    // This is the rise over the residue stored the day before, net of today's decay.
    // ModVegFinishDeathDay must therefore store the new total after this call.
    state.todayWoodyRootDeath = std::max(0.0, woodyRootResidue - state.woodyRootResidue);
}

void ModVegDeathSteps(CModVegObj& state, int row, double k, CModVegDeathDay& day) {
    day = CModVegDeathDay();
    day.flat = state.flatTotal;
    day.standing = state.standingTotal;
    for (auto& entry : state.entries) entry.entryAlive = 0;
    CModVegEntryValues stems;
    double affectedStanding = 0, affectedLiveHeight = 0;
    // The shoot death needs the stem masses and affected figures produced here, and running decay
    // first spares today's dead material until tomorrow.
    ModVegDeadMatterDecay(state, day.flat, day.standing, stems, affectedStanding, affectedLiveHeight,
                          day.activeRootResidue, day.woodyRootResidue, k);
    ModVegShootDeath(row, state, day.standing, day.flat, stems, day.shootDeath, affectedStanding, affectedLiveHeight);
    ModVegActiveRootDeath(row, state, day.respiration, day.activeRootResidue, k);
}

void ModVegFinishDeathDay(CModVegObj& state, CModVegDeathDay& day) {
    ModVegWoodyRootDeath(state, day.woodyRootResidue);
    // Entry 0 is left out and keeps the flag the death steps gave it; archived entries are judged
    // afresh, overriding any earlier flag.
    for (int e = state.entries.GetSize() - 1; e >= 1; --e) {
        CModVegEntry& entry = state.entries[e];
        double left = entry.flatMass + entry.standingMass + entry.activeRootMass + entry.woodyRootMass;
        entry.entryAlive = left >= kAliveMass ? 1 : 0;
    }
    state.flatTotal = day.flat;
    state.activeRootResidue = day.activeRootResidue;
    state.woodyRootResidue = day.woodyRootResidue;
    state.standingTotal = day.standing;
}

void CModVegObj::DecayDay(double limit, int dayOfYear) {
    DailyTotals();
    // The death steps add to these counters and pools, so they must start the day at zero.
    todayFlatDeath = todayActiveRootDeath = todayWoodyRootDeath = 0;
    standTrampled = 0;
    for (auto& entry : entries) {
        entry.standingAdd = entry.flatAdd = entry.activeRootResAdd = entry.woodyRootResAdd = 0;
        entry.standingAge += 1;
    }
    standingAgeTotal += 1;
    CModVegDeathDay day;
    // The parameter limit serves as k for all decay and respiration, and dayOfYear is the row read
    // from the daily tables.
    ModVegDeathSteps(*this, dayOfYear, limit, day);
    ModVegFinishDeathDay(*this, day);
    DailyTotals();
}

void CModVegObj::KillEntries(const char* which, std::string& standingText, std::string& flatText,
                             std::string& rootText, std::string& woodyRootText) {
    // A null name is treated as an empty one.
    std::string_view name = which ? which : "";
    bool all = name == "OP_KILL_WHICH_VEG_ALL";
    auto selected = [&](int entry) { return all || entries[entry].entryName == name; };

    for (const auto& cohort : liveCohorts)
        if (selected(cohort.entry)) entries[cohort.entry].standingAdd += std::max(0.0, cohort.mass);
    for (const auto& cohort : activeRootCohorts)
        if (selected(cohort.entry)) entries[cohort.entry].activeRootResAdd += std::max(0.0, cohort.mass);
    for (const auto& cohort : woodyRootCohorts)
        if (selected(cohort.entry)) entries[cohort.entry].woodyRootResAdd += std::max(0.0, cohort.mass);

    // The pool texts are taken after the live mass has been booked as additions and before any
    // cohort or entry is removed.
    TakePoolText(standingText, "STANDING");
    TakePoolText(flatText, "FLAT");
    TakePoolText(rootText, "ACTIVE_ROOTS");
    TakePoolText(woodyRootText, "WOODY_ROOTS");

    if (all) {
        ClearCohorts();
        for (int e = entries.GetSize() - 1; e >= 0; --e) RemoveEntry(e);
        loaded = initialised = 0;
        return;
    }
    // Cohorts go before entries because selected looks up the name through the cohort's entry
    // index, which removing an entry first would upset.
    for (int i = liveCohorts.GetSize() - 1; i >= 0; --i)
        if (selected(liveCohorts[i].entry)) liveCohorts.RemoveAt(i);
    for (int i = activeRootCohorts.GetSize() - 1; i >= 0; --i)
        if (selected(activeRootCohorts[i].entry)) activeRootCohorts.RemoveAt(i);
    for (int i = woodyRootCohorts.GetSize() - 1; i >= 0; --i)
        if (selected(woodyRootCohorts[i].entry)) woodyRootCohorts.RemoveAt(i);
    for (int e = entries.GetSize() - 1; e >= 0; --e)
        if (entries[e].entryName == name) RemoveEntry(e);
}
