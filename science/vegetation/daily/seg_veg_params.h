// The daily vegetation values of every segment of a slope over the simulation: canopy, covers,
// heights, biomass, roots, residue additions, roughness and the perennial model's removal
// values, by segment from the segment's management or, for a slope calculated by cells, from
// the cells' combinations.
#pragma once

class CAttr;
class CSubObj;

/// FN_SEG_SIM_DAYS_VEG_PARAMS on SLOPE: the 30 SEG_SIM_DAY_ vegetation outputs, the five
/// SEG_INIT_ start-of-rotation values and SEG_MOD_VEG_ENERGY_USAGE. A segment with the
/// management of an earlier one takes that segment's columns; a rotation is walked for one
/// cycle after its spin-up and copied to the others. The OR of the stores; -1 when the
/// walk fails or a slope calculated by cells has no simulation.
int FnSegSimDaysVegParams(CAttr* trigger, CSubObj* slope);
