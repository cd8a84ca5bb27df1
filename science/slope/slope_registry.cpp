// The slope functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/slope/profile_geometry.h"

ORVIX_REGISTER_FN(FnTopoValues);
ORVIX_REGISTER_FN(FnSoilValues);
