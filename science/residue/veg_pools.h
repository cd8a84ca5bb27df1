// The dead biomass that the vegetation hands the residue model each day as pool texts
// ("name|:amount|;" entries): each amount added to the last residue record of its vegetation,
// standing with the plant's geometry, flat with its cover factor, roots spread over the soil
// layers by depth; and the reader of the last value of such a text.
#pragma once
#include <string>

#include "science/common/seg_state.h"

class CAttr;

/// Applies the text of the attribute's cell of the state's day to the records for the pool
/// ("STANDING", "FLAT", "ACTIVE_ROOTS", "WOODY_ROOTS"); with CQESTR on, the state's crop twin
/// takes each addition too. 1 when the last entry had an amount above 2^-126 and a record.
int ResApplyVegPoolText(CAttr* poolText, const std::string& pool, CSegStateVars& state,
                        CResiduePtrArray& residues);
/// Takes the first entry off the text; value receives its amount (the no value when it has
/// none). For an amount above 2^-126, the last record that is not "CQESTR" of the entry's
/// vegetation with the pool's density class; null (and value 0) when none fits.
CResidue* ResFindVegPoolEntry(std::string& text, CResiduePtrArray& residues, double& value,
                              const std::string& pool);

/// Adds standing residue (lb/ac): cover and standing factors, the canopy relation, the plant
/// geometry of the day before, the growth-day stamp and a CQESTR cohort. Nothing for 0.001
/// or less.
void ResChangeStanding(CSegStateVars& state, CResidue& record, double mass);
/// Adds flat residue (lb/ac) with its cover factor, and a cohort to a "CQESTR" record.
/// Nothing for 0.001 or less.
void ResAddFlat(CSegStateVars& state, CResidue& record, double mass);
/// Adds roots (lb/ac) to the soil layers by the root depth curve, or exponentially by the
/// vegetation's CQESTR distribution number for a "CQESTR" record with CQESTR on.
void ResAddRootsByDepth(CSegStateVars& state, CResidue& record, double mass);

/// The value of the last entry of the attribute's cell text (entries end at ";", the value
/// follows the first ":" and ends at a "|"): 0 for an empty text, the no value when that
/// entry has no number.
double KeyValueTextLastValue(const CSegStateVars& state, CAttr* text);
