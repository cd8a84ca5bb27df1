// The stormwater functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/stormwater/zt_areas.h"
#include "science/stormwater/zt_design_results.h"
#include "science/stormwater/zt_element_network.h"
#include "science/stormwater/zt_practice_inputs.h"
#include "science/stormwater/zt_storm.h"
#include "science/stormwater/zt_time_area.h"

// Hands the stormwater calculation, interlock and validation functions declared in the included
// headers to the registration macro, one line for each function, and holds no logic of its own.
// The functions that fill the treatment areas' inputs and total area, and those that derive the
// per-area properties, are absent from this list because their own source files register them in
// their last lines. Look in both places before adding or renaming a function.
ORVIX_REGISTER_FN(InterlockZTInfilAreaPractObj);
ORVIX_REGISTER_FN(FnZtRratStormObj);
ORVIX_REGISTER_FN(FnZtRratStorm);
ORVIX_REGISTER_FN(FnZtDesignStorm);
ORVIX_REGISTER_FN(FnZTStormDepth);
ORVIX_REGISTER_FN(FnZTSiteStormDepth);
ORVIX_REGISTER_FN(FnZTInfilDesignStormRetPeriod);
ORVIX_REGISTER_FN(FnZTInfilSetupDesignStorms);
ORVIX_REGISTER_FN(FnZtRratElementCoreVals);
ORVIX_REGISTER_FN(FnZtRratElemDesignIndex);
ORVIX_REGISTER_FN(FnZtRratElemIncomingElem);
ORVIX_REGISTER_FN(FnZtRratElementRouteVals);
ORVIX_REGISTER_FN(FnZtRratElemIsTreatmentArea);
ORVIX_REGISTER_FN(FnZTInfilPracGeneralInputs);
ORVIX_REGISTER_FN(FnZTInfilPracVegInputs);
ORVIX_REGISTER_FN(FnZTInfilPracAffectInfilDepth);
ORVIX_REGISTER_FN(FnZTPractChar);
ORVIX_REGISTER_FN(FnZTGoalChar);
ORVIX_REGISTER_FN(FnZTInfilPracLayerInputs);
ORVIX_REGISTER_FN(ValidateZtInfilPractLayerDepth);
ORVIX_REGISTER_FN(InterlockZTInfilPractBOOLLayerCheck);
ORVIX_REGISTER_FN(InterlockZTInfilPractFltLayerCheck);
ORVIX_REGISTER_FN(FnTimeAreaElemFlow);
ORVIX_REGISTER_FN(FnTimeAreaDesignResults);
ORVIX_REGISTER_FN(FnAreaDesignResults);
ORVIX_REGISTER_FN(FnNetDesignResults);
