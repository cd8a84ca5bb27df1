// The native particle classes of a slope's segments, from the texture of each segment's soil.
#include "science/erosion/native_classes.h"

#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"

namespace {

/// A percentage of the soil at index 0; 0 when the soil, the parameter or its value is missing.
double Percent(CSubObj* soil, const char* name) {
    if (!soil) return 0;
    const double value = GetParamFloat(name, soil, 0, 0, kVariantInterval, "U_PERCENT");
    return value == kNoValueFloat ? 0 : value;
}

/// One output: its parameter and the unit its values are written in.
struct ClassOutput {
    const char* name;
    const char* unit;
};
// The order follows NativeClassesOf, whose array k is written to kOutputs[k]: 0 is the mass
// fraction, 1 the fall velocity, 2 the gravity, 3 the diameter and 4 to 7 the make-up. Moving a
// row here without moving its index there would put values under the wrong parameter.
constexpr ClassOutput kOutputs[] = {
    {"SED_NATIVE_MASS_FRAC", "U_FRACTION"},      {"SED_NATIVE_FALL_VEL", "U_FT_P_SEC"},
    {"SED_NATIVE_SPECIFIC_GRAV", nullptr},       {"SED_NATIVE_DIAMETER", "U_MM"},
    {"SED_NATIVE_PART_CLAY_FRAC", "U_FRACTION"}, {"SED_NATIVE_PART_SILT_FRAC", "U_FRACTION"},
    {"SED_NATIVE_PART_SAND_FRAC", "U_FRACTION"}, {"SED_NATIVE_PART_OM_FRAC", "U_FRACTION"},
};
// Taken from the header's constant and not from the table's length, so a new output needs both
// changed.
constexpr int kOutputCount = kNativeClassOutputs;

}  // namespace

std::vector<CFloatArray> NativeClassesOf(const SoilTexture& soil, int n) {
    std::vector<CFloatArray> a(kOutputCount, CFloatArray(n));
    SedClassDistribution(soil.sand, soil.silt, soil.clay, soil.organic, a[0], a[4], a[5], a[6], a[7]);
    // The defaults arrive as gravity, velocity, diameter, while the outputs keep velocity at 1 and
    // gravity at 2, so they pass through arrays of their own and are copied by index.
    CFloatArray gravity(kSedClassCount), velocity(kSedClassCount), diameter(kSedClassCount);
    SedClassDefaults(soil.clay, gravity, velocity, diameter);
    for (int i = 0; i < kSedClassCount; ++i) {
        a[2][i] = gravity[i];
        a[1][i] = velocity[i];
        a[3][i] = diameter[i];
    }
    return a;
}

SoilTexture SoilTextureOf(CSubObj* soil) {
    SoilTexture texture;
    texture.clay = Percent(soil, "CLAY");
    texture.silt = Percent(soil, "SILT");
    texture.organic = Percent(soil, "ORGANIC_MATTER");
    // Clay 20 and silt 30 leave 50, and a soil with neither value counts as all sand. Clay 60 and
    // silt 50 would leave -10: sand becomes 0 while clay and silt keep their values. Organic
    // matter stays outside this sum.
    texture.sand = 100 - texture.clay - texture.silt;
    if (texture.sand < 0) {
        texture.sand = 0;
        texture.tooMuch = true;
    }
    return texture;
}

int FnSetDetachSizeClassVars(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    CAttr* soils = GetParam("SEG_SOIL", slope);
    const int segments = soils ? soils->GetSize() : 0;
    const int n = GetParamSize("SED_NATIVE_PART_CLASS_NAMES", slope);
    // Until the class names are sized to the native classes there is nothing to write; their
    // resize runs the function again.
    if (segments <= 0 || n < kSedClassCount) return 0;
    // Each output is one flat array with the class running fastest, at s x n + i: with n = 5,
    // class 3 of segment 2 is entry 13.
    std::vector<std::vector<double>> values(kOutputCount, std::vector<double>(static_cast<size_t>(n) * segments));
    bool tooMuch = false, notFinite = false;
    for (int s = 0; s < segments; ++s) {
        const SoilTexture texture = SoilTextureOf(soils->GetObj(s));
        // The flags gather over the segments, so each message is raised after the loop, at most
        // once a run.
        tooMuch |= texture.tooMuch;
        const std::vector<CFloatArray> classes = NativeClassesOf(texture, n);
        for (int k = 0; k < kOutputCount; ++k)
            for (int i = 0; i < n; ++i) {
                double value = classes[k][i];
                if (!std::isfinite(value)) {
                    value = kNoValueFloat;
                    notFinite = true;
                }
                values[k][static_cast<size_t>(s) * n + i] = value;
            }
    }
    const std::string file = CSubObj::GetFilename(slope);
    if (tooMuch) AppMessageBox("MB_SED_CLASSES_CLAY_SILT_OVER_100", file.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    if (notFinite) AppMessageBox("MB_SED_CLASSES_NOT_FINITE", file.c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    int result = 0;
    // An output that is not there is skipped and the others are still written.
    for (int k = 0; k < kOutputCount; ++k)
        if (CAttr* output = SizedOutput(kOutputs[k].name)) result |= WriteValues(output, values[k], kOutputs[k].unit);
    return result;
}
