// The CQESTR soil organic matter summary of a slope: annual additions, the stable organic matter
// its decay leads to, the organic matter expected a chosen time ahead, and their shares of the
// soil mass, for the full depth and the accounting depth of every segment; and what the daily
// residue calculation asks of CQESTR: a residue's twin with its CQESTR factors, the degree days
// a new cohort waits for, and the surface cover of the CQESTR residues.
#pragma once
#include <string>

#include "science/common/seg_state.h"

class CAttr;
class CSubObj;

/// The type factor of a CQESTR residue: 0.35 for a root density class whatever its type text,
/// else by the CQESTR_RES_TYPE text (1.0 for any other).
double CqestrTypeFactor(const std::string& densityClass, const std::string& type);
/// The N-content factor of a CQESTR_N_CONTENT_CLASS text (1.0 for any other).
double CqestrNContentFactor(const std::string& nClass);
/// Prepares the CQESTR twin of a crop residue record: its layer masses 0 and factors 1.0 over
/// the state's layers, the crop record's residue, density class, residue class and class
/// column, and its type and N-content factors from the residue's CQESTR parameters (a text the
/// parameter refuses reads as its default).
void CqestrInitTwin(CResidue& crop, CSegStateVars& state, CResidue& twin);
/// Dates the start of the record's newest cohort: the degree days from the arrival day of the
/// year until the state's delay depth of precipitation has fallen (the last wet day counted in
/// proportion), at most a year, wrapping; stored as minus the sum. Nothing without a delay
/// depth or a positive sum; CInvalidArgException when the record has no cohort.
void CqestrDegreeDaysOverPrecip(CSegStateVars& state, CResidue& record);
/// The surface cover (fraction) of the residues named "CQESTR" from the list's second entry on,
/// by the standing and flat masses weighted by their cover factors; the weights' total always,
/// their cover-coefficient mean when the total is positive. CInvalidArgException for such a
/// residue with fewer than two positions.
double CqestrResidueSurfaceCover(const CResiduePtrArray& residues, double& total, double& meanCoeff);
/// The number of residues named "CQESTR" when the state's CQESTR switch is 1, else 0; changes
/// nothing.
int CqestrResidueScan(const CSegStateVars& state, const CResiduePtrArray& residues);

/// One inch of soil at a bulk density of 1 g/cm3, in pounds per acre.
inline constexpr double kSoilInchLbPerAcre = 226613.531863;
/// 24 inches of it.
inline constexpr double kSoil24InchLbPerAcre = 5438724.764712;

/// The eleven per-segment outputs; the no value in all of them with CQESTR off, and in the
/// annual additions and everything derived from them when the run is shorter than half a year
/// (reported once). 1 when a value changed.
int FnSlopeCQESTRCalc(CAttr* trigger, CSubObj* slope);
