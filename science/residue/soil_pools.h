// The soil pool records of a residue list (humus, CQESTR, MASC and the two RothC records):
// residue records of fixed identity whose buried-residue effect comes from the model
// coefficients; and the cumulative root depth curve used for depth weights.
#pragma once
#include <string>

#include "science/slope/seg_state.h"

/// Makes a soil pool record of the kind ("NORMAL", "CQESTR" or "MASC") for the state, appends
/// it to the list and returns it; a "MASC" record has its three MASC classes initialised.
CResidue* AddHumusPoolRecord(CResiduePtrArray& residues, const CSegStateVars& state, const std::string& kind);
/// Appends two "ROTH_C" records and keeps them in the state: the first as its RothC humus
/// record, the second as its RothC biomass record.
void AddRothCPoolRecords(CSegStateVars& state, CResiduePtrArray& residues);

/// The fraction (0 to 1) of the roots above a depth in inches.
double CumulativeDepthFraction(double depth);
