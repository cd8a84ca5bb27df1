// The erosion functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/erosion/critical_length.h"
#include "science/erosion/erosivity.h"
#include "science/erosion/op_depth.h"
#include "science/erosion/positions.h"

ORVIX_REGISTER_FN(FnSimDayErosivity);
ORVIX_REGISTER_FN(FnSegSimDayEI);
ORVIX_REGISTER_FN(FnSegLengthToBottom);
ORVIX_REGISTER_FN(FnSegVertDistCentroidToSectionBottom);
ORVIX_REGISTER_FN(FnSegBySimDay);
ORVIX_REGISTER_FN(FnSegSimDayOpDepth);
ORVIX_REGISTER_FN(FnSegTileDrainAdjustment);
ORVIX_REGISTER_FN(FnSegSimDayCriticalLength);
