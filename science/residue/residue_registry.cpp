// The residue science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/residue/residue_object.h"

ORVIX_REGISTER_FN(FnResidueObj);
ORVIX_REGISTER_FN(FnIndexNumResVal);
ORVIX_REGISTER_FN(ResidueCleanupFn);
ORVIX_REGISTER_FN(FnResCoverMass);
ORVIX_REGISTER_FN(FnResEffectCoeff);
ORVIX_REGISTER_FN(FnInterlockResDecompCoeff);
