// The simulation science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/simulation/cell_inputs.h"
#include "science/simulation/cell_obj.h"
#include "science/simulation/cell_paths.h"
#include "science/simulation/cell_setup.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/man_instance.h"
#include "science/simulation/man_set.h"
#include "science/simulation/sim_duration.h"
#include "science/simulation/sim_initial.h"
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

// The defaults of management instances look at their trigger and at their own output's custom
// mark, and a cell's instance file depends on the open files: none may keep an earlier run.
ORVIX_REGISTER_FN(FnManInstanceManPtr);
ORVIX_REGISTER_FN(FnManInstanceRotationChoice);
ORVIX_REGISTER_FN(FnManInstanceDuration);
ORVIX_REGISTER_FN(FnManInstanceManYearsDelay);
ORVIX_REGISTER_FN(FnManInstanceBurialLevels);
ORVIX_REGISTER_FN(FnManInstanceYieldLevel);
ORVIX_REGISTER_FN(FnManInstanceIrrigObjPtr);
ORVIX_REGISTER_FN(FnCellManInstanceFilePtr);

// The initial cell values from the simulation control; whether the control is stored is read
// from the database, not recorded.
ORVIX_REGISTER_FN(FnSimInitialLength);
ORVIX_REGISTER_FN(FnSimInitialSteep);
ORVIX_REGISTER_FN(FnSimInitialWidth);
ORVIX_REGISTER_FN(FnSimInitialRockCover);
ORVIX_REGISTER_FN(FnSimSCIWindErosion);
ORVIX_REGISTER_FN(FnSimInitialRowGrade);
ORVIX_REGISTER_FN(FnSimInitialSoilPtr);
ORVIX_REGISTER_FN(FnSimClimatePtr);
ORVIX_REGISTER_FN(FnSimManInstance);
ORVIX_REGISTER_FN(ValidateSimRowGrade);

// Flipped by every build that changed the slope, so that the segment functions run again.
ORVIX_REGISTER_TRIGGER_PARAM(SLOPE_SIM_HAS_CHANGED);

// Management sets and the management days of a combination.
ORVIX_REGISTER_FN(FnSimManSetPtr);
ORVIX_REGISTER_FN(FnManSetManDayIndexInSim);
ORVIX_REGISTER_FN(FnManSetStormEventDate);
ORVIX_REGISTER_FN(FnManSetStormEventReturnPeriod);
ORVIX_REGISTER_FN(InterlockManSetRunoffEventReturnPeriod);
ORVIX_REGISTER_FN(FnManInstanceDayInMan);

// The cell object and its set-up. The entries mark and the status read the open files and the
// trigger, and the day list follows the readiness: none may keep an earlier run.
ORVIX_REGISTER_FN(FnCellObj);
ORVIX_REGISTER_FN(FnCellSimPtr);
ORVIX_REGISTER_FN(FnCellName);
ORVIX_REGISTER_FN(FnCellWellDrained);
ORVIX_REGISTER_FN(FnCellManInstanceObjPtr);
ORVIX_REGISTER_FN(FnCellDownhillCellName);
ORVIX_REGISTER_FN(FnCellEntriesDone);
ORVIX_REGISTER_FN(FnCellStatus);
ORVIX_REGISTER_FN(FnCellManSetPtr);
ORVIX_REGISTER_FN(ValidateCellRowGrade);
ORVIX_REGISTER_FN(ValidateCellDownhillCellIndex);
ORVIX_REGISTER_FN(InterlockCellEntriesDone);
ORVIX_REGISTER_FN(FnCellSimCntrlPtr);
ORVIX_REGISTER_FN(FnCellClimatePtr);
ORVIX_REGISTER_FN(FnCellSimGeneralType);
ORVIX_REGISTER_FN(FnCellDayInSim);
ORVIX_REGISTER_FN(FnCellSimDayIndexStartMan);

// A cell's inputs from its simulation and its combination settings. The concurrent members
// look at their own output's custom mark and the trigger: none may keep an earlier run.
ORVIX_REGISTER_FN(FnCellInitialWidth);
ORVIX_REGISTER_FN(FnCellInitialLength);
ORVIX_REGISTER_FN(FnCellInitialSteep);
ORVIX_REGISTER_FN(FnCellInitialRowGrade);
ORVIX_REGISTER_FN(FnCellInitialRockCover);
ORVIX_REGISTER_FN(FnCellInitialSoilPtr);
ORVIX_REGISTER_FN(FnCellSCIWindErosion);
ORVIX_REGISTER_FN(FnCellInitialChannelSteep);
ORVIX_REGISTER_FN(FnCellComboGroupNum);
ORVIX_REGISTER_FN(FnCellComboType);
ORVIX_REGISTER_FN(FnCellComboLength);
ORVIX_REGISTER_FN(FnCellComboInitSteep);
ORVIX_REGISTER_FN(FnCellComboPtr);

// A combination's cell, general type, path flags and links; the links follow readiness.
ORVIX_REGISTER_FN(FnComboCellPtr);
ORVIX_REGISTER_FN(FnComboSimGeneralType);
ORVIX_REGISTER_FN(FnComboUphillPathOK);
ORVIX_REGISTER_FN(FnComboDownhillPathOK);
ORVIX_REGISTER_FN(FnComboUphillCombos);
ORVIX_REGISTER_FN(FnComboDownhillCombos);
