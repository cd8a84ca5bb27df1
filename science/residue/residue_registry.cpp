// The residue science's functions, registered under their catalog Code names.
#include "framework/catalog/fn_registry.h"
#include "science/indices/crop_years.h"
#include "science/residue/c_factor.h"
#include "science/residue/consolidation.h"
#include "science/residue/non_erod_cover.h"
#include "science/residue/res_seg_calc.h"
#include "science/residue/residue_inputs.h"
#include "science/residue/residue_object.h"
#include "science/residue/rock_cover.h"
#include "science/residue/roughness.h"
#include "science/residue/seg_canopy.h"
#include "science/residue/soil_moisture.h"
#include "science/residue/surf_cover.h"
#include "science/residue/yield_input_table.h"

ORVIX_REGISTER_FN(FnResidueObj);
ORVIX_REGISTER_FN(FnIndexNumResVal);
ORVIX_REGISTER_FN(ResidueCleanupFn);
ORVIX_REGISTER_FN(FnResCoverMass);
ORVIX_REGISTER_FN(FnResEffectCoeff);
ORVIX_REGISTER_FN(FnInterlockResDecompCoeff);
ORVIX_REGISTER_FN(FnSlopeResInputsNumOps);
ORVIX_REGISTER_FN(FnSlopeResInputs);
ORVIX_REGISTER_FN(FnSlopeResInputsResAmount);
ORVIX_REGISTER_FN(FnSlopeResInputsCover);
ORVIX_REGISTER_FN(FnSlopeYieldInputsNumOps);
ORVIX_REGISTER_FN(FnSlopeYieldInputs);
ORVIX_REGISTER_FN(FnYieldInputsYield);
ORVIX_REGISTER_FN(FnYieldInputsStoreYieldMass);
ORVIX_REGISTER_FN(FnYieldInputsMaxCanopy);
ORVIX_REGISTER_FN(InterlockSlopeYields);
ORVIX_REGISTER_FN(ValidateSlopeYieldLevel);
ORVIX_REGISTER_FN(ValidateSlopeYieldInputsYield);
ORVIX_REGISTER_FN(SlopeYieldInputsCleanupFn);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayNetCanopy);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayCCCalc);
ORVIX_REGISTER_FN(FnSimDayDateString);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayRoughCalc);
ORVIX_REGISTER_FN(FnSlopeSoilConsol);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaysDensity);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaySoilMoisture);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaySurfCovEff);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDaySCCalc);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayCFactorCalc);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayResCalc);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayRockCover);
ORVIX_REGISTER_KEEPING_FN(FnSegSimDayNonErodCover);

namespace {
/// The slope's yield filler finds rows by their texts and stores a copied row's yield as the
/// user's through the functions of the yield-input table.
struct YieldInputsResidueInstall {
    YieldInputsResidueInstall() { YieldInputsResidueCallsInstall(); }
};
const YieldInputsResidueInstall s_yieldInputsResidue;
/// The crop years of a slope take the residue added by an operation from the residue inputs.
struct CropYearResidueInstall {
    CropYearResidueInstall() {
        CropYearCallsGet().residueAmount =
            static_cast<double (*)(const std::string&, CSubObj*, const std::string&, int)>(&SlopeResInputsForOp);
    }
};
const CropYearResidueInstall s_cropYearResidue;
}  // namespace
