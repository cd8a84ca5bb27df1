// Daily pool sums of a residue list. Ordinary records are those that are not the soil pool
// records of a model that is on; the root-summing depth n is a whole number of layers, at
// least one and at most the layer count less two.
#include "science/residue/res_pool_sums.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/sub_obj.h"
#include "science/residue/buried_effect.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/res_masc.h"
#include "science/residue/soil_pools.h"
#include "science/common/seg_day_helpers.h"

namespace {

/// Scale of the live root mass to the roots of the whole profile.
constexpr double kLiveRootScale = 1.65;

/// How an ordinary record counts: buried residue (normal and humus classes), roots, or neither.
enum class SumClass { kBuried, kRoots, kOther };

// Sorts by density text alone. A class that is neither buried nor roots still counts in the
// standing and flat masses and in the total column, but in no buried or root sum.
SumClass ClassOf(const CResidue& record) {
    const std::string& density = record.densityClass;
    if (ResTextIs(density, "RES_DEN_NORMAL") || ResTextIs(density, "RES_DEN_HUMUS")) return SumClass::kBuried;
    if (ResTextIs(density, "RES_DEN_ROOTS_ACTIVE") || ResTextIs(density, "RES_DEN_ROOTS_WOODY")) return SumClass::kRoots;
    return SumClass::kOther;
}

// A substring match, so a longer name that contains MASC counts too.
bool IsMasc(const CResidue& record) { return record.name.find("MASC") != std::string::npos; }

/// The values of positions 0 .. count - 1 of a record's array; an array shorter than that is
/// the array's invalid-argument error.
const double* Positions(const CFloatArray& values, int count) {
    // Reading the highest index through the array's own operator does the range check once; the
    // raw pointer returned is then good for indexes 0 to count - 1. The count must be at least 1.
    static_cast<void>(values[count - 1]);
    return &values[0];
}

/// Steps 1 to 5: the ordinary sums and the live roots.
void OrdinarySums(const CSegStateVars& state, const CResiduePtrArray& residues, const ResPoolSumsDay& day,
                  double* slots, const CResidue*& masc) {
    const int layers = state.layerCount;
    // Position 0 is standing, 1 is flat and the soil layers start at 2, so a depth of n layers
    // covers positions 2 to n + 1; n = 4 sums positions 2 to 5.
    const int n = ResLayerDepth(state.depthToSumRoots, layers);
    double standing = 0, flat = 0, buried = 0, buriedTop = 0, deadRootsInDepth = 0, coverExponent = 0;
    double fullDead = 0, pluDead = 0;
    const ResCarbonCalls& calls = ResCarbonCallsGet();
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        // Must come before the ordinary sums, so that soil carbon is not added to residue. The
        // first such record is handed back for the MASC sums at the end of the day; further ones
        // are passed over.
        if (state.mascDo && IsMasc(record)) {
            if (!masc) masc = &record;
            continue;
        }
        // These records go to the installed call, which gets the slots themselves. With no call
        // installed they add nothing and the cover exponent stays 0.
        if (state.cqestr && ResTextIs(record.name, "CQESTR")) {
            if (calls.cqestrRecordSums) calls.cqestrRecordSums(state, record, slots, coverExponent);
            continue;
        }
        if (ResSkippedInSums(record, state)) continue;
        const double* mass = Positions(record.mass, layers);
        const SumClass kind = ClassOf(record);
        standing += mass[0];
        flat += mass[1];
        if (kind == SumClass::kBuried) {
            // Only the first soil layer enters this sum, weighted by its cover factor, while the
            // buried mass below is unweighted and goes into the total.
            buriedTop += Positions(record.coverFactor, 3)[2] * mass[2];
            for (int j = 2; j < layers; ++j) buried += mass[j];
        } else if (kind == SumClass::kRoots) {
            const double* factor = Positions(record.coverFactor, layers);
            // The weighted sum stays inside the array because n is at most the layer count less
            // two: 10 positions allow n = 8, which ends at position 9.
            for (int j = 2; j <= n + 1; ++j) deadRootsInDepth += factor[j] * mass[j];
            for (int j = 2; j < layers; ++j) {
                fullDead += mass[j];
                if (j < n + 2) pluDead += mass[j];
            }
        }
    }
    // These four are added, not assigned, so that whatever the CQESTR call has already put in the
    // slots is kept; this relies on the caller having zeroed them.
    slots[kOutStandMassSum] += standing;
    slots[kOutBuriedResSum] += buriedTop;
    slots[kOutFullDepthDeadRoots] += fullDead;
    slots[kOutPluDepthDeadRoots] += pluDead;
    // A mean per layer of the summing depth; n is at least one, so the division is defined.
    slots[kOutDeadRootsSum] = deadRootsInDepth / n;
    if (day.liveVegetation) {
        slots[kOutFullDepthLiveRoots] = kLiveRootScale * day.liveRoots;
        // With a live root mass of 1000 the full depth holds 1650; if the depth fraction were 0.6,
        // this slot would hold 990, and n = 4 would give 247.5 per layer below.
        slots[kOutPluDepthLiveRoots] = kLiveRootScale * day.liveRoots * CumulativeDepthFraction(n);
        slots[kOutLiveRootsSum] = slots[kOutPluDepthLiveRoots] / n;
    }
    // Comes after the slots it reads are final. Without live vegetation the live-root slot still
    // holds the caller's zero.
    slots[kOutTotalMassSum] = slots[kOutStandMassSum] + flat + buried + slots[kOutFullDepthDeadRoots] +
                              slots[kOutFullDepthLiveRoots];
    // An exponent of 0 gives a cover of 0.
    slots[kOutCqestrSurfCover] = 1 - std::exp(-coverExponent);
}

