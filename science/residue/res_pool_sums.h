// The residue records reduced to the numbers of a day's outputs: standing and total mass,
// buried residue and roots by depth, the per-position columns of the first segment, and the
// buried normal residue the day step keeps for the equilibrium test. The soil-carbon models'
// own sums come through their installed calls (ResCarbonCalls).
#pragma once

#include "science/residue/res_daily_decomp.h"

/// The day's live vegetation as the pool sums read it.
struct ResPoolSumsDay {
    int liveVegetation = 0;
    double liveRoots = 0;         ///< w, live root mass at the output row (lb/ac)
    double liveRootsSimDay = 0;   ///< w_s, at the simulation day (the same on a segment)
    const ResMascParams* masc = nullptr;  ///< the MASC set-up; null with MASC off
};

/// The buried "NORMAL" residue of density class RES_DEN_NORMAL in the root-summing depth
/// (positions 2 .. n + 1), lb/ac.
double ResBuriedNormalSum(const CSegStateVars& state, const CResiduePtrArray& residues);
/// Fills the daily slots (indexed by ResDayOut, zeroed by the caller) and, when layers is given
/// (kLayerCount columns) and the state is the first segment or a combination, the
/// per-position columns at the state's day.
void ResDailyPoolSums(CSegStateVars& state, const CResiduePtrArray& residues, const ResLayerColumn* layers,
                      const ResPoolSumsDay& day, double* slots);
