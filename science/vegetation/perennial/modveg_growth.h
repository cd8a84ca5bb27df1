// One day of perennial growth: seeding the state from start masses, the day's net production
// turned into shoots, roots and storage under shading, the relative ray heights and canopy
// height of new growth, and the height that holds a given live mass.
#pragma once

class CModVegForageRemObj;
class CModVegObj;
class CModVegOutputObj;
class CSubObj;

/// Seeds the state from start masses (lb/ac): the live mass becomes one shoot cohort with the
/// lifespan of startDay, the active-root mass one woody-root cohort per day of the active-root
/// lifespan, the old-root mass one slice per day of the woody-root lifespan. startDay first.
void ModVegSeedStartValues(CSubObj* perennialObj, double storage, double activeRoot, double oldRoot,
                           CModVegObj& state, CModVegForageRemObj* forageRem, double live);
/// One growth day: birth, death and decay; the day's growth values go to output at dayIndex
/// when output is given and written. k is the day's decomposition factor (0..1).
void ModVegGrowthDay(CModVegOutputObj* output, int startDay, int daysSinceStart, int dayIndex, double k,
                     double prodMult, CModVegObj& state, CModVegForageRemObj* forageRem);
/// The birth shading factor (0..1); shadePortion and heightRatio receive the shade the
/// current stand is under when there is any.
double ModVegShadingAdjust(CModVegObj& state, double* shadePortion, double* heightRatio);
/// Moves the target and current relative ray heights after the day's birth, then the canopy
/// height of entry 0.
void ModVegRayHeightUpdate(CModVegObj& state, CModVegForageRemObj* forageRem);
/// The canopy height of entry 0 after a day with shoot birth.
void ModVegCanopyHeight(CModVegObj& state, CModVegForageRemObj* forageRem);
/// The height (in) below which the live mass is mass; protected mass counts with the factor
/// 1 - protectedPortionRemoved. At most the tallest entry's canopy height.
double ModVegHeightForMass(CModVegObj& state, double mass, double protectedPortionRemoved);
