// The daily death and decay of a perennial stand: standing and flat dead material and the
// entries' root masses decay, live shoot cohorts die along their spread, roots respire and
// active roots die (part of them turning woody), woody roots and old-root slices die. A growth
// day and a decay-only day run them in this order, the growth day adding its new active roots
// before the woody-root death.
#pragma once

#include "science/vegetation/perennial/modveg_series.h"

class CModVegObj;

/// Per-entry values handed from the decay step to the shoot death (standing stem mass).
using CModVegEntryValues = CModVegSeries<double>;

/// Decays flat and standing dead mass F and S, the entries' root masses (their sums into the
/// active-root residue, added to the woody-root residue) and the standing stems, which fall.
/// stems receives each entry's standing stem mass; affectedStanding the standing mass open to
/// removal; affectedLiveHeight the height of the affected live mass.
void ModVegDeadMatterDecay(CModVegObj& state, double& flat, double& standing, CModVegEntryValues& stems,
                           double& affectedStanding, double& affectedLiveHeight, double& activeRootResidue,
                           double& woodyRootResidue, double k);
/// Ages the live shoot cohorts one day; the dead mass (added to death) leaves the field by the
/// day's death-to-external portion and goes to standing and flat dead mass.
void ModVegShootDeath(int row, CModVegObj& state, double& standing, double& flat, const CModVegEntryValues& stems,
                      double& death, double affectedStandingBefore, double affectedLiveHeight);
/// Respiration of every root (its total into respiration), then the death of the active-root
/// cohorts but the youngest: the day's woody part becomes one new woody-root cohort, the rest
/// dead active-root residue.
void ModVegActiveRootDeath(int row, CModVegObj& state, double& respiration, double& activeRootResidue, double k);
/// Ages the woody-root cohorts one day (the dead ones into the woody-root residue) and takes
/// the oldest old-root slice.
void ModVegWoodyRootDeath(CModVegObj& state, double& woodyRootResidue);

/// The running values of one day's death and decay.
struct CModVegDeathDay {
    double standing = 0;  ///< S, standing dead mass
    double flat = 0;      ///< F, flat dead mass
    double activeRootResidue = 0;
    double woodyRootResidue = 0;
    double respiration = 0;
    double shootDeath = 0;
};

/// Loads the day's running values from the state, clears every entryAlive, and runs the dead
/// matter decay, the shoot death and the active-root death for the day of the year row.
void ModVegDeathSteps(CModVegObj& state, int row, double k, CModVegDeathDay& day);
/// The woody-root death, archived entries flagged alive by the 10 lb/ac they still carry, and
/// the running values stored back into the state's totals.
void ModVegFinishDeathDay(CModVegObj& state, CModVegDeathDay& day);
