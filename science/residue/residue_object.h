// The residue object: its start function (which cover and roll-material parameters apply),
// the row labels and clean-up of its cover table, the cover-mass coefficient, the density
// effect coefficient, and the interlock between decomposition coefficients and half lives.
#pragma once

class CAttr;
class CSubObj;

/// The largest half life in days that the catalog lists; longer ones are limited to it.
inline constexpr double kMaxResHalfLife = 999999999;

/// k of cover = 1 - exp(-k m) from a cover (fraction) and the mass (lb/ac) that gives it.
double CoverMassCoeffOfRow(double cover, double mass);
/// k from a cover fraction reached at an effective mass of 2 (the by-cover way), the cover
/// limited to 0.9999.
double CoverMassCoeffByCover(double cover);
/// k from a cover effect fraction (the by-effect way).
double CoverMassCoeffByEffect(double effect);
/// The whole days of the half life of a decomposition coefficient per day (0 for 0).
double HalfLifeOfDecompCoeff(double coeff);
/// The decomposition coefficient per day of a half life in days (0 for 0).
double DecompCoeffOfHalfLife(double halfLife);

int FnResidueObj(CAttr* trigger, CSubObj* residue);
int FnIndexNumResVal(CAttr* trigger, CSubObj* residue);
void ResidueCleanupFn(CSubObj* residue);
int FnResCoverMass(CAttr* trigger, CSubObj* residue);
int FnResEffectCoeff(CAttr* trigger, CSubObj* residue);
void FnInterlockResDecompCoeff(CAttr* changed, CSubObj* residue);
