// The vegetation science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/vegetation/canopy_mass.h"
#include "science/vegetation/daily/seg_veg_params.h"
#include "science/vegetation/daily/yield_input_rows.h"
#include "science/vegetation/perennial.h"
#include "science/vegetation/perennial/modveg_calib.h"
#include "science/vegetation/perennial/modveg_run.h"
#include "science/vegetation/perennial/perenn_days.h"
#include "science/vegetation/perennial/perenn_object.h"
#include "science/vegetation/perennial/perenn_rootmass.h"
#include "science/vegetation/senescence.h"
#include "science/vegetation/veg_chart_apply.h"
#include "science/vegetation/veg_chart_series.h"
#include "science/vegetation/veg_codes.h"
#include "science/vegetation/veg_graphic.h"
#include "science/vegetation/veg_helpers.h"
#include "science/vegetation/veg_object.h"
#include "science/vegetation/veg_tools.h"
#include "science/vegetation/veg_yield.h"

ORVIX_REGISTER_FN(FnVegetationObj);
ORVIX_REGISTER_FN(InterlockVegType);
ORVIX_REGISTER_FN(VegetationCleanupFn);
ORVIX_REGISTER_FN(InterlockAltGrowthChartApply);
ORVIX_REGISTER_FN(InterlockAdjustFallHeightApply);
ORVIX_REGISTER_FN(InterlockPerennialApply);
ORVIX_REGISTER_FN(InterlockConsumptiveWaterUseApply);
ORVIX_REGISTER_FN(InterlockRangelandApply);
ORVIX_REGISTER_FN(InterlockVegBiomassYieldApply);

ORVIX_REGISTER_FN(FnVegPerennBirthDeath);
ORVIX_REGISTER_FN(FnVegPerennSums);
ORVIX_REGISTER_FN(FnVegPerennBirthDeathFromMonthlyForage);
ORVIX_REGISTER_FN(FnAdjustedFallHeight);
ORVIX_REGISTER_FN(FnVegAdjustRetardanceObj);
ORVIX_REGISTER_FN(FnVegRangeDateWithOp);
ORVIX_REGISTER_FN(FnVegGraphic);
ORVIX_REGISTER_FN(FnVegPUptakePerLBBiomassGrowth);
ORVIX_REGISTER_FN(FnManLayerManDayInSim);
ORVIX_REGISTER_FN(FnVegPerennInitialGrowthPortion);
ORVIX_REGISTER_FN(FnVegPerennTreatAsMature);
ORVIX_REGISTER_FN(FnVegPerennMinHtFullRemoval);
ORVIX_REGISTER_FN(FnModVegIdealCanopyVals);
ORVIX_REGISTER_FN(ValidateVegPerennForageAffected);
ORVIX_REGISTER_FN(ValidateVegPerennForageSeason);
ORVIX_REGISTER_FN(ValidateVegPerennForageEndHeight);
ORVIX_REGISTER_FN(FnVegPerennDates);
ORVIX_REGISTER_FN(FnVegPerennNetProdPot);
ORVIX_REGISTER_FN(FnVegPerennBirthProdFromMonthlyForage);
ORVIX_REGISTER_FN(FnVegPerennMonthlyCalcPotForageProdPortion);
ORVIX_REGISTER_FN(FnVegPerennRootmass);
ORVIX_REGISTER_FN(FnVegPerennTotalStandingBiomass);
ORVIX_REGISTER_FN(FnModVegNetProdPot);
ORVIX_REGISTER_FN(FnModVegIdealRun);
ORVIX_REGISTER_FN(FnModVegPotentialRun);
ORVIX_REGISTER_KEEPING_FN(FnModVegActualRun);
ORVIX_REGISTER_FN(FnSegSimDaysVegParams);
ORVIX_REGISTER_FN(FnErvCoeffVegCode);
ORVIX_REGISTER_FN(FnVegICCCodeGroup);
ORVIX_REGISTER_FN(FnVegICCCodeClass);
ORVIX_REGISTER_FN(FnVegICCCodeSubclass);
ORVIX_REGISTER_FN(FnVegICCCodeOrder);
ORVIX_REGISTER_FN(FnVegICCCode);
ORVIX_REGISTER_FN(FnVegBiomassCanopyValues);
ORVIX_REGISTER_FN(FnVegCanopyCover);
ORVIX_REGISTER_FN(FnVegPerennCanopyCover);
ORVIX_REGISTER_FN(VegCanopyMassValuesCleanupFn);
ORVIX_REGISTER_FN(FnVegSenesceObj);
ORVIX_REGISTER_FN(FnVegSenesMaxVals);
ORVIX_REGISTER_FN(FnVegSenesceIdealTotalStandingMass);
ORVIX_REGISTER_FN(ValidateVegSenesStemRegrowthBiomass);
ORVIX_REGISTER_FN(ValidateVegOverallMaxBiomass);
ORVIX_REGISTER_FN(ValidateVegOverallMaxCanopy);
ORVIX_REGISTER_FN(ValidateVegSenesStemRegrowthCanopy);
ORVIX_REGISTER_FN(FnVegMaxBiomassCoeff);
ORVIX_REGISTER_FN(FnVegValues);
ORVIX_REGISTER_FN(FnAltVegDateValues);
ORVIX_REGISTER_FN(FnAltVegValues);
ORVIX_REGISTER_FN(FnVegBiomassYieldObj);
ORVIX_REGISTER_FN(InterlockBiomassYield);
ORVIX_REGISTER_FN(InterlockSumTo100Percent);
ORVIX_REGISTER_FN(FnVegPerennGrowthObj);
ORVIX_REGISTER_FN(VegPerennCleanupFn);
ORVIX_REGISTER_FN(FnVegPerennHashStr);
ORVIX_REGISTER_FN(InterlockVegPerennProdValue);
ORVIX_REGISTER_FN(ValidateModVegType);
ORVIX_REGISTER_FN(FnVegBiomass);
ORVIX_REGISTER_FN(FnVegStandingRes);
ORVIX_REGISTER_FN(FnVegFlatRes);
ORVIX_REGISTER_FN(FnVegRootmass);

// Consumptive water use, biomass removal and standing mass sums, harvest periods.
#include "science/vegetation/daily/biomass_sums.h"
#include "science/vegetation/daily/cons_water_use.h"
#include "science/vegetation/perennial/harv_periods.h"
ORVIX_REGISTER_FN(FnVegConsumptiveUseSetUp);
ORVIX_REGISTER_FN(FnSegSimDaysVegConsWaterUse);
ORVIX_REGISTER_FN(FnManDayVegConsWaterUse);
ORVIX_REGISTER_FN(FnSegSimDayTotalStandMassSum);
ORVIX_REGISTER_FN(FnManDayTotalStandMassSum);
ORVIX_REGISTER_FN(FnSegSimDaysTotalBiomassRemovalRate);
ORVIX_REGISTER_FN(FnManDayTotalBiomassRemovalRate);
ORVIX_REGISTER_FN(FnAvgTotalForageRemovalShortfall);
ORVIX_REGISTER_FN(FnAvgTotalForageRemovalAge);
ORVIX_REGISTER_FN(FnModVegHarvPeriods);

namespace {
/// The yield inputs find and rebuild their rows through the vegetation's row functions.
struct YieldInputRowsInstaller {
    YieldInputRowsInstaller() { YieldInputRowsInstall(); }
};
const YieldInputRowsInstaller s_yieldInputRows;
}  // namespace
