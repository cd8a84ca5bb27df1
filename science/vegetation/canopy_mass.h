// The canopy-mass values of a vegetation (VEG_CANOPY_MASS_VALUES, held by its senescence and
// its perennial sub-objects): their fit from the growth, their repair on load, and the canopy
// cover of the growth chart that they give.
#pragma once

class CAttr;
class CSubObj;
struct CanopyMassRows;

/// The four overall values and the rows of a values object, fitted from the ideal series of
/// its owner (VEG_SENESCENCE or VEG_PERENNIAL). The OR of the stores; 0 when it stops early;
/// -1 without a file object, for a file type it cannot hold or an owner of another type.
int FnVegBiomassCanopyValues(CAttr* trigger, CSubObj* values);
/// CANOPY_COVER of the vegetation from its biomass and standing residue; the store result.
int FnVegCanopyCover(CAttr* trigger, CSubObj* vegetation);
/// Fills the vegetation's canopy cover output row by row from VEG_BIOMASS and STANDING_RES by
/// the canopy-mass values in use (the perennial's for a perennial-applied vegetation); nothing
/// (0) for a vegetation whose values are entered directly or without a values object.
int VegCanopyCoverFromMass(CSubObj* vegetation, CAttr* canopyCover);
/// VEG_PERENN_IDEAL_CANOPY_COVER of a perennial sub-object from its ideal live and standing
/// masses; 0 and nothing stored while either series or the output is missing.
int FnVegPerennCanopyCover(CAttr* trigger, CSubObj* perennial);
/// Repairs a loaded values object: a missing mass at the senescence canopy, and for a
/// perennial-applied vegetation the senescence copy of the perennial overall maximum canopy.
void VegCanopyMassValuesCleanupFn(CSubObj* values);

/// Stores the six row parameters of a values object, the row dimension sized to the rows,
/// each found by attrOf; the OR of the stores.
int CanopyMassRowsWrite(CSubObj* values, const CanopyMassRows& rows, CAttr* (*attrOf)(const char*, CSubObj*));
/// The combined cover (percent, 0 to 100) of a live and a standing canopy (percent each).
double VegCombinedCanopyCover(double live, double standing);
