// The topsoil values a soil derives from its survey data: the 15-bar water content and the
// unified soil class, with the check of a class text.
#include <cfloat>
#include "science/common/constants.h"
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/soil/soil.h"

namespace {

constexpr const char* kPercent = "U_PERCENT";

/// A survey value of the soil in percent (recorded), or the fallback when it has none.
double SurveyPercent(CSubObj* soil, const char* name, double fallback) {
    const double value = GetParamFloat(name, soil, 0, 0, kVariantInterval, kPercent);
    return SoilValueIsValid(value) ? value : fallback;
}

/// The class codes a soil may hold: the standard symbols, the peat symbol in both spellings,
/// and "OC", which stored soils carry.
constexpr const char* kUnifiedClasses[] = {"GW", "GP", "GC", "GM", "SW", "SP", "SC", "SM", "OC",
                                           "OH", "OL", "CL", "ML", "CH", "MH", "PT", "Pt"};

/// The output of the running function, else the soil's own parameter.
CAttr* SurveyOutput(CSubObj* soil, const char* name) {
    CAttr* output = GetOutputParam(name);
    return output ? output : SoilAttr(soil, name);
}

}  // namespace

bool SoilValueIsValid(double value) {
    return value >= -kZeroBelow;
}

int FnCalcWaterContent15Bar(CAttr*, CSubObj* soil) {
    const double clay = GetParamFloat("CLAY", soil, 0, 0, kVariantInterval, kPercent);
    const double organic = GetParamFloat("NASIS_OM_REP_HOR_1", soil, 0, 0, kVariantInterval, kPercent);
    double water;
    if (SoilValueIsValid(clay) && SoilValueIsValid(organic)) {
        water = (1 - organic / 100) * 0.4 * clay + organic;
    } else {
        const double survey =
            GetParamFloat("NASIS_WATER_CONTENT_15_BAR", soil, 0, 0, kVariantInterval, kPercent);
        water = survey > 0 ? survey : 0;
    }
    CAttr* output = SurveyOutput(soil, "CALC_WATER_CONTENT_15_BAR");
    return output ? output->SetFloat(water, 0, 0, kVariantInterval, kPercent) : -1;
}

// The standard classification on the shares passing the No. 4 and No. 200 sieves, as the
// survey delivers them. Without a grain-size curve a clean coarse soil is taken as well
// graded, and from 5 to 12 % fines the class is the first half of the dual symbol, as the
// survey import keeps it. A share without a value counts as all passing, so a soil without
// survey gradation stays fine-grained.
std::string UnifiedSoilClassFromNasis(CSubObj* soil) {
    const double liquidLimit = SurveyPercent(soil, "NASIS_LIQUID_LIMIT", 0);
    const double plasticity = SurveyPercent(soil, "NASIS_PLASTICITY_INDEX", 0);
    const double organic = SurveyPercent(soil, "NASIS_OM_REP_HOR_1", 0);
    const double passingNo4 = SurveyPercent(soil, "NASIS_SIEVE4_FROM_3_IN", 100);
    const double fines = SurveyPercent(soil, "NASIS_SIEVE200_FROM_3_IN", 100);
    const double aLine = 0.73 * (liquidLimit - 20);
    const bool clayey = plasticity > 7 && plasticity >= aLine;
    if (fines < 50) {
        const bool gravel = 100 - passingNo4 > (100 - fines) / 2;
        const char* grains = gravel ? "G" : "S";
        if (fines <= 12) return std::string(grains) + "W";
        return std::string(grains) + (clayey ? "C" : "M");
    }
    const bool high = liquidLimit >= 50;
    if (organic > 10) return high ? "OH" : "OL";
    if (clayey) return high ? "CH" : "CL";
    return high ? "MH" : "ML";
}

std::string SoilUnifiedClass(CSubObj* soil) {
    const std::string survey = GetParamStr("NASIS_UNIFIED_SOIL_CLASS", soil, 0);
    return survey.empty() ? UnifiedSoilClassFromNasis(soil) : survey;
}

int FnCalcUnifiedSoilClass(CAttr*, CSubObj* soil) {
    const std::string code = SoilUnifiedClass(soil);
    CAttr* output = SurveyOutput(soil, "CALC_UNIFIED_SOIL_CLASS");
    return output ? output->StoreStr(code.c_str(), 0) : -1;
}

int ValidateUnifiedSoilClass(CAttr*, const char* text, int, int) {
    const std::string code = text ? text : "";
    if (code.empty()) return 1;
    for (const char* accepted : kUnifiedClasses)
        if (code == accepted) return 1;
    AppMessageBox("MB_BAD_UCS_CODE", code.c_str(), "", 0, 0);
    return 0;
}
