// The deep drainage of a slope's soil layers: the detachment effect of each layer from the
// drain system's well-drained area and the soil's tile adjustment, the layers' soil names
// beside it, and the slope's single value when there is one layer.
#include "framework/catalog/attr.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/soil/soil.h"

namespace {

constexpr const char* kFraction = "U_FRACTION";

/// The output of the running function, else the object's own attribute.
CAttr* Output(CSubObj* object, const char* name) {
    CAttr* output = GetOutputParam(name);
    return output ? output : SoilAttr(object, name);
}

bool HasNoDrainSystem(CSubObj* slope) {
    return StrEqualNoCase(GetParamStr("DRAIN_SYSTEM_PTR", slope, 0), "#ENTRY_NONE");
}

/// A recorded input at index 0 in U_FRACTION; 0 without the object or the value.
double FractionOrZero(const char* name, CSubObj* object) {
    if (!object) return 0;
    const double value = GetParamFloat(name, object, 0, 0, kVariantInterval, kFraction);
    return value == kNoValueFloat ? 0 : value;
}

CSubObj* OwningSlope(CSubObj* effect) {
    return effect ? dynamic_cast<CSubObj*>(effect->GetOwner()) : nullptr;
}

}  // namespace

int FnDrainSystemSingleValue(CAttr*, CSubObj* slope) {
    CAttr* output = Output(slope, "DRAIN_SYSTEM_SINGLE_VALUE");
    if (!output) return -1;
    double value = kNoValueFloat;
    if (!HasNoDrainSystem(slope)) {
        CSubObj* effect = GetParamPtr("DRAIN_SYSTEM_EFFECT_PTR", slope);
        if (effect && GetParamSize("DRAIN_DETACH_EFFECT", effect) <= 1)
            value = GetParamFloat("DRAIN_DETACH_EFFECT", effect, 0, 0, kVariantInterval, kFraction);
    }
    return output->SetFloat(value, 0, 0, kVariantInterval, kFraction);
}

int FnDrainDisplayParams(CAttr*, CSubObj* effect) {
    CSubObj* slope = OwningSlope(effect);
    CAttr* layers = Output(effect, "DRAIN_NUM_SOIL_LAYERS");
    CAttr* names = Output(effect, "DRAIN_SOIL_NAME");
    if (!slope || !layers || !names) return -1;
    const int count = GetParamSize("SOIL_PTR", slope);
    layers->SetDimSize(count);
    int result = 0;
    for (int i = 0; i < count && i < names->GetSize(); ++i)
        result |= names->SetStr(GetParamStr("SOIL_PTR", slope, i).c_str(), i, 0, kVariantInterval, nullptr);
    return result | FnIndexFromOne(layers, effect);
}

int FnDrainDetachEffect(CAttr*, CSubObj* effect) {
    CSubObj* slope = OwningSlope(effect);
    CAttr* output = Output(effect, "DRAIN_DETACH_EFFECT");
    if (!slope || !output) return -1;
    // The layers come from SOIL_PTR through DRAIN_NUM_SOIL_LAYERS, on which the output is
    // dimensioned: reading it runs this again after the layers are counted anew.
    GetParam("DRAIN_NUM_SOIL_LAYERS", effect);
    const bool noSystem = HasNoDrainSystem(slope);
    const double wellDrained =
        noSystem ? 0 : FractionOrZero("AREA_WELL_DRAINED", GetParamPtr("DRAIN_SYSTEM_PTR", slope));
    const int soils = GetParamSize("SOIL_PTR", slope);
    int result = 0;
    for (int i = 0, count = output->GetSize(); i < count; ++i) {
        double value = 1;
        if (!noSystem) {
            CSubObj* soil = i < soils ? GetParamPtrAt("SOIL_PTR", slope, i) : nullptr;
            value = 1 + wellDrained * (FractionOrZero("SOIL_TILE_ADJUST", soil) - 1);
        }
        result |= output->SetFloat(value, i, 0, kVariantInterval, kFraction);
    }
    return result;
}
