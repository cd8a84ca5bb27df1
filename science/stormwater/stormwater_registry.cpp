// The stormwater functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/stormwater/zt_areas.h"

ORVIX_REGISTER_FN(InterlockZTInfilAreaPractObj);
