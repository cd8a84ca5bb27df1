// Values of a soil derived from its texture for other areas: the five particle classes of the
// detached soil (primary clay, silt and sand, small and large aggregates) with their sizes,
// densities and fall velocities, the native make-up of each class, the specific surface area,
// the rill-to-interrill erodibility ratio, the irrigation intake family and the fuel-use ratio
// of tillage.
#pragma once

class CAttr;
class CSubObj;

/// The rill-to-interrill erodibility ratio of sand, silt and clay in percent (each limited to
/// 0 .. 100).
double SoilRillRatio(double sand, double silt, double clay);
/// The specific surface (m2/g) of silt, clay, sand and organic matter in percent: the mineral
/// surface diluted by the organic matter, plus that of the organic matter.
double SoilSpecificSurface(double silt, double clay, double sand, double organic);

int FnParticleFractions(CAttr* trigger, CSubObj* soil);
int FnSetSoilSedimentVars(CAttr* trigger, CSubObj* soil);
int FnSoilRillRatio(CAttr* trigger, CSubObj* soil);
/// The intake family of the texture class (by the clay for the clay textures); a class
/// without a family leaves the stored one. 0 then.
int FnSoilIntakeFamilyGroup(CAttr* trigger, CSubObj* soil);
int FnSoilFuelUseRatio(CAttr* trigger, CSubObj* soil);
