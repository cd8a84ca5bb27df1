// Starting a vegetation in the perennial growth model of a vegetation instance: a new entry with
// the model's default lifespans and decomposition settings, its shoot and root masses spread
// over new cohorts that then die and decay.
#pragma once

class CSubObj;
class CVegInstance;

/// Opens entry 0 of the instance's model for the vegetation, with shootMass spread over one
/// shoot cohort per day of the default shoot lifespan and rootMass over one active-root cohort
/// per day of the default active-root lifespan (lb/ac).
void ModVegStartVegetation(CSubObj* vegetation, CVegInstance* instance, double shootMass, double rootMass);
