// The soil science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/soil/soil.h"

ORVIX_REGISTER_FN(FnErodibility);
ORVIX_REGISTER_FN(FnErodibility2);
ORVIX_REGISTER_FN(FnSoilKNomograph);
ORVIX_REGISTER_FN(FnSoilKVolcanic);
ORVIX_REGISTER_FN(FnErodOptionStdNomoObj);
ORVIX_REGISTER_FN(FnErodOptionModNomoObj);
ORVIX_REGISTER_FN(FnVeryFineSand);
ORVIX_REGISTER_FN(InterlockSoilFractions);
ORVIX_REGISTER_FN(ValidateBaseSoilTexture);
ORVIX_REGISTER_FN(ValidateCoarseSand);
ORVIX_REGISTER_FN(ValidateVeryFineSand);
ORVIX_REGISTER_FN(FnSoilObj);
ORVIX_REGISTER_FN(FnSoilClay);
ORVIX_REGISTER_FN(InterlockErodibility);
ORVIX_REGISTER_FN(SoilCleanupFn);
ORVIX_REGISTER_FN(ValidateSoilPtr);
ORVIX_REGISTER_FN(FnSoilTileAdjust);
ORVIX_REGISTER_FN(FnCalcWaterContent15Bar);
ORVIX_REGISTER_FN(FnCalcUnifiedSoilClass);
ORVIX_REGISTER_FN(ValidateUnifiedSoilClass);
ORVIX_REGISTER_FN(FnChenLayerStuff);
ORVIX_REGISTER_FN(FnSoilLayerBaseCriticalShear);
ORVIX_REGISTER_FN(FnSoilGraphic);
ORVIX_REGISTER_FN(FnDrainSystemSingleValue);
ORVIX_REGISTER_FN(FnDrainDisplayParams);
ORVIX_REGISTER_FN(FnDrainDetachEffect);
