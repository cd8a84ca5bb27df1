// The signature texts of materials, soils, controls and practices.
#include "science/stormwater/zt_signatures.h"

#include <initializer_list>

#include "framework/core/obj_ops.h"
#include "framework/core/sub_obj.h"
#include "science/stormwater/zt_objects.h"

namespace {

// Each signature is a fixed list of parameter names handed to one helper, which passes them to the
// framework in the order given and returns its text. A missing object gives an empty text, so
// callers need no check of their own. Since the texts serve for comparison, adding, dropping or
// moving a name can make a new text differ from one built earlier, even for an unchanged object.
std::string LastValuesText(CSubObj* object, std::initializer_list<const char*> names) {
    if (!object) return "";
    CStringArray list;
    for (const char* name : names) list.Add(name);
    return ParamsLastValuesText(object, list);
}

}  // namespace

std::string ZtMatlSignatureText(CSubObj* material) {
    return LastValuesText(material, {"ZT_INFIL_MATL_WATER_CONTENT_SAT", "ZT_INFIL_MATL_WATER_CONTENT_FIELD_CAP",
                                     "ZT_INFIL_MATL_WATER_CONTENT_WILT_PT", "ZT_INFIL_MATL_AREA_SOIL_TYPE",
                                     "ZT_INFIL_MATL_IS_VEG_GROWTH_MEDIUM"});
}

std::string SoilSignatureText(CSubObj* soil) {
    return LastValuesText(soil, {"ERODIBILITY", "HYDROLOGIC_CLASS", "ROCK_COVER", "CLAY", "SAND", "SILT", "TEXTURE_NAME"});
}

std::string ZtCntrlSignatureText(CSubObj* controls) {
    // Built before the null check, which is harmless because the helper returns an empty text for
    // missing controls.
    std::string text = LastValuesText(
        controls,
        {"ZT_INFIL_CNTRL_FIRST_FLUSH_DEPTH", "ZT_INFIL_CNTRL_WQTV_DEFINITION", "ZT_INFIL_CNTRL_REQ_HISTORY", "ZT_REQ_LIST",
         "ZT_REQ_LIST_REMOVAL_PORTION", "ZT_REQ_LIST_ADJ_FOR_LIMIT", "ZT_INFIL_CNTRL_REQ_KARST_INFLOW_TREAT_FRAC",
         "ZT_INFIL_CNTRL_MAX_RETENTION_TIME", "ZT_INFIL_CNTRL_MAX_VEG_RETENTION_TIME", "ZT_INFIL_CNTRL_TIME_INC",
         "ZT_INFIL_CNTRL_BUFFER_REDUCTION", "ZT_INFIL_CNTRL_REDEVELOPMENT_REDUCTION",
         "ZT_INFIL_CNTRL_HIGH_DENSITY_REDUCTION", "ZT_INFIL_CNTRL_VERTICAL_DENSITY_REDUCTION",
         "ZT_INFIL_CNTRL_MIXED_TRANSIT_REDUCTION", "ZT_INFIL_CNTRL_MAX_REDUCTION", "ZT_INFIL_CNTRL_ADJUST_TREATMENT",
         "ZT_INFIL_CNTRL_MAX_RATIO_ADJUST_INFIL_FOR_PONDING", "ZT_INFIL_CNTRL_DEF_RESTRICTIVE_LAYER_TYPE",
         "ZT_INFIL_CNTRL_LIMITATIONS_EFFECT_MAX_RATIO", "ZT_INFIL_CNTRL_DESIGN_STORM_LAMBDA"});
    // Needed because the storm is fetched through the controls pointer on the next line.
    if (!controls) return text;
    // Only the first storm entry is used; when there is none, the helper adds nothing and the
    // controls' own text stands alone.
    CSubObj* storm = ZtFirstEntryObj(controls->GetAttr("ZT_RRAT_STORM_OBJ_PTR", 0));
    // The storm adds its type choice and nothing else, so a change to its other parameters leaves
    // this signature as it was.
    return text + LastValuesText(storm, {"ZT_RRAT_STORM_TYPE_CHOICE"});
}

// None of the option cost parameters used in scoring is listed, so a practice whose costs alone
// change keeps its signature.
std::string ZtPractSignatureText(CSubObj* practice) {
    return LastValuesText(
        practice,
        {"ZT_INFIL_PRACT_CURVE_NUMBER_A", "ZT_INFIL_PRACT_CURVE_NUMBER_B", "ZT_INFIL_PRACT_CURVE_NUMBER_C",
         "ZT_INFIL_PRACT_CURVE_NUMBER_D", "ZT_INFIL_PRACT_INTERCEPTION", "ZT_INFIL_PRACT_DEPRESSION_STORAGE",
         "ZT_INFIL_PRACT_VEG_TYPE", "ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", "ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH",
         "ZT_INFIL_PRACT_AFFECT_INFIL_DEPTH", "ZT_INFIL_PRACT_UNIT_TYPE", "ZT_INFIL_PRACT_UNIT_TSS_REMOVAL_TYPE",
         "ZT_INFIL_PRACT_SPEC_TSS_REMOVAL", "ZT_INFIL_PRACT_DISCHARGE_SPEC_TSS_REMOVAL", "ZT_INFIL_PRACT_STORAGE_VOLUME",
         "ZT_INFIL_PRACT_WITHDRAWAL_RATE", "ZT_INFIL_PRACT_ACCEPT_INFLOW", "ZT_INFIL_PRACT_BYPASS_WHEN_FULL",
         "ZT_INFIL_PRACT_POLLUTANT_FRAC", "ZT_INFIL_PRACT_POLLUTANT_TIMING", "ZT_INFIL_PRACT_MANNINGS_N",
         "ZT_INFIL_PRACT_LAYER_NUM", "ZT_INFIL_PRACT_LAYER_MATL_OBJ_PTR", "ZT_INFIL_PRACT_LAYER_DEPTH_DESIGN",
         "ZT_INFIL_PRACT_LAYER_DEPTH_MIN", "ZT_INFIL_PRACT_LAYER_DEPTH_MAX", "ZT_INFIL_PRACT_LAYER_HAS_DRAIN",
         "ZT_INFIL_PRACT_LAYER_HAS_IMP_BOTTOM", "ZT_INFIL_PRACT_LAYER_HAS_FIXED_MATL"});
}
