// The soil conditioning index: 0.4 x OM + 0.4 x FO + 0.2 x ER, its organic matter (OM), field
// operations (FO) and erosion (ER) subfactors, for a profile and each of its segments (on the
// slope's SOIL_COND_INDEX_OBJ) and for a combination of a cell simulation.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The field operations subfactor of a STIR per year: 1 at 0, 0 at 101, negative above.
double SciFieldOpsSubfactor(double stirPerYear);
/// The erosion subfactor of a detachment plus wind erosion (t/ac/yr): 1 at 0, 0 at 2.54; the
/// no value when either is the no value.
double SciErosionSubfactor(double detachment, double wind);
/// The organic-matter threshold factor of a soil texture text, compared as stored.
double SciTextureFactor(const std::string& texture);
/// The organic matter subfactor of a mean daily organic mass (lb/ac) against the threshold
/// 3136.5 lb/ac times the texture factor.
double SciOrganicMatterSubfactor(double meanMass, double textureFactor);
/// 0.4 x OM + 0.4 x FO + 0.2 x ER; the no value when any of them is the no value.
double SciWeighted(double om, double fo, double er);
/// The STIR per whole year of the management (0 below one year or without one).
double SciStirPerYear(CSubObj* management);

/// SOIL_COND_INDEX_NUM_SEGS: one labelled entry per segment of the owning slope; 1, or -1
/// when the owner is not a slope.
int FnSoilCondIndexNumSegs(CAttr* trigger, CSubObj* index);
/// The FO subfactor and STIR per year of each segment's management (the merged one for a
/// layer whose rotation choice is "NO_WITH_MERGE"), and of the profile weighted by length.
int FnSoilCondIndexFOSubfactor(CAttr* trigger, CSubObj* index);
/// The ER subfactor of each segment's and the profile's detachment plus the wind erosion.
int FnSoilCondIndexERSubfactor(CAttr* trigger, CSubObj* index);
/// The OM subfactor of each segment's and the profile's mean daily organic mass; the no value,
/// reported once, for a simulation without days; -1 for a profile shorter than 0.01 ft or
/// without segment soils.
int FnSoilCondIndexOMSubfactor(CAttr* trigger, CSubObj* index);
/// SOIL_COND_INDEX_RESULT from the profile's three subfactors.
int FnSoilCondIndexResult(CAttr* trigger, CSubObj* index);
/// SEG_SCI and SEG_STIR of each segment of the slope; -1 without the index object or when its
/// segments differ from the slope's.
int FnSegSCI(CAttr* trigger, CSubObj* slope);
