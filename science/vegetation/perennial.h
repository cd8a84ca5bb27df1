// Calculation functions of the perennial vegetation sub-object (VEG_PERENNIAL).
#pragma once

class CAttr;
class CSubObj;

/// Retired functions of an earlier form of the perennial model: the catalog still binds them,
/// but no parameter names them, so they are never run. They touch nothing and return 0.
int FnVegPerennBirthDeath(CAttr* trigger, CSubObj* perennial);
int FnVegPerennSums(CAttr* trigger, CSubObj* perennial);
int FnVegPerennBirthDeathFromMonthlyForage(CAttr* trigger, CSubObj* perennial);

/// VEG_PERENN_INITIAL_GROWTH_PORTION: the no value for an annual modelled type, the catalog
/// default in place of a missing portion for a perennial; the store result, 0 when nothing
/// is stored.
int FnVegPerennInitialGrowthPortion(CAttr* trigger, CSubObj* perennial);
/// VEG_PERENN_TREAT_AS_MATURE: yes for an annual modelled type or a stand without start
/// masses; the store result.
int FnVegPerennTreatAsMature(CAttr* trigger, CSubObj* perennial);
/// VEG_PERENN_MIN_HT_FULL_REMOVAL of each forage row from its removal-height impact (in); the
/// OR of the stores, 0 without rows.
int FnVegPerennMinHtFullRemoval(CAttr* trigger, CSubObj* perennial);
/// The ideal run's live, residue and total canopy covers from its masses by the perennial
/// canopy-mass values at full scale; the OR of the stores.
int FnModVegIdealCanopyVals(CAttr* trigger, CSubObj* perennial);

/// Refuses a portion of affected forage that would make the surface, standing and external
/// portions exceed 100 %: "MB_BAD_FORAGE_AFFECTED_VAL", the largest allowed (not below 0)
/// stored instead, 0.
int ValidateVegPerennForageAffected(CAttr* attr, const char* text, int index, int flags);
/// Reads the season's inputs and accepts every value.
int ValidateVegPerennForageSeason(CAttr* attr, const char* text, int index, int flags);
/// Refuses an end height below VEG_PERENN_MIN_HEIGHT_FULL_PROD with "MB_BAD_PERENN_END_HEIGHT",
/// storing that height instead. No catalog element names it.
int ValidateVegPerennForageEndHeight(CAttr* attr, const char* text, int index, int flags);
