// The vegetation science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/vegetation/perennial.h"
#include "science/vegetation/veg_graphic.h"
#include "science/vegetation/veg_tools.h"

ORVIX_REGISTER_FN(FnVegPerennBirthDeath);
ORVIX_REGISTER_FN(FnVegPerennSums);
ORVIX_REGISTER_FN(FnVegPerennBirthDeathFromMonthlyForage);
ORVIX_REGISTER_FN(FnAdjustedFallHeight);
ORVIX_REGISTER_FN(FnVegAdjustRetardanceObj);
ORVIX_REGISTER_FN(FnVegRangeDateWithOp);
ORVIX_REGISTER_FN(FnVegGraphic);
