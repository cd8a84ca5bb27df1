// Forage removal of the perennial growth model: the split of a day's demand between affected
// live biomass and standing residue.
#pragma once

class CModVegForageRemObj;
class CModVegObj;

/// Splits the demand (lb/ac) between the affected live and standing masses above the masses
/// to keep, by the live portion required (else in proportion), limited asymptotically below the
/// full-removal height and balanced against what is available; stores liveRemoved and
/// standingRemoved. 1 when the available mass is used up or there is none, else 0.
int PerennRemovalSplit(double keepLive, double keepStanding, double demand, double protectedShare, CModVegObj& state,
                       CModVegForageRemObj& forageRem, double affectedLive, double affectedStanding);
/// The potential-forage run's daily cut: the live mass above the potential cut height is taken
/// and eaten, the cohorts keeping their share below it; then the day's totals.
void ModVegPotForageCut(CModVegObj& state, CModVegForageRemObj& forageRem);
/// After a day that removed live mass, brings the target ray height of the stand down to the
/// height of the affected live mass before the removal (h, in), and with the
/// VEG_MODVEG_RAY_CHANGE_CHOICE_NEW_2 choice moves the target and the current ray end height
/// by the growing mass left.
void ModVegRayAfterRemoval(CModVegObj& state, CModVegForageRemObj& forageRem, double h);
class CModVegOutputObj;

/// One day of forage removal by the operation in force: the choice decides whether the period
/// runs and what to keep, the split takes the demand, the taken mass goes to its destinations,
/// a cut below the carbohydrate height charges storage, the cohorts and dead pools follow,
/// days are counted, standing mass is trampled, the stand is clipped after the period and the
/// entries are brought in line with the totals. output (may be null) gives the day's birth rate
/// and takes the day's storage.
void ModVegForageRemovalDay(CModVegObj& state, CModVegForageRemObj& forageRem, CModVegOutputObj* output,
                            int dayIndex, int dayOfYear);
