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

/// Whether the owner has model coefficients: a slope or a combination.
bool ResHasModelCoeffs(CSubObj* owner);
/// A model coefficient of a slope or a combination through the kit's reads of its coefficient
/// object, in unit (null: the catalog unit), the catalog default where it cannot be reached; 0
/// for any other owner.
double ResCoeff(CSubObj* owner, const char* name, const char* unit = nullptr);
/// The yes-no or integer and the choice twins of ResCoeff (0 and "" for any other owner).
int ResCoeffInt(CSubObj* owner, const char* name);
std::string ResCoeffChoice(CSubObj* owner, const char* name);
/// The tillage redistribution method: the state's on a slope, the combination's coefficient
/// object's on a combination.
std::string ResRedistMethod(const CSegStateVars& state);

