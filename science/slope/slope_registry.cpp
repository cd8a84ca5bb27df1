// The slope functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/segments.h"

ORVIX_REGISTER_FN(FnTopoValues);
ORVIX_REGISTER_FN(FnSoilValues);
ORVIX_REGISTER_FN(FnSegFromPiece);
ORVIX_REGISTER_FN(InterlockSlopePieces);
