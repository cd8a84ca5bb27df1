// Loading the perennial growth state from a VEG_PERENNIAL sub-object (CModVegObj::Load, in
// modveg.h) and its two helpers.
#pragma once

class CAttr;
class CModVegObj;
class CSubObj;

/// The largest value (catalog unit) of a daily series at its low points, found with the
/// vegetation's peak-drop coefficient as the band; 0 when either is missing or none is above 0.
double ModVegLowPointMax(CSubObj* vegetation, CAttr* series);
/// A series of the perennial's actual run that the daily walk takes its references from,
/// read as an input of the running function.
CAttr* ModVegWalkSeries(CSubObj* perennial, const char* name);
/// The vegetation named at the perennial's row of YIELD_INPUTS_VEG_NAME of the yield inputs,
/// opened; null when that fails.
CSubObj* ModVegRowVegetation(CSubObj* perennial, CSubObj* yieldInputs);
/// Sets the state's rayChangePerMass: (initialRayHt - 1) over the ideal maximum biomass times
/// VEG_MODVEG_INITIAL_RAY_BIOMASS_PORTION, 0 when that product is not positive.
void ModVegRayChangePerMass(CSubObj* perennial, CModVegObj& state);
