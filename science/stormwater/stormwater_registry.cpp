// The stormwater functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_storm.h"

ORVIX_REGISTER_FN(InterlockZTInfilAreaPractObj);
ORVIX_REGISTER_FN(FnZtRratStormObj);
ORVIX_REGISTER_FN(FnZtRratStorm);
ORVIX_REGISTER_FN(FnZtDesignStorm);
ORVIX_REGISTER_FN(FnZTStormDepth);
ORVIX_REGISTER_FN(FnZTSiteStormDepth);
ORVIX_REGISTER_FN(FnZTInfilDesignStormRetPeriod);
ORVIX_REGISTER_FN(FnZTInfilSetupDesignStorms);
