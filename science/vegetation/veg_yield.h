// The yield side of a vegetation: the line of maximum biomass against yield fitted through two
// points of its biomass-yield sub-object, the biomass of its normal yield, the growth chart
// scaled to a new yield by the alternate growth chart tool, and the interlocks that keep the
// two points and the residue shares consistent.
#pragma once

class CAttr;
class CSubObj;

/// VEG_BIOMASS_COEFF_A and _B of the line through the two points, with the low point of a
/// falling line; the OR of the stores.
int FnVegMaxBiomassCoeff(CAttr* trigger, CSubObj* vegetation);
/// VEG_NORMAL_YIELD_BIOMASS of the normal yield (reset to its default when below 1e-4) and
/// its ratio to the yield's mass (the no value, reported, without a mass per harvest unit).
int FnVegValues(CAttr* trigger, CSubObj* vegetation);
/// ALT_VEG_DATE: the old vegetation's growth dates.
int FnAltVegDateValues(CAttr* trigger, CSubObj* chart);
/// The old vegetation's chart scaled to NEW_YIELD, with its yield and harvest unit; each
/// output only while bound to this function. The scaled columns hold the no value (reported)
/// when the old vegetation has no normal yield biomass.
int FnAltVegValues(CAttr* trigger, CSubObj* chart);
/// Start function of VEG_BIOMASS_YIELD: makes its harvest-unit parameter exist; 0.
int FnVegBiomassYieldObj(CAttr* trigger, CSubObj* biomassYield);

/// After an edit of a point's yield, biomass or ratio: the point's partner value follows,
/// then the line is refitted unless it would meet zero yield below zero biomass.
void InterlockBiomassYield(CAttr* changed, CSubObj* biomassYield);
/// Keeps a residue-share column at 100 % by taking from (or giving to) the other rows, last
/// first; the edited row keeps its value.
void InterlockSumTo100Percent(CAttr* changed, CSubObj* vegetation);
