// The canopy relation of standing residue, fixed once per residue record from the senescence
// canopy-mass values of the vegetation that made it.
#pragma once
#include <vector>

#include "science/common/canopy_mass_values.h"

class CResidue;
class CSubObj;
class CVegInstance;


/// Fixes the record's standing canopy relation (CResidue::canopyCurve) for a standing biomass
/// in lb/ac, scaled by the instance's biomass scale (1 without an instance), from the
/// senescence canopy-mass values of the record's vegetation, as known holds them. Nothing when
/// the relation is already fixed, the record has no vegetation, the biomass is not above
/// 2^-126, the values are not the senescence ones or the vegetation's
/// ERV_COEFF_FORCE_RES_CANOPY is false.
void VegCanopyFromBiomass(const CVegInstance* instance, CResidue& record, double biomass, CCanopyMassValues& known);
