// The loader of an element's working record: the element's settings, its area's values in the
// design, its practice, practice inputs, layers and soil, read through the recording look-up,
// and the layer column built from them. An area value that holds the no value counts as
// missing, so no no value reaches the storm partition.
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/file_obj.h"
#include "framework/core/file_sys.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/outputs.h"
#include "science/common/values.h"
#include "science/stormwater/zt_element_network.h"
#include "science/stormwater/zt_layer_driver.h"
#include "science/stormwater/zt_objects.h"
#include "science/stormwater/zt_pract_inputs.h"
#include "science/stormwater/zt_routing_records.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

constexpr const char* kMaterialType = "ZT_INFIL_MATL_OBJ";
constexpr const char* kSoilPtr = "ZT_INFIL_AREA_SOIL_PTR";

// These unit types take no vegetation, interception or restrictive layer in LoadElement and work
// on a fixed area of 100. The included design is among them, although it still reads a soil there.
bool IsVolumeUnit(const std::string& unit) {
    return unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT" ||
           unit == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
}

// A null object gives the missing value without a look-up, so callers can pass a practice, its
// inputs or a design that may be absent.
double Number(const char* name, CSubObj* object, int index, const char* unit, double missing) {
    return object ? ValueOr(GetParam(name, object), index, unit, missing) : missing;
}

// A null object gives an empty text, which matches none of the type names compared later.
std::string Text(const char* name, CSubObj* object, int index = 0) {
    return object ? TextAt(GetParam(name, object), index) : std::string();
}

CSubObj* Pointer(const char* name, CSubObj* object, int index = 0) {
    return object ? ObjectAt(GetParam(name, object), index) : nullptr;
}

/// The control object of the main design.
CSubObj* Controls(CSubObj* design) {
    // An object of another type in the pointer counts as no control, so callers test for null
    // only.
    CSubObj* control = Pointer("ZT_INFIL_CNTRL_OBJ_PTR", design);
    return CSubObj::IsType(control, kZtControlType) ? control : nullptr;
}

/// The area's soil; a missing one becomes the default soil file, written into the area.
CSubObj* AreaSoil(CSubObj* design, int index) {
    CAttr* pointer = design ? GetParam(kSoilPtr, design) : nullptr;
    CSubObj* soil = ObjectAt(pointer, index);
    // A linked object that is not a soil is treated like a missing one and falls through to the
    // default.
    if (CSubObj::IsType(soil, "SOIL")) return soil;
    CFileSys* files = design ? design->CoreFiles() : nullptr;
    CSubObj* fallback = files ? files->OpenDefaultFile("SOIL") : nullptr;
    // The write needs an entry at the index that does not hold the default yet. Loading the
    // element again therefore neither sets the entry nor announces a change a second time.
    if (fallback && pointer && index >= 0 && index < pointer->GetCount() && pointer->GetLoadedObj(index) != fallback) {
        pointer->SetEntryObj(index, fallback);
        AnnounceChange(pointer);
    }
    // The default soil is returned even where it could not be written into the area, and null is
    // returned if no default opens.
    return fallback;
}

}  // namespace

