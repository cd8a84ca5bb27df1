// The management science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/management/irrig_by_season.h"
#include "science/management/management.h"
#include "science/management/operation.h"
#include "science/management/rotation_builder.h"

// Makes the calculation, interlock, validation and clean-up functions of the management science
// available to the catalog by name. The macro receives just the function's identifier, so renaming
// a function also changes the name it is registered under, and the catalog entry has to follow.
ORVIX_REGISTER_FN(FnOperationObj);
ORVIX_REGISTER_FN(InterlockOpProcessPtr);
ORVIX_REGISTER_FN(FnOpProcessDisturbSurfObj);
ORVIX_REGISTER_FN(FnOpProcessNewBiomassRemoval);
ORVIX_REGISTER_FN(FnOpProcessAddOtherRes);
ORVIX_REGISTER_FN(FnOpProcessBiomassRemoval);
ORVIX_REGISTER_FN(FnOpProcessRemoveRes);
ORVIX_REGISTER_FN(FnOpProcessFlattenRes);
ORVIX_REGISTER_FN(FnOpProcessAddNonErodCover);
ORVIX_REGISTER_FN(FnOpProcessRemoveNonErodCover);
ORVIX_REGISTER_FN(FnSetFlattenResOpResClassNames);
ORVIX_REGISTER_FN(FnSetDistSurfOpResClassNames);
ORVIX_REGISTER_FN(ValidateOpPerennForageAffected);
ORVIX_REGISTER_FN(InterlockOpProcessNewBiomassRemovalApply);
ORVIX_REGISTER_FN(InterlockFireOtherOpBuilder);
ORVIX_REGISTER_FN(InterlockOperationBuilderApply);
ORVIX_REGISTER_FN(OperationCleanupFn);
// The next three share the row columns: the object function and FnCleanOpParamsArray calculate
// outputs, while ManagementCleanupFn repairs stored values and returns nothing.
ORVIX_REGISTER_FN(FnManagementObj);
ORVIX_REGISTER_FN(ManagementCleanupFn);
ORVIX_REGISTER_FN(FnCleanOpParamsArray);
// The two validators take the typed text and the row, and return 1 to accept or 0 to refuse.
ORVIX_REGISTER_FN(ValidateOpDate);
ORVIX_REGISTER_FN(ValidateManOpStuff);
// This calculates the vegetation indexes when a management changes. The related ManOpVegIndexCheck
// is not registered, because the clean-up calls it directly.
ORVIX_REGISTER_FN(FnManOpVegUniqueIndex);
ORVIX_REGISTER_FN(FnManOpAndExtRes);
ORVIX_REGISTER_FN(FnManOpSlopeLengthAndSteep);
ORVIX_REGISTER_FN(FnManOpPermBarrier);
// Validators, interlocks and calculation functions are mixed in this list; the same macro serves
// them all.
ORVIX_REGISTER_FN(ValidateManOpVegNumHarvUnits);
ORVIX_REGISTER_FN(FnDayToStartAndEndSim);
ORVIX_REGISTER_FN(FnManSubObjPtr);
ORVIX_REGISTER_FN(FnDurationInManMin);
ORVIX_REGISTER_FN(FnDurationInManHand);
ORVIX_REGISTER_FN(FnDurationInMan);
ORVIX_REGISTER_FN(InterlockDurationInMan);
ORVIX_REGISTER_FN(InterlockManDuration);
ORVIX_REGISTER_FN(InterlockSlopeManOffset);
ORVIX_REGISTER_FN(FnManRotationChoice);
ORVIX_REGISTER_FN(FnMergeManYrsOffset);
ORVIX_REGISTER_FN(FnManParameters);
ORVIX_REGISTER_FN(FnManDuration);
ORVIX_REGISTER_FN(FnManGraphic);
ORVIX_REGISTER_FN(FnRotationBuilderObj);
ORVIX_REGISTER_FN(FnRotBuildDates);
ORVIX_REGISTER_FN(FnRotBuildDaysSincePrev);
ORVIX_REGISTER_FN(FnRotBuildCorrection);
ORVIX_REGISTER_FN(FnRotBuildSetValues);
ORVIX_REGISTER_FN(InterlockRotBuildDates);
ORVIX_REGISTER_FN(InterlockManArray);
ORVIX_REGISTER_FN(RotBuildCleanupFn);
ORVIX_REGISTER_FN(ValidateRotationBuilderManPtrs);
ORVIX_REGISTER_FN(InterlockRotBuildApply);
ORVIX_REGISTER_FN(FnMergeNonRotManage);
ORVIX_REGISTER_FN(FnMergeNonRotManage2);
ORVIX_REGISTER_FN(FnIrrigBySeasonTableRows);
ORVIX_REGISTER_FN(FnIrrigBySeasonBaseTable);
