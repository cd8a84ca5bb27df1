// The indices' functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/indices/acceptability.h"
#include "science/indices/acct_periods.h"
#include "science/indices/combo_sci.h"
#include "science/indices/crop_years.h"
#include "science/indices/n_leaching.h"
#include "science/indices/phos_carib_zt_ky.h"
#include "science/indices/phos_mn_pa.h"
#include "science/indices/soil_cond_index.h"
#include "science/indices/stir.h"
#include "science/indices/stir_tables.h"
#include "science/indices/wi_tools.h"
#include "science/simulation/sim_duration.h"
#include "science/slope/segments.h"

// Ties the index functions to the names the catalog knows them by and, while the program starts,
// hands two callbacks to the simulation length and segment code. The functions are declared in the
// included headers, so a new one needs its declaration there as well as an entry in this list. The
// two constants at the end exist for the call inside their initializer: the comma expression drops
// the call's result and leaves true, so each callback is installed once during static
// initialization.
ORVIX_REGISTER_FN(FnOpSTIR);
ORVIX_REGISTER_FN(FnManSTIR);
ORVIX_REGISTER_FN(FnManOpVegCropYearStartEnd);
// An interlock returns nothing, while the Fn functions of the crop years return an int; both kinds
// go through the same macro.
ORVIX_REGISTER_FN(InterlockManOpVegCropYearEndStart);
ORVIX_REGISTER_FN(FnManCropYearNumYears);
ORVIX_REGISTER_FN(FnManCropYearOutputs);
ORVIX_REGISTER_FN(FnManTimelineDate);
ORVIX_REGISTER_FN(FnManTimelineVals);
// These take the crop year object of a slope, the FnMan functions above a management. Both arrive
// as a CSubObj pointer, so the compiler cannot catch a function used for the wrong kind of object.
ORVIX_REGISTER_FN(FnCropYearMan);
ORVIX_REGISTER_FN(FnCropYearInputs);
ORVIX_REGISTER_FN(FnCropYearStartEnd);
ORVIX_REGISTER_FN(InterlockCropYearEndStart);
ORVIX_REGISTER_FN(FnCropYearNumYears);
ORVIX_REGISTER_FN(FnCropYearOutputs);
ORVIX_REGISTER_FN(FnSoilCondIndexNumSegs);
ORVIX_REGISTER_FN(FnSTIRMan);
ORVIX_REGISTER_FN(FnSTIRByMan);
ORVIX_REGISTER_FN(FnSTIRByCrop);
ORVIX_REGISTER_FN(FnSoilCondIndexFOSubfactor);
ORVIX_REGISTER_FN(FnSoilCondIndexERSubfactor);
ORVIX_REGISTER_FN(FnSoilCondIndexOMSubfactor);
ORVIX_REGISTER_FN(FnSoilCondIndexResult);
ORVIX_REGISTER_FN(FnSegSCI);
ORVIX_REGISTER_FN(FnComboSCIFOSubfactor);
ORVIX_REGISTER_FN(FnComboSCIERSubfactor);
ORVIX_REGISTER_FN(FnComboSCIOMSubfactor);
ORVIX_REGISTER_FN(FnComboSCIResult);
ORVIX_REGISTER_FN(FnComboDetach);
ORVIX_REGISTER_FN(FnSlopeTValue);
ORVIX_REGISTER_FN(FnSlopeAcceptableTValueGraphic);
ORVIX_REGISTER_FN(FnSlopeAcceptableSCIGraphic);
ORVIX_REGISTER_FN(FnDALMOAcceptableSedDelGraphic);
ORVIX_REGISTER_FN(FnSlopeWIDNRAcceptableSedDelGraphic);
ORVIX_REGISTER_FN(FnSlopeAcctPeriodSubObj);
ORVIX_REGISTER_FN(FnManAcctPeriodDates);
ORVIX_REGISTER_FN(FnSlopeAcctPeriodDates);
ORVIX_REGISTER_FN(FnSlopeAcctPeriodErosion);
ORVIX_REGISTER_FN(FnNLeachIndexPercolationIndex);
ORVIX_REGISTER_FN(FnNLeachIndexSeasonalIndex);
// This one does not call the two above it: it reads their stored outputs by parameter name from
// the same sub-object and multiplies them.
ORVIX_REGISTER_FN(FnNLeachIndexResult);
ORVIX_REGISTER_FN(FnMNPhosIndexPath1);
ORVIX_REGISTER_FN(FnMNPhosIndexPath2);
ORVIX_REGISTER_FN(FnMNPhosIndexPath3);
ORVIX_REGISTER_FN(FnMNPhosIndexResult);
ORVIX_REGISTER_FN(FnPAPhosIndexSoilTestRating);
ORVIX_REGISTER_FN(FnPAPhosIndexFertilizerRating);
ORVIX_REGISTER_FN(FnPAPhosIndexManureRating);
ORVIX_REGISTER_FN(FnPAPhosSourceFactor);
ORVIX_REGISTER_FN(FnPAPhosIndexTransportFactor);
ORVIX_REGISTER_FN(FnPAPhosIndexValue);
ORVIX_REGISTER_FN(FnCaribPUptakeRate);
ORVIX_REGISTER_FN(FnCaribPhosIndexErosionRate);
ORVIX_REGISTER_FN(FnCaribPhosIndexValue);
ORVIX_REGISTER_FN(FnZTPhosIndex);
ORVIX_REGISTER_FN(FnKyPhosIndex);
ORVIX_REGISTER_FN(InterlockCaribPIndexAppl);
ORVIX_REGISTER_FN(FnWISnapYearlyDates);
ORVIX_REGISTER_FN(FnWISnapFrostFreeCN);
ORVIX_REGISTER_FN(FnWIChannelSetDimensions);
ORVIX_REGISTER_FN(FnWIChannelDelSedStuff);

namespace {
// The simulation's length takes the years the warm-day accounting periods require.
const bool s_acctPeriodYears = (SimDurationSetAcctPeriodYears(WiAcctPeriodSimYears), true);
// Each segment build checks the roll materials of the segments' managements.
const bool s_rollMaterialCheck = (SegmentsSetRollMaterialCheck(RollMaterialClassCheck), true);
}  // namespace
