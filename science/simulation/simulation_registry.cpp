// The simulation science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/simulation/cell_paths.h"
#include "science/simulation/sim_duration.h"
#include "science/simulation/sim_obj.h"

ORVIX_REGISTER_FN(FnSimulationDuration);
ORVIX_REGISTER_FN(FnSimulationDuration2);

// The simulation object and its cell list.
ORVIX_REGISTER_FN(FnSimObj);
ORVIX_REGISTER_FN(FnSimCellIndex);
ORVIX_REGISTER_FN(FnSimCellName);
ORVIX_REGISTER_FN(FnSimCellPathState);
ORVIX_REGISTER_FN(FnSimCellStatus);
ORVIX_REGISTER_FN(FnSimCellSoilLoss);
ORVIX_REGISTER_FN(FnSimEntriesDone);
ORVIX_REGISTER_FN(InterlockSimCellNums);
ORVIX_REGISTER_FN(ValidateSimEntriesDone);

// Cell links and path states. The uphill check reads the uphill cells' states without recording
// them, so none of these may keep an earlier run.
ORVIX_REGISTER_FN(FnCellUphillCellPtr);
ORVIX_REGISTER_FN(FnCellValsSet);
ORVIX_REGISTER_FN(FnCellPathUphillState);
ORVIX_REGISTER_FN(FnCellPathDownhillState);
ORVIX_REGISTER_FN(FnCellPathsOK);

// Flipped by every build that changed the slope, so that the segment functions run again.
ORVIX_REGISTER_TRIGGER_PARAM(SLOPE_SIM_HAS_CHANGED);