/// The per-position sums of one record into its columns' day values (sums, layer-major).
void AddToColumns(double* sums, int slot, int count, const double* mass) {
    // Each slot owns a block of count values: slot 3 with 10 positions starts at 30.
    double* target = sums + static_cast<long>(slot) * count;
    for (int j = 0; j < count; ++j) target[j] += mass[j];
}

/// Step 6: the per-position columns of the day, summed position by position and then written.
void LayerColumns(const CSegStateVars& state, const CResiduePtrArray& residues, const ResLayerColumn* layers,
                  const ResPoolSumsDay& day, CFloatArray& scratch) {
    const int row = ResDayRow(state);
    const int count = state.layerCount;
    const int slots[] = {kLayerBuried, kLayerDeadRoots, kLayerTotal, kLayerRothcHum,
                         kLayerRothcBio, kLayerCqestrSom, kLayerCqestrRes, kLayerLiveRoots};
    const int size = kLayerCount * count;
    // The scratch array lives in the state and is resized only when the layer count changes, so it
    // still holds the previous day's sums; the fill below clears the slots used here.
    if (scratch.GetSize() != size) scratch.SetSize(size);
    double* sums = &scratch[0];
    for (int slot : slots) std::fill(sums + static_cast<long>(slot) * count, sums + static_cast<long>(slot + 1) * count, 0.0);
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        const double* mass = Positions(record.mass, count);
        // The model columns are filled before the skip test, which would otherwise drop the pool
        // records of a model that is on.
        if (state.rothc && &record == state.rothcHumusRecord) AddToColumns(sums, kLayerRothcHum, count, mass);
        if (state.rothc && &record == state.rothcBiomassRecord) AddToColumns(sums, kLayerRothcBio, count, mass);
        if (state.cqestr && ResTextIs(record.name, "CQESTR"))
            AddToColumns(sums, &record == state.cqestrRecord ? kLayerCqestrSom : kLayerCqestrRes, count, mass);
        if (ResSkippedInSums(record, state)) continue;
        AddToColumns(sums, kLayerTotal, count, mass);
        const SumClass kind = ClassOf(record);
        if (kind == SumClass::kBuried) AddToColumns(sums, kLayerBuried, count, mass);
        if (kind == SumClass::kRoots) AddToColumns(sums, kLayerDeadRoots, count, mass);
    }
    if (day.liveVegetation) {
        double above = 0;  // C(j - 2), with C(0) = 0
        double* live = sums + static_cast<long>(kLayerLiveRoots) * count;
        // Each layer gets the difference of two cumulative fractions, C(1) - 0 at position 2 and
        // C(2) - C(1) at position 3, so the layers add up to the fraction at depth count - 2.
        // Positions 0 and 1 stay zero.
        for (int j = 2; j < count; ++j) {
            const double below = CumulativeDepthFraction(j - 1);
            live[j] = kLiveRootScale * day.liveRootsSimDay * (below - above);
            above = below;
        }
    }
    for (int slot : slots) {
        if (!layers[slot].data) continue;
        const double* values = sums + static_cast<long>(slot) * count;
        for (int j = 0; j < count; ++j) layers[slot].At(row, j) = values[j];
    }
}

}  // namespace

// Takes unweighted mass and needs both the name and the density class to match, so it is narrower
// than the buried sums of the day.
double ResBuriedNormalSum(const CSegStateVars& state, const CResiduePtrArray& residues) {
    const int n = ResLayerDepth(state.depthToSumRoots, state.layerCount);
    double sum = 0;
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        if (!ResTextIs(record.name, "NORMAL") || !ResTextIs(record.densityClass, "RES_DEN_NORMAL")) continue;
        const double* mass = Positions(record.mass, n + 2);
        for (int j = 2; j <= n + 1; ++j) sum += mass[j];
    }
    return sum;
}

void ResDailyPoolSums(CSegStateVars& state, const CResiduePtrArray& residues, const ResLayerColumn* layers,
                      const ResPoolSumsDay& day, double* slots) {
    const CResidue* masc = nullptr;
    // Runs first because it also finds the MASC record and fills the slots that the model calls
    // below are given.
    OrdinarySums(state, residues, day, slots, masc);
    const bool firstColumn = layers && (state.segment == 0 || CSubObj::IsType(state.owner, "COMBO_OBJ"));
    if (firstColumn) LayerColumns(state, residues, layers, day, state.resDay.layerSums);
    const ResCarbonCalls& calls = ResCarbonCallsGet();
    if (state.rothc && calls.rothcPoolSums) calls.rothcPoolSums(state, slots);
    // An empty parameter set, so that the MASC call has something to refer to when the day carries
    // none.
    static const ResMascParams kNoParams;
    if (state.mascDo && masc && calls.mascPoolSums)
        calls.mascPoolSums(state, *masc, slots, firstColumn ? layers : nullptr, day.masc ? *day.masc : kNoParams);
}
