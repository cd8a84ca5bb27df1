// The simulation science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/simulation/sim_duration.h"

ORVIX_REGISTER_FN(FnSimulationDuration);
ORVIX_REGISTER_FN(FnSimulationDuration2);

// Flipped by every build that changed the slope, so that the segment functions run again.
ORVIX_REGISTER_TRIGGER_PARAM(SLOPE_SIM_HAS_CHANGED);
