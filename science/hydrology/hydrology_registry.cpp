// The hydrology functions that the catalog binds, each registered under its Code name.
#include "framework/catalog/fn_registry.h"
#include "science/hydrology/climate_fns.h"
#include "science/hydrology/curve_number.h"
#include "science/hydrology/runoff_values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/snow.h"
#include "science/hydrology/storm_day.h"
#include "science/hydrology/storm_monthly.h"
#include "science/hydrology/storm_sources.h"
#include "science/hydrology/storm_yearly.h"
#include "science/hydrology/water_depth.h"

// Hands the hydrology functions to the function registry, one macro line for each, and calculates
// nothing itself. The headers above declare the functions, so a new line also needs the header of
// its function. The macros receive the bare function name, so renaming a function means changing
// its line here too. Functions registered in their own source file, such as the event runoff
// totals, don't belong in this list as well.
ORVIX_REGISTER_FN(FnDailyPrecip);
ORVIX_REGISTER_FN(FnDailyTemp);
ORVIX_REGISTER_FN(FnAnnualPpt);
ORVIX_REGISTER_FN(FnMonths);
ORVIX_REGISTER_FN(FnHalfMonth);
ORVIX_REGISTER_FN(FnBlaneyCriddle);
ORVIX_REGISTER_FN(FnDailyPanEvap);
ORVIX_REGISTER_FN(FnDailyClimateInsolationPortion);
ORVIX_REGISTER_FN(FnCQESTRDegreeDays);
ORVIX_REGISTER_FN(FnMonthlyClimateRunoffAdjust);
ORVIX_REGISTER_FN(FnDailyClimateRunoffAdjust);
ORVIX_REGISTER_FN(FnDailySnowAdjustedPrecip);
ORVIX_REGISTER_FN(FnEIMonthly);
ORVIX_REGISTER_FN(FnEIDaily);
ORVIX_REGISTER_FN(FnEIDailyInUse);
ORVIX_REGISTER_FN(FnChooseFrozenEI);
ORVIX_REGISTER_FN(FnREquiv);
ORVIX_REGISTER_FN(FnEI10Yr);
ORVIX_REGISTER_FN(FnDailyErosivityDensity);
ORVIX_REGISTER_FN(FnDistCumEI);
ORVIX_REGISTER_FN(FnSingleStormObj);
ORVIX_REGISTER_FN(FnSingleStormModelChoice);
ORVIX_REGISTER_FN(FnSingleStormSourceCheck);
ORVIX_REGISTER_FN(FnSingleStormSourceSoilPtr);
ORVIX_REGISTER_FN(FnSingleStormSourceManPtr);
// Validators, interlocks and cleanup functions go through the same macro as the calculations;
// nothing on the line tells the registry which kind it gets.
ORVIX_REGISTER_FN(ValidateSSSourceSoilPtr);
ORVIX_REGISTER_FN(ValidateSSSourceManPtr);
ORVIX_REGISTER_FN(InterlockSingleStormModelChoice);
ORVIX_REGISTER_FN(FnStormSeqSimDayObj);
ORVIX_REGISTER_FN(FnStormSeqSimDayModelChoice);
ORVIX_REGISTER_FN(FnStormSeqErosivitySetDimension);
ORVIX_REGISTER_FN(FnStormSeqNormals);
ORVIX_REGISTER_FN(StormSeqSimDayCleanupFn);
ORVIX_REGISTER_FN(FnSSYearlyNumEvents);
ORVIX_REGISTER_FN(FnSSYearlySigmaVals);
ORVIX_REGISTER_FN(FnSSYearlyDesignStormDepth);
ORVIX_REGISTER_FN(FnSSYearlyStormValues);
ORVIX_REGISTER_FN(ValidateSingleStormYearlyReturnPeriod);
ORVIX_REGISTER_FN(FnSSMonthlyRunoffValues);
ORVIX_REGISTER_FN(FnSSDailyRunoffDepth);
ORVIX_REGISTER_FN(FnSSDailyCNValues);
// This function and FnSegSimDayTotalWaterDepth use the keeping form of the macro, unlike the rest
// of the list. Keep that form when lines are moved or copied.
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayCN);
ORVIX_REGISTER_FN(FnSegSimDayRunoffValues);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayTotalWaterDepth);
ORVIX_REGISTER_FN(FnOverallAvgCN);
ORVIX_REGISTER_FN(FnSimDayCN);
ORVIX_REGISTER_FN(FnManDayTotalWaterDepth);
ORVIX_REGISTER_FN(FnComboOverallAvgCN);
ORVIX_REGISTER_FN(FnSnowSegment);
ORVIX_REGISTER_FN(FnSnowDayInSim);
ORVIX_REGISTER_FN(FnSegSimDaySnowDepth);
ORVIX_REGISTER_FN(FnClimateObj);
ORVIX_REGISTER_FN(InterlockErosivity);
ORVIX_REGISTER_FN(InterlockRainfallRunoff);
ORVIX_REGISTER_FN(InterlockEI);
ORVIX_REGISTER_FN(ClimateCleanupFn);
ORVIX_REGISTER_FN(InterlockClimChangeApply);
ORVIX_REGISTER_FN(FnClimChangeGraphic);