// Fills the record in dependent steps: the designs first, then the practice and its inputs, then
// the area values found by index, and last the layers, which BuildLayers derives from the fields
// set here. An element that is not normal stops after its type is read, with the later fields
// untouched.
void CElementValsObj::LoadElement(CSubObj* element) {
    design = ZtFindSiteDesign(element);
    elemDesign = ZtFindInfilObj(element);
    storm = ZtGetControlStormObj(elemDesign);
    initType = ZtChoiceAt("ZT_DESIGN_INIT_TYPE", elemDesign, 0);

    practice = Pointer("ZT_RRAT_ELEM_SCM_OBJ_PTR", element);
    practInputs = ZtRratElemInputs(element);
    treatFracSurf = Number("ZT_INFIL_PRACT_INPUTS_TSS_REMOVAL_PORTION", practInputs, 0, "U_FRACTION", 0);
    treatFracSub = Number("ZT_INFIL_PRACT_INPUTS_DISCHARGE_TSS_REMOVAL_PORTION", practInputs, 0, "U_FRACTION", 0);
    withdrawalRate = Number("ZT_INFIL_PRACT_INPUTS_WITHDRAWAL_RATE", practInputs, 0, "U_FT3_P_HR", 0);
    CSubObj* control = Controls(design);
    // The value -1 marks a design without a control, apart from the control's own flag.
    treatMethod = control ? GetParamBool("ZT_INFIL_CNTRL_ADJUST_TREATMENT", control, 0) : -1;

    elemType = Text("ZT_RRAT_ELEMENT_TYPE", element);
    if (elemType != "ZT_RRAT_ELEMENT_TYPE_NORMAL") return;

    unitType = ZtChoiceAt("ZT_RRAT_ELEM_UNIT_TYPE", element, 0);
    if (unitType.empty()) unitType = "ZT_INFIL_PRACT_UNIT_TYPE_SURF_AND_SUB";
    // The invert depth and the layer positions are reset before the column is built, so nothing
    // from an earlier load remains; -1 stands for no such layer.
    invertDepth = kNoValueFloat;
    firstSoilLayer = lastSurfStoreLayer = restrictLayer = -1;
    // The index of the practice inputs selects the area entry, and the element's place in its
    // owner serves only where the inputs give none.
    int index = ZtPractInputsIndex(practInputs);
    if (index < 0) index = CSubObj::IndexInOwner(element);

    const bool volumeUnit = IsVolumeUnit(unitType);
    // This test is narrower than volumeUnit: an included design passes it and gets a soil.
    if (unitType != "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" && unitType != "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT") {
        areaObj = AreaSoil(elemDesign, index);
        soilIntakeFamily = Text("SOIL_INTAKE_FAMILY_GROUP", areaObj);
    }

    const double areaRead = Number("ZT_INFIL_AREA_AREA", elemDesign, index, "U_FT2", 0);
    area = areaRead;
    // The surface is recognised by the text SURF in the unit type, so JUST_SURF and
    // SURF_AND_SUB_W_SPREAD match, while JUST_SUB and VOL_USE do not and get a surface area of 0.
    hasSurfUnit = unitType.find("SURF") != std::string::npos ? 1 : 0;
    surfArea = hasSurfUnit ? area : 0;
    contFrac = Number("ZT_RRAT_ELEM_CONT_FRAC", element, 0, "U_FRACTION", 0);
    contTiming = Number("ZT_RRAT_ELEM_CONT_TIMING", element, 0, "U_NONE", 0);
    bypassWhenFull = elemDesign ? GetParamBool("ZT_INFIL_AREA_BYPASS_WHEN_FULL", elemDesign, index) : 0;
    // A negative flag becomes 0, so later code sees no third state.
    if (bypassWhenFull < 0) bypassWhenFull = 0;
    tssRemovalType = Text("ZT_INFIL_PRACT_UNIT_TSS_REMOVAL_TYPE", practice);

    if (volumeUnit) {
        vegType = unitSpecial = restrictType = std::string();
        vegExtractDepth = vegExtractStrength = deprStorage = interceptDepth = soilToImpervious = kNoValueFloat;
        // Replaces the area read above; surfArea was set before this and stays 0, as no volume
        // unit type contains SURF.
        area = 100;
    } else {
        vegType = Text("ZT_INFIL_PRACT_VEG_TYPE", practice);
        vegExtractDepth = Number("ZT_INFIL_PRACT_VEG_EXTRACT_DEPTH", practice, 0, "U_INCH", 0);
        vegExtractStrength = Number("ZT_INFIL_PRACT_VEG_EXTRACT_STRENGTH", practice, 0, "U_FRACTION", 0);
        // Tiny and negative areas become exactly 0 here, while surfArea keeps the value as read.
        area = areaRead > kZtTiny ? areaRead : 0;
        interceptDepth = Number("ZT_INFIL_AREA_INTERCEPTION", elemDesign, index, "U_INCH", 0);
        deprStorage = Number("ZT_INFIL_AREA_DEPRESSION_STORAGE", elemDesign, index, "U_INCH", 0);
        unitSpecial = Text("ZT_RRAT_ELEM_UNIT_SPECIAL", element);
        // Unlike its neighbours, a missing depth takes the catalog default, since 0 would put the
        // impervious layer at the surface.
        soilToImpervious = Number("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", elemDesign, index, "U_INCH",
                                  CatalogDefaultOf("ZT_INFIL_AREA_DEPTH_SOIL_TO_IMPERVIOUS", "U_INCH"));
        // The karst permit overrides whatever restrictive layer the area has chosen.
        if (unitSpecial == "ZT_INFIL_AREA_PRACT_UNIT_SPECIAL_KARST_PERMIT") {
            restrictType = "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_KARST";
        } else {
            restrictType = ZtChoiceAt("ZT_INFIL_AREA_TYPE_RESTRICTIVE_LAYER", elemDesign, index);
            // The default choice is resolved through the main design's control, also for an
            // element of an embedded design. Without a control or a choice there, clay deeper than
            // 40 is used.
            if (restrictType == "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_DEFAULT") {
                restrictType = control ? ZtChoiceAt("ZT_INFIL_CNTRL_DEF_RESTRICTIVE_LAYER_TYPE", control, 0) : std::string();
                if (restrictType.empty()) restrictType = "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_CLAY_GT_40";
            }
        }
    }

    // The old columns must go and the layers must point at the record's own list before
    // BuildLayers fills them.
    ClearColumns(*this);
    layers = &ownLayers;
    BuildLayers();
}

