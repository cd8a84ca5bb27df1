// The slope functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/management/management.h"
#include "science/slope/contour_effect.h"
#include "science/slope/erod_daily.h"
#include "science/slope/flow_paths.h"
#include "science/slope/flow_routing.h"
#include "science/slope/hyd_elements.h"
#include "science/slope/man_checks.h"
#include "science/slope/man_rotation_segs.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/rock_cover_inputs.h"
#include "science/slope/segment_edits.h"
#include "science/slope/row_grades.h"
#include "science/slope/sed_delivery.h"
#include "science/slope/sections.h"
#include "science/slope/segments.h"
#include "science/slope/slope_approach.h"
#include "science/slope/slope_cleanup.h"
#include "science/slope/slope_man_layers.h"
#include "science/slope/slope_object.h"
#include "science/slope/till_trans.h"
#include "science/slope/slope_version.h"
#include "science/slope/strip_systems.h"
#include "science/slope/soil_loss.h"
#include "science/slope/yield_inputs.h"

// Hands the slope functions to the catalog and ties the yield inputs to the management code. The
// registrations stand at namespace scope, outside any function, and pass the bare function, so a
// function must be declared in one of the headers above to be listed here. Calculations,
// interlocks, validations and clean-ups share the one list. The block at the end works
// differently: a static object installs callbacks, so the yield-input code can reach these
// functions through its hooks.
ORVIX_REGISTER_FN(FnAlignYrsOffset);
ORVIX_REGISTER_FN(FnTempStrings);
ORVIX_REGISTER_FN(FnManSimDayOpFlags);
ORVIX_REGISTER_FN(FnManMaxNumPeriods);
ORVIX_REGISTER_FN(FnManAlign);
ORVIX_REGISTER_FN(FnSegManPeriodOpNames);
// Besides its run through the catalog, the slope's clean-up calls this function directly, so a
// change to it affects both paths.
ORVIX_REGISTER_FN(InterlockManPtrs);
ORVIX_REGISTER_FN(FnTopoValues);
ORVIX_REGISTER_FN(FnSoilValues);
ORVIX_REGISTER_FN(FnSlopeRockCoverInputs);
ORVIX_REGISTER_FN(InterlockRockCover);
ORVIX_REGISTER_FN(FnSlopeRotBuild);
ORVIX_REGISTER_FN(FnInterlockFlowPaths);
ORVIX_REGISTER_FN(ValidateFlowPathHoriz);
ORVIX_REGISTER_FN(FnHydElementObj);
ORVIX_REGISTER_FN(FnHydElementFlowPathObj);
ORVIX_REGISTER_FN(HydElementFlowPathCleanupFn);
ORVIX_REGISTER_FN(InterlockHydElemEff);
ORVIX_REGISTER_FN(FnSegFromPiece);
ORVIX_REGISTER_FN(InterlockSlopePieces);

ORVIX_REGISTER_FN(InterlockSegment);
ORVIX_REGISTER_FN(InterlockSegLayers);
ORVIX_REGISTER_FN(FnSoilLengthAlongSlope);
ORVIX_REGISTER_FN(FnManLengthAlongSlope);
ORVIX_REGISTER_FN(InterlockSoilLengthAlongSlope);
ORVIX_REGISTER_FN(InterlockManLengthAlongSlope);
ORVIX_REGISTER_FN(InterlockSlopeRotBuildSaveCombinedManTrigger);
ORVIX_REGISTER_FN(ValidateSlopeApproach);
ORVIX_REGISTER_FN(InterlockSlopeApproach);
ORVIX_REGISTER_FN(FnSlopeApproachInitial);
ORVIX_REGISTER_FN(ValidateSegInputSegNum);

// It runs when a slope starts and again when a choice it reads changes, so it has to stand being
// repeated on the same slope.
ORVIX_REGISTER_FN(FnSlopeObj);
ORVIX_REGISTER_FN(SlopeCleanupFn);
ORVIX_REGISTER_FN(FnSlopeIntoSections);
ORVIX_REGISTER_FN(FnRowGrade);

ORVIX_REGISTER_FN(FnSegErodDaily);
ORVIX_REGISTER_FN(FnPieceErodDaily);
ORVIX_REGISTER_FN(FnSegSimDayErodibility);
ORVIX_REGISTER_FN(FnSegSimDayContourEffect);

ORVIX_REGISTER_FN(FnSegManHasGullyReset);
ORVIX_REGISTER_FN(FnSegSimDayTillTrans);
ORVIX_REGISTER_FN(FnTillTransCombine);
// One function serves both the version switch and the options under it; it tells them apart by the
// name of the attribute it receives.
ORVIX_REGISTER_FN(FnInterlockSlopeVersion);
ORVIX_REGISTER_FN(InterlockClimatePtr);
ORVIX_REGISTER_FN(ValidateManPtr);
ORVIX_REGISTER_FN(ValidateManLayer);
// This trigger function and the save one below compare the attribute's name first, so binding them
// to an attribute of another name does nothing.
ORVIX_REGISTER_FN(InterlockSlopeInternalLoadManTrigger);
ORVIX_REGISTER_FN(InterlockSlopeInternalSaveManTrigger);
ORVIX_REGISTER_FN(FnStripBarrierSystemObj);
ORVIX_REGISTER_FN(FnStripBarrierOffsetStripNum);
ORVIX_REGISTER_FN(StripBarrierCleanupFn);
ORVIX_REGISTER_FN(FnContourSystemObj);
ORVIX_REGISTER_FN(ValidateStripSystemPtr);
ORVIX_REGISTER_FN(ValidateContourSystemPtr);
ORVIX_REGISTER_FN(FnSegSoilLoss);
ORVIX_REGISTER_KEEPING_FN(FnSlopeSoilLoss);
// The three piece functions read the segments' day soil loss directly, not the slope's result, so
// their place in this list sets no order of calculation.
ORVIX_REGISTER_FN(FnTopoPieceSoilLoss);
ORVIX_REGISTER_FN(FnSoilPieceSoilLoss);
ORVIX_REGISTER_FN(FnManPieceSoilLoss);
ORVIX_REGISTER_FN(FnSlopeGraphic);
ORVIX_REGISTER_KEEPING_FN(FnFlowPathRouting);
ORVIX_REGISTER_FN(FnSegSedDelivery);
ORVIX_REGISTER_FN(FnTopoPieceSedDelivery);
ORVIX_REGISTER_FN(FnSoilPieceSedDelivery);
ORVIX_REGISTER_FN(FnManPieceSedDelivery);
ORVIX_REGISTER_KEEPING_FN(FnSlopeDelivery);

namespace {
/// A stale yield-input entry list is rebuilt from its owner's managements, and a merge fills
/// the rebuilt table.
struct YieldInputsRebuildInstall {
    // A user-provided constructor is also what lets the const object below be defined without an
    // initialiser.
    YieldInputsRebuildInstall() {
        YieldInputsSetRebuild(ManSetYieldInputs);
        YieldInputsSetTableCalls({YieldInputsResetChangedVeg, YieldInputsFillTable});
    }
};
// The object holds no data; its constructor runs during static initialisation and does the
// installing. C++ fixes no order between source files at that stage, so the two setters must not
// count on another file's dynamic initialisation.
const YieldInputsRebuildInstall s_yieldInputsRebuild;
}  // namespace
