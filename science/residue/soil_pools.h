// The soil pool records of a residue list (humus, CQESTR, MASC and the two RothC records):
// residue records of fixed identity whose buried-residue effect comes from the model
// coefficients; and the cumulative root depth curve used for depth weights.
#pragma once
#include <string>

#include "science/common/seg_state.h"

/// Makes a soil pool record of the kind ("NORMAL", "CQESTR" or "MASC") for the state, appends
/// it to the list and returns it; a "MASC" record has its three MASC classes initialised.
CResidue* AddHumusPoolRecord(CResiduePtrArray& residues, const CSegStateVars& state, const std::string& kind);
/// Appends two "ROTH_C" records and keeps them in the state: the first as its RothC humus
/// record, the second as its RothC biomass record.
void AddRothCPoolRecords(CSegStateVars& state, CResiduePtrArray& residues);
/// Adds the CQESTR soil organic matter record and keeps it as the state's.
CResidue* AddCqestrPoolRecord(CSegStateVars& state, CResiduePtrArray& residues);

/// The prefix that reaches the owner's model coefficients ("#RD:SLOPE_COEFF_OBJ_PTR:..." on a
/// slope, "#RD:COMBO_COEFF_OBJ_PTR:..." on a combination); null for any other owner.
const char* ResCoeffPrefix(CSubObj* owner);
/// A model coefficient of the owner; 0 when it is missing or the owner is neither.
double ResCoeff(CSubObj* owner, const char* name);
/// The tillage redistribution method: the state's on a slope, the combination's coefficient
/// object's on a combination.
std::string ResRedistMethod(const CSegStateVars& state);