// Gathers the practice layers, storage, rainfall, soil and curve numbers into one input record and
// hands it to ZtBuildColumn. It relies on unitType, practInputs, practice, areaObj and design as
// LoadElement left them.
void CElementValsObj::BuildLayers() {
    if (elemType != "ZT_RRAT_ELEMENT_TYPE_NORMAL") return;
    ZtColumnInputs in;
    CAttr* numbers = practInputs ? GetParam("ZT_INFIL_PRACT_LAYER_INPUTS_LAYER_NUM", practInputs) : nullptr;
    const int count = numbers ? numbers->GetCount() : 0;
    for (int i = 0; i < count; ++i) {
        ZtPracticeLayerInput layer;
        CSubObj* material = Pointer("ZT_INFIL_PRACT_LAYER_INPUTS_MATL_OBJ_PTR", practInputs, i);
        // A layer without a valid material is still added with its depth and flags, so the layers
        // keep the order and number of the inputs.
        layer.hasMaterial = CSubObj::IsType(material, kMaterialType);
        if (layer.hasMaterial) {
            layer.materialName = CSubObj::GetFilename(material);
            layer.growthMedium = GetParamBool("ZT_INFIL_MATL_IS_VEG_GROWTH_MEDIUM", material, 0) > 0;
            layer.sat = Number("ZT_INFIL_MATL_WATER_CONTENT_SAT", material, 0, "U_FRACTION", 0);
            layer.fc = Number("ZT_INFIL_MATL_WATER_CONTENT_FIELD_CAP", material, 0, "U_FRACTION", 0);
            layer.wp = Number("ZT_INFIL_MATL_WATER_CONTENT_WILT_PT", material, 0, "U_FRACTION", 0);
            layer.family = Text("ZT_INFIL_MATL_AREA_SOIL_TYPE", material);
        }
        layer.depth = Number("ZT_INFIL_PRACT_LAYER_INPUTS_DEPTH_DESIGN", practInputs, i, "U_INCH", 0);
        // Only a positive flag counts, so a negative reading means no drain; the same holds for
        // the bottom below.
        layer.hasDrain = GetParamBool("ZT_INFIL_PRACT_LAYER_INPUTS_HAS_DRAIN", practInputs, i) > 0;
        layer.impBottom = GetParamBool("ZT_INFIL_PRACT_LAYER_INPUTS_HAS_IMP_BOTTOM", practInputs, i) > 0;
        in.practiceLayers.push_back(layer);
    }
    in.storageVolume = Number("ZT_INFIL_PRACT_INPUTS_STORAGE_VOLUME", practInputs, 0, "U_FT3", 0);
    in.invertInput = Number("ZT_INFIL_PRACT_INPUTS_INVERT_DEPTH", practInputs, 0, "U_INCH", 0);
    if (unitType == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT" && design) {
        const int increments = GetParamInt("ZT_DESIGN_SINGLE_RUN_NUM_PPT_INC", design, 0, 0, kVariantInterval, "");
        CAttr* rain = GetParam("ZT_DESIGN_FULL_STORM_INC_PPT", design);
        // The cumulative rain is read at the last increment of the run: with 24 increments, entry
        // 23 is taken. A number outside the list leaves the rainfall at its initial value.
        if (rain && increments >= 1 && increments <= rain->GetCount())
            in.stormRainfall = rain->GetFloat(increments - 1, 0, kVariantCumulative, "U_INCH");
        // The no value must not pass on as a depth, so it becomes 0.
        if (in.stormRainfall == kNoValueFloat) in.stormRainfall = 0;
    }
    if (areaObj) {
        in.soilName = CSubObj::GetFilename(areaObj);
        in.hydrologicClass = Text("HYDROLOGIC_CLASS", areaObj);
        // The water content at a third bar serves as field capacity and the one at 15 bar as
        // wilting point.
        in.soilFc = Number("NASIS_WATER_CONTENT_THIRD_BAR", areaObj, 0, "U_FRACTION", 0);
        in.soilWp = Number("CALC_WATER_CONTENT_15_BAR", areaObj, 0, "U_FRACTION", 0);
    }
    for (const char* group : {"A", "B", "C", "D"}) {
        const std::string name = std::string("ZT_INFIL_PRACT_CURVE_NUMBER_") + group;
        // The full attribute name is the key, and a missing practice gives 0 for all four groups.
        in.curveNumbers[name] = Number(name.c_str(), practice, 0, "U_NONE", 0);
    }
    ZtBuildColumn(*this, in);
}
