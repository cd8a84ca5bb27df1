// The senescence sub-object of a vegetation (VEG_SENESCENCE): its set-up, the maxima of canopy
// and biomass from the growth chart, its ideal total standing mass and the checks of three of
// its entries.
#pragma once

class CAttr;
class CSubObj;

/// Start function: the minimum canopy brought onto the overall curve, the edit flags of the
/// maxima, the stem regrowth biomass and the biomass at full cover; 0.
int FnVegSenesceObj(CAttr* trigger, CSubObj* senescence);
/// VEG_OVERALL_MAX_CANOPY and VEG_OVERALL_MAX_BIOMASS from the vegetation's canopy cover and
/// normal yield biomass when the choice calculates them; the OR of the stores, else 0.
int FnVegSenesMaxVals(CAttr* trigger, CSubObj* senescence);
/// VEG_IDEAL_TOTAL_STANDING_MASS: live plus standing residue of the ideal rows, or for the
/// canopy choices the mass that the canopy on each growth date stands for (VEG_IDEAL_DATE
/// filled with those dates); the OR of the stores, 0 when nothing is computed.
int FnVegSenesceIdealTotalStandingMass(CAttr* trigger, CSubObj* senescence);

/// Each refuses a value past its limit with a message, stores the corrected value and gives
/// 0; 1 accepts. The stem regrowth biomass is limited by the senescing mass (corrected to half
/// of it), the overall maximum biomass by the normal yield biomass, and the overall maximum
/// canopy from below by the largest canopy cover.
int ValidateVegSenesStemRegrowthBiomass(CAttr* attr, const char* text, int index, int flags);
int ValidateVegOverallMaxBiomass(CAttr* attr, const char* text, int index, int flags);
int ValidateVegOverallMaxCanopy(CAttr* attr, const char* text, int index, int flags);
/// The stem regrowth canopy limited by the minimum canopy (corrected to half of it). Its
/// parameter is gone, so no catalog element binds it.
int ValidateVegSenesStemRegrowthCanopy(CAttr* attr, const char* text, int index, int flags);
