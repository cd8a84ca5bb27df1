// The forage-removal columns of a management's rows that the perennial model's curves give.
#pragma once

class CAttr;
class CSubObj;

/// MAN_OP_VEG_NEW_BIOMASS_MIN_HT_FULL_REMOVAL of each row: the inches of its removal-height
/// impact, no value for a row without one; 1 whatever was stored.
int FnManOpVegNewBiomassMinHtFullRemoval(CAttr* trigger, CSubObj* management);
