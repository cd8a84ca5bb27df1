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
