// The split of a day's forage demand between live biomass and standing residue.
#include "science/vegetation/perennial/modveg_forage.h"

#include <algorithm>
#include <cfloat>

#include "framework/catalog/float_array.h"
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
