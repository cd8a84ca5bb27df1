// The erosion functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/erosion/c_plus.h"
#include "science/erosion/critical_length.h"
#include "science/erosion/design_storm_detach.h"
#include "science/erosion/detach_results.h"
#include "science/erosion/enrichment.h"
#include "science/erosion/erosivity.h"
#include "science/erosion/ls_factor.h"
#include "science/erosion/native_classes.h"
#include "science/erosion/net_sed.h"
#include "science/erosion/net_vals.h"
#include "science/erosion/op_depth.h"
#include "science/erosion/positions.h"
#include "science/erosion/sed_classes.h"
#include "science/erosion/sed_fractions.h"
#include "science/erosion/sed_masses.h"
#include "science/erosion/seg_detach.h"
#include "science/erosion/soil_loss_summaries.h"
#include "science/erosion/soil_move.h"

// Binds the erosion functions to the catalog by name, one macro line each, with no logic of its
// own. Some functions go through the keeping form of the macro and the others through the plain
// form, so a new entry needs a choice between the two. Functions here feed each other through
// named outputs, as FnSegSimDayRillExp does for FnSegSimDaySlopeLengthExpon.
ORVIX_REGISTER_KEEPING_FN(FnSimDayErosivity);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayEI);
ORVIX_REGISTER_FN(FnSegLengthToBottom);
ORVIX_REGISTER_FN(FnSegVertDistCentroidToSectionBottom);
ORVIX_REGISTER_FN(FnSegBySimDay);
ORVIX_REGISTER_FN(FnSegSimDayOpDepth);
ORVIX_REGISTER_FN(FnSegTileDrainAdjustment);
ORVIX_REGISTER_FN(FnSlopeAdjNumParticleSizeClasses);
ORVIX_REGISTER_FN(FnSlopeSedimentApproach);
ORVIX_REGISTER_FN(FnSlopeNumSedClasses);
ORVIX_REGISTER_FN(FnSedAndPartClassNames);
ORVIX_REGISTER_FN(FnSlopeSizeClassNames);
ORVIX_REGISTER_FN(FnSetDetachSizeClassVars);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayDetachmentRateAvg);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayRillExp);
// This function writes only the columns of segments whose inputs moved, so the other columns must
// still hold the values of an earlier run. Its entry has to stay in a form that preserves them.
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaySlopeLengthExpon);
ORVIX_REGISTER_FN(FnSegAndSlopeSimDayLS);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayCPlus);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayPondingAdjustment);
ORVIX_REGISTER_FN(FnSegSimDayCriticalLength);
ORVIX_REGISTER_FN(FnSegSimDaySedStuff);
ORVIX_REGISTER_FN(FnSegByYearlyDates);
ORVIX_REGISTER_FN(FnSegSizeClassDetachResults);
ORVIX_REGISTER_FN(FnSegSimDaysSedClass);
ORVIX_REGISTER_FN(FnSegSimDaysSedType);
ORVIX_REGISTER_FN(FnFlowPathSimDaySedSizeFrac);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaySoilMoveParameters);
ORVIX_REGISTER_FN(FnErosionWork);
ORVIX_REGISTER_FN(FnSegTotalSoilLossPerArea);
ORVIX_REGISTER_FN(FnFlowPathNetSedStuff);
ORVIX_REGISTER_FN(FnSlopeNetSedStuff);
ORVIX_REGISTER_FN(FnSedNativeNetSedStuff);
// Reads SED_NATIVE_NET_PART_TYPE_FRAC, the output of FnSedNativeNetSedStuff above, so it needs
// that entry as well.
ORVIX_REGISTER_FN(FnSlopeEnrichment);
ORVIX_REGISTER_FN(FnSegNetVals);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayNetStuff);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayDetach);
