// The columns of a management's rows that the vegetation's models give: the height below which
// a forage removal takes everything and the largest canopy of a planting's yield.
#pragma once

class CAttr;
class CSubObj;

/// MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL of each row: the inches of its removal-height
/// impact, no value for a row without one; 1 whatever was stored.
int FnManOpVegNewBiomassMinHtFullRemoval(CAttr* trigger, CSubObj* management);
/// MAN_OP_VEG_MAX_CANOPY of each row: the vegetation's largest canopy times the canopy factor
/// of the row's yield (limited to 0 to 100 %); no value without a vegetation and for a
/// perennial grown without operations, whose model makes its own canopy.
int FnManOpVegMaxCanopy(CAttr* trigger, CSubObj* management);
