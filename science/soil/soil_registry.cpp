// The soil science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/soil/bulk_density.h"
#include "science/soil/channel_erod.h"
#include "science/soil/cqestr.h"
#include "science/soil/layer_controls.h"
#include "science/soil/masc_results.h"
#include "science/slope/slope_cells.h"
#include "science/soil/seg_res_layers.h"
#include "science/soil/soil.h"
#include "science/soil/soil_particles.h"

// The name given here is the one by which the catalog finds the function, so renaming a function
// means changing the catalog's Code entry as well.
ORVIX_REGISTER_FN(FnErodibility);
ORVIX_REGISTER_FN(FnErodibility2);
ORVIX_REGISTER_FN(FnSoilKNomograph);
ORVIX_REGISTER_FN(FnSoilKVolcanic);
ORVIX_REGISTER_FN(FnErodOptionStdNomoObj);
ORVIX_REGISTER_FN(FnErodOptionModNomoObj);
ORVIX_REGISTER_FN(FnVeryFineSand);
ORVIX_REGISTER_FN(InterlockSoilFractions);
ORVIX_REGISTER_FN(InterlockVeryFineSandMethod);
ORVIX_REGISTER_FN(ValidateBaseSoilTexture);
ORVIX_REGISTER_FN(ValidateCoarseSand);
ORVIX_REGISTER_FN(ValidateVeryFineSand);
ORVIX_REGISTER_FN(FnSoilObj);
ORVIX_REGISTER_FN(FnSoilClay);
ORVIX_REGISTER_FN(InterlockErodibility);
// Signatures differ by kind: this one takes only the object and returns nothing, an Fn function
// takes the trigger and the object, and ValidateSoilPtr takes the attribute, the text and two
// integers. Changing one must suit the way its kind is called.
ORVIX_REGISTER_FN(SoilCleanupFn);
ORVIX_REGISTER_FN(ValidateSoilPtr);
ORVIX_REGISTER_FN(FnSoilTileAdjust);
ORVIX_REGISTER_FN(FnCalcWaterContent15Bar);
ORVIX_REGISTER_FN(FnCalcUnifiedSoilClass);
ORVIX_REGISTER_FN(ValidateUnifiedSoilClass);
ORVIX_REGISTER_FN(FnChenLayerStuff);
ORVIX_REGISTER_FN(FnSoilLayerBaseCriticalShear);
ORVIX_REGISTER_FN(FnSoilGraphic);
// The three drainage functions are linked through attributes: FnDrainDisplayParams sizes the
// layers, FnDrainDetachEffect reads that count and fills DRAIN_DETACH_EFFECT, and this one reads
// the effect back when it has at most one value.
ORVIX_REGISTER_FN(FnDrainSystemSingleValue);
ORVIX_REGISTER_FN(FnDrainDisplayParams);
ORVIX_REGISTER_FN(FnDrainDetachEffect);

ORVIX_REGISTER_FN(FnParticleFractions);
ORVIX_REGISTER_FN(FnSetSoilSedimentVars);
ORVIX_REGISTER_FN(FnSoilRillRatio);
ORVIX_REGISTER_FN(FnSoilIntakeFamilyGroup);
ORVIX_REGISTER_FN(FnSoilFuelUseRatio);
ORVIX_REGISTER_FN(FnMASCObj);
ORVIX_REGISTER_FN(FnWaterBalanceObj);
ORVIX_REGISTER_FN(FnBulkDensityObj);
ORVIX_REGISTER_FN(FnIndexSegResLayer);
ORVIX_REGISTER_FN(FnSegMaxManDepth);
ORVIX_REGISTER_FN(FnSegSimDayPLU_MASC_Adj);
ORVIX_REGISTER_FN(InterlockMASCAcctLayers);
ORVIX_REGISTER_FN(FnSegSimDayNetMASCResults);
ORVIX_REGISTER_FN(FnLayerSimDayAggFit);
ORVIX_REGISTER_FN(FnLayerSimDayResTypeCalc);
ORVIX_REGISTER_FN(ValidateRothCVals);
ORVIX_REGISTER_FN(FnSlopeCQESTRCalc);

ORVIX_REGISTER_FN(FnSegSimDaysBulkDensityAdj);
ORVIX_REGISTER_FN(FnSimDaySoilLayerChenBulkDensity);
ORVIX_REGISTER_FN(FnSegSimDaySoilLayerVOSKBulkDensity);
ORVIX_REGISTER_FN(FnSimDaySoilLayerChannelErodibility);
ORVIX_REGISTER_FN(FnSegSimDaySoilLayerEphgeeErodibility);
ORVIX_REGISTER_FN(FnSlopeRunoffEventSoilLayerChannelErodibility);

namespace {
/// A cell copy whose residue layer count is out of step rebuilds the slope's layer depths.
struct ResLayersRebuildInstall {
    // Hands the slope cells a function to call, so the rebuild is reached through this hook.
    ResLayersRebuildInstall() { SlopeCellsSetResLayersRebuild(SegResLayerDepths); }
};
// Exists only for its constructor, which runs during static initialization; without this object
// the rebuild is never installed from here. The order of such initializers across source files is
// not fixed, so the setter must not rely on another file's having run.
const ResLayersRebuildInstall s_resLayersRebuild;
}  // namespace
