// CModVegObj::GrowingToStorage: a revived stand does not come back with all of its growing
// shoots and roots; a share of each pool moves out of the cohorts, the live share to the
// structure mass and the root shares to storage, measured against the entry's reference mass
// of the first such transfer.
#include <cfloat>
#include <string_view>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/vegetation/perennial/modveg.h"

namespace {

/// A portion of the perennial in U_FRACTION; -1 when the parameter is missing or has no value.
double PerennialPortion(CSubObj* perennial, const char* name) {
    CAttr* attr = perennial ? GetParam(name, perennial) : nullptr;
    if (!attr || attr->GetCount() < 1) return -1;
    const double value = attr->GetFloat(0, 0, kVariantInterval, "U_FRACTION");
    return value == kNoValueFloat ? -1 : value;
}

/// Scales the cohorts of entry 0 by factor and gives them the death counters L, L - 1, ...
template <class List>
void ScaleGrowing(List& cohorts, double factor, int lifespan) {
    int k = 0;
    for (auto& cohort : cohorts) {
        if (cohort.entry != 0) continue;
        cohort.mass *= factor;
        cohort.daysLeft = lifespan - k++;
    }
}

}  // namespace

void CModVegObj::GrowingToStorage(const char* pool) {
    if (entries.IsEmpty()) return;
    const std::string_view which = pool ? pool : "";
    CModVegEntry& current = entries[0];
    int counted = 0;
    double growing = 0, portion = 1;
    double* reference = nullptr;
    int lifespan = 0;
    if (which == "LIVE") {
        growing = LiveCohortSum("TOTAL_GROWING", &counted);
        reference = &current.liveRef;
        // A revival right after InitState has daysSinceStart -1: the row stays inside the table.
        const int row = PositiveMod(static_cast<long long>(startDay) + daysSinceStart, kModVegDaysInYear);
        lifespan = shootLifespanTable.Rows() > row ? static_cast<int>(shootLifespanTable.At(row, 0)) : 0;
    } else if (which == "ACTIVE" || which == "WOODY") {
        const bool active = which == "ACTIVE";
        growing = RootCohortSum(active ? "ACTIVE_GROWING" : "WOODY_GROWING", &counted);
        reference = active ? &current.activeRootRef2 : &current.woodyRootRef;
        portion = PerennialPortion(perennialObj, active ? "MODVEG_PORTION_ACTIVE_ROOTS_TO_STORAGE"
                                                        : "MODVEG_PORTION_WOODY_ROOTS_TO_STORAGE");
        lifespan = active ? current.activeRootLifespan : current.woodyRootLifespan;
    } else {
        return;
    }
    if (!(growing > 0) || !(portion > 0)) return;
    // The first transfer of the entry takes its growing mass as the reference.
    if (!(*reference > 0)) *reference = growing;
    const double g = *reference;
    if (!(g > 0)) return;
    const double moved = portion * g;

    if (counted > 0) {
        const double factor = g / growing * (1 - portion);
        if (which == "LIVE")
            ScaleGrowing(liveCohorts, factor, lifespan);
        else if (which == "ACTIVE")
            ScaleGrowing(activeRootCohorts, factor, lifespan);
        else
            ScaleGrowing(woodyRootCohorts, factor, lifespan);
    } else if (which == "LIVE") {
        AppendDay(lifespan, g - moved, 0, current.lifespanSpread, current.liveRef, g - moved, 1.0);
    } else if (which == "ACTIVE") {
        AddActiveRootCohort(lifespan, g - moved, g - moved);
    } else {
        AddWoodyRootCohort(lifespan, g - moved);
    }
    if (which == "LIVE")
        liveAbovegroundMass += moved;
    else
        storageMass += moved;
}
