// The split of a day's forage demand between live biomass and standing residue, the potential
// forage run's daily cut and the ray heights after a removal.
#include "science/vegetation/perennial/modveg_forage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "science/vegetation/perennial/modveg.h"
#include "science/vegetation/perennial/modveg_curves.h"

int PerennRemovalSplit(double keepLive, double keepStanding, double demand, double protectedShare, CModVegObj& state,
                       CModVegForageRemObj& forageRem, double affectedLive, double affectedStanding) {
    if (demand < FLT_MIN) return 0;
    const double live = std::max(0.0, affectedLive - keepLive);
    const double standing = std::max(0.0, affectedStanding - keepStanding);
    const double available = live + standing;
    if (available < FLT_MIN) return 1;

    double portion = forageRem.liveRequired;
    if (portion < -FLT_MIN) portion = live / available;
    double liveTake = portion * demand;
    double standTake = demand - liveTake;

    const double height = forageRem.minHtFullRemoval;
    if (height > FLT_MIN) {
        const double asymptote = state.asympPortionPartialRemoval;
        const double below = state.MassBelowHeight(height, protectedShare);
        const double belowAsym = state.MassBelowHeight(height * asymptote, protectedShare);
        const double standBelow = state.standingHeight > FLT_MIN
                                      ? (state.standingTotal - state.protectedStanding) * height / state.standingHeight
                                      : 0;
        if (liveTake > FLT_MIN && liveTake > affectedLive - below)
            PerennAsymptoticTake(&liveTake, affectedLive, below, std::max(state.minStructureMass, belowAsym));
        if (standTake > FLT_MIN && standTake > affectedStanding - standBelow)
            PerennAsymptoticTake(&standTake, affectedStanding, standBelow, standBelow * asymptote);
    }

    // What one side cannot give moves to the other as far as that one has it.
    if (liveTake > live) {
        if (standing > standTake) {
            const double moved = std::min(standing - standTake, liveTake - live);
            liveTake -= moved;
            standTake += moved;
        }
        liveTake = std::min(liveTake, live);
    }
    if (standTake > standing) {
        if (live > liveTake) {
            const double moved = std::min(live - liveTake, standTake - standing);
            standTake -= moved;
            liveTake += moved;
        }
        standTake = std::min(standTake, standing);
    }
    forageRem.day.liveRemoved = liveTake;
    forageRem.day.standingRemoved = standTake;
    const double taken = liveTake + standTake;
    return taken > available || FloatEqualTol(taken, available, -0.01) ? 1 : 0;
}

void ModVegPotForageCut(CModVegObj& state, CModVegForageRemObj& forageRem) {
    CModVegForageDay& day = forageRem.day;
    double live = 0;
    for (const auto& cohort : state.liveCohorts) live += cohort.mass;
    if (live < FLT_MIN) {
        state.liveAbovegroundMass = 0;
        day.liveForageEaten = day.liveRemoved = 0;
    } else {
        const double below = state.MassBelowHeight(state.potCutHeight, 0);
        day.liveRemoved = live - below;
        if (day.liveRemoved < FLT_MIN) {
            day.liveForageEaten = day.liveRemoved = 0;
        } else {
            if (state.maxBiomassHeight > FLT_MIN)
                for (auto& cohort : state.liveCohorts) {
                    cohort.mass = std::max(0.0, cohort.mass * below / live);
                    cohort.birthMass = cohort.mass;
                    cohort.rayHtMass = cohort.mass * cohort.rayHt;
                }
            day.liveForageEaten = day.liveRemoved;
        }
    }
    state.DailyTotals();
    if (!state.entries.IsEmpty()) state.liveAbovegroundMass = state.entries[0].liveMass;
}

void ModVegRayAfterRemoval(CModVegObj& state, CModVegForageRemObj& forageRem, double h) {
    if (!(forageRem.day.liveRemoved > FLT_MIN)) return;
    const double p = state.maxBiomassHeight > FLT_MIN ? h / state.maxBiomassHeight : 0;
    state.targetRayEndHt = std::min(1.0, state.targetRayEndHt);
    const std::string choice =
        state.perennialObj ? GetParamStr("VEG_MODVEG_RAY_CHANGE_CHOICE", state.perennialObj, 0) : std::string();
    const bool second = choice == "VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2";
    if (!(p > FLT_MIN) || !(p < state.targetRayEndHt || second)) return;
    const double e = state.envMidptFactor;
    if (FloatEqualTol(e, 1.0, -0.01)) {
        state.targetRayEndHt = 1;
        return;
    }
    if (!second || !(e > FLT_MIN)) return;
    const double least = std::min(1.0, std::max(state.cutHeightRatio, state.targetRayEndHt - state.rayHtDailyStep));
    const double affected = state.LiveCohortSum("AFFECTED_GROWING", nullptr);
    const double y = state.idealProdMaxBiomass > FLT_MIN ? std::min(1.0, affected / state.idealProdMaxBiomass) : 0;
    state.rayHtDays = 0;
    state.targetRayEndHt = std::max(std::pow(y, (1 - e) / e), least);
    double g = affected > FLT_MIN
                   ? std::max(0.1, std::min(state.initialRayHt,
                                            state.LiveCohortSum("BIOMASS_WT_RAY_HT_GROWING", nullptr) / affected))
                   : 0;
    if (1 - e > FLT_MIN) {
        if (y > std::pow(g, e / (1 - e))) g = std::pow(y, (1 - e) / e);
        g = std::max(0.1, std::min(state.initialRayHt, g));
    }
    state.rayEndHt = g;
}
