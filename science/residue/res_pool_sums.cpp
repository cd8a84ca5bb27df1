// Daily pool sums of a residue list. Ordinary records are those that are not the soil pool
// records of a model that is on; the root-summing depth n is a whole number of layers, at
// least one and at most the layer count less two.
#include "science/residue/res_pool_sums.h"

#include <cfloat>
#include <cmath>

#include "framework/core/sub_obj.h"
#include "science/residue/buried_effect.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/soil_pools.h"

namespace {

/// Scale of the live root mass to the roots of the whole profile.
constexpr double kLiveRootScale = 1.65;

bool IsBuriedClass(const CResidue& record) {
    return record.densityClass == "RES_DEN_NORMAL" || record.densityClass == "RES_DEN_HUMUS";
}
bool IsRootClass(const CResidue& record) {
    return record.densityClass == "RES_DEN_ROOTS_ACTIVE" || record.densityClass == "RES_DEN_ROOTS_WOODY";
}

bool IsMasc(const CResidue& record) { return record.name.find("MASC") != std::string::npos; }

double Mass(const CResidue& record, int i) { return i < record.mass.GetSize() ? record.mass[i] : 0; }

/// Steps 1 to 5: the ordinary sums and the live roots.
void OrdinarySums(const CSegStateVars& state, const CResiduePtrArray& residues, const ResPoolSumsDay& day,
                  double* slots, const CResidue*& masc) {
    const int layers = state.layerCount;
    const int n = ResLayerDepth(state.depthToSumRoots, layers);
    double flat = 0, buried = 0, deadRootsInDepth = 0, coverExponent = 0;
    const ResCarbonCalls& calls = ResCarbonCallsGet();
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        if (state.mascDo && IsMasc(record)) {
            if (!masc) masc = &record;
            continue;
        }
        if (state.cqestr && record.name == "CQESTR") {
            if (calls.cqestrRecordSums) calls.cqestrRecordSums(state, record, slots, coverExponent);
            continue;
        }
        if (ResSkippedInSums(record, state)) continue;
        if (IsBuriedClass(record)) slots[kOutBuriedResSum] += record.coverFactor[2] * record.mass[2];
        const bool roots = IsRootClass(record);
        if (roots)
            for (int j = 2; j <= n + 1; ++j) deadRootsInDepth += record.coverFactor[j] * record.mass[j];
        slots[kOutStandMassSum] += record.mass[0];
        flat += record.mass[1];
        for (int j = 2; j < layers; ++j) {
            const double m = record.mass[j];
            if (IsBuriedClass(record)) {
                buried += m;
            } else if (roots) {
                slots[kOutFullDepthDeadRoots] += m;
                if (j < n + 2) slots[kOutPluDepthDeadRoots] += m;
            }
        }
    }
    slots[kOutDeadRootsSum] = deadRootsInDepth / n;
    if (day.liveVegetation) {
        slots[kOutFullDepthLiveRoots] = kLiveRootScale * day.liveRoots;
        slots[kOutPluDepthLiveRoots] = kLiveRootScale * day.liveRoots * CumulativeDepthFraction(n);
        slots[kOutLiveRootsSum] = slots[kOutPluDepthLiveRoots] / n;
    }
    slots[kOutTotalMassSum] = slots[kOutStandMassSum] + flat + buried + slots[kOutFullDepthDeadRoots] +
                              slots[kOutFullDepthLiveRoots];
    slots[kOutCqestrSurfCover] = 1 - std::exp(-coverExponent);
}

/// Step 6: the per-position columns of the day.
void LayerColumns(const CSegStateVars& state, const CResiduePtrArray& residues, const ResLayerColumn* layers,
                  const ResPoolSumsDay& day) {
    const int row = ResDayRow(state);
    const int count = state.layerCount;
    const int simple[] = {kLayerBuried, kLayerDeadRoots, kLayerTotal, kLayerRothcHum,
                          kLayerRothcBio, kLayerCqestrSom, kLayerCqestrRes, kLayerLiveRoots};
    for (int slot : simple)
        if (layers[slot].data)
            for (int j = 0; j < count; ++j) layers[slot].At(row, j) = 0;
    auto add = [&](int slot, int j, double value) {
        if (layers[slot].data) layers[slot].At(row, j) += value;
    };
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        const bool rothcHum = state.rothc && &record == state.rothcHumusRecord;
        const bool rothcBio = state.rothc && &record == state.rothcBiomassRecord;
        const bool cqestr = state.cqestr && record.name == "CQESTR";
        const bool som = cqestr && &record == state.cqestrRecord;
        const bool ordinary = !ResSkippedInSums(record, state);
        for (int j = 0; j < count; ++j) {
            const double m = Mass(record, j);
            if (rothcHum) add(kLayerRothcHum, j, m);
            if (rothcBio) add(kLayerRothcBio, j, m);
            if (cqestr) add(som ? kLayerCqestrSom : kLayerCqestrRes, j, m);
            if (!ordinary) continue;
            add(kLayerTotal, j, m);
            if (IsBuriedClass(record)) add(kLayerBuried, j, m);
            if (IsRootClass(record)) add(kLayerDeadRoots, j, m);
        }
    }
    if (!day.liveVegetation || !layers[kLayerLiveRoots].data) return;
    double above = 0;  // C(j - 2), with C(0) = 0
    for (int j = 2; j < count; ++j) {
        const double below = CumulativeDepthFraction(j - 1);
        layers[kLayerLiveRoots].At(row, j) = kLiveRootScale * day.liveRootsSimDay * (below - above);
        above = below;
    }
}

}  // namespace

double ResBuriedNormalSum(const CSegStateVars& state, const CResiduePtrArray& residues) {
    const int n = ResLayerDepth(state.depthToSumRoots, state.layerCount);
    double sum = 0;
    for (int r = 0; r < residues.GetSize(); ++r) {
        const CResidue& record = *residues[r];
        if (record.name != "NORMAL" || record.densityClass != "RES_DEN_NORMAL") continue;
        for (int j = 2; j <= n + 1; ++j) sum += record.mass[j];
    }
    return sum;
}

void ResDailyPoolSums(const CSegStateVars& state, const CResiduePtrArray& residues, const ResLayerColumn* layers,
                      const ResPoolSumsDay& day, double* slots) {
    const CResidue* masc = nullptr;
    OrdinarySums(state, residues, day, slots, masc);
    const bool firstColumn = layers && (state.segment == 0 || CSubObj::IsType(state.owner, "COMBO_OBJ"));
    if (firstColumn) LayerColumns(state, residues, layers, day);
    const ResCarbonCalls& calls = ResCarbonCallsGet();
    if (state.rothc && calls.rothcPoolSums) calls.rothcPoolSums(state, slots);
    if (state.mascDo && masc && calls.mascPoolSums) calls.mascPoolSums(state, *masc, slots, firstColumn ? layers : nullptr);
}
