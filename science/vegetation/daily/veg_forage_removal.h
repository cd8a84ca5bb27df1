// Forage removal of a perennial-applied vegetation in the daily vegetation walk: a management's
// new-biomass removal operation turned into the removal settings of the instance, and one day
// of that removal with its harvest rates and the residue it adds.
#pragma once

class CSubObj;
class CVegInstance;

/// Sets the instance's removal settings from the new-biomass removal process and the
/// management's operation row; a season removal interrupted by another choice keeps its
/// settings. Nothing before the instance's perennial state is loaded.
void VegInstanceForageRemovalStart(CVegInstance* instance, CSubObj* process, CSubObj* management, int row);
/// One day of the removal in force on the walk's day dayIndex of a management whose first
/// operation is on firstOpDay: the live and standing-dead harvest and their sum (lb/ac/day),
/// the removal age (days) and the shortfall (lb/ac/day); every entry's residue pools grow by
/// what the day moved. The outputs keep their values when no removal acts.
void VegInstanceForageRemovalDay(CVegInstance* instance, int dayIndex, int firstOpDay, double* liveHarvest,
                                 double* resHarvest, double* removalRate, double* removalAge, double* shortfall);
