// The hydraulic roughness (Manning n) of a vegetation retardance class, from the model
// coefficients of a slope or a combination.
#pragma once

class CSubObj;

/// POWER_COEFF x c^POWER_EXPON + LINEAR_COEFF x c with c = max(0, retardClass), from the
/// ERV_COEFF_VEG_RETARD_ coefficients of the object's model coefficients (a coefficient that
/// cannot be reached counts 0); 0 for an object that is neither a SLOPE nor a COMBO_OBJ.
double VegRetardanceN(int retardClass, CSubObj* object);
