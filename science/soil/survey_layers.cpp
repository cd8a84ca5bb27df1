// The soil survey's horizons (NASIS_LAYER_OBJ) laid over one-inch soil layers, the Chen
// layers' texture, organic matter and bulk density made from them, and each horizon's D75
// and base critical shear.
#include <algorithm>
#include "science/common/constants.h"
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/fn_catalog.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/soil/soil.h"
#include "science/common/outputs.h"

namespace {

constexpr const char* kPercent = "U_PERCENT";
constexpr const char* kDensity = "U_G_P_CM3";
/// The last horizon reaches this far below its own top, in inches.
constexpr double kLastHorizonDepth = 36;
/// Layers 0 and 1 stand for the surface; layer i from 2 is the soil from i - 2 to i - 1 inches.
constexpr int kFirstSoilLayer = 2;

/// A horizon's top in inches and its value in the catalog unit.
struct Horizon {
    double top, value;
};

/// Two horizons' values mixed by the share of the first; a value that is missing never
/// enters: the other one is taken, the no value when both are missing.
double Mix(double first, double second, double share) {
    const bool hasFirst = SoilValueIsValid(first), hasSecond = SoilValueIsValid(second);
    if (hasFirst && hasSecond) return share * first + (1 - share) * second;
    if (hasFirst) return first;
    return hasSecond ? second : kNoValueFloat;
}

/// The horizons in ascending order of their tops (hand-edited objects may not be).
std::vector<Horizon> SortedHorizons(CAttr* depth, CAttr* value) {
    CFloatArray tops, values;
    if (depth) tops.ReadAttr(depth, "U_INCH");
    if (value) values.ReadAttr(value, "");
    std::vector<Horizon> horizons;
    for (int k = 0; k < tops.GetSize(); ++k)
        horizons.push_back({tops[k], k < values.GetSize() ? values[k] : kNoValueFloat});
    std::stable_sort(horizons.begin(), horizons.end(),
                     [](const Horizon& a, const Horizon& b) { return a.top < b.top; });
    return horizons;
}

/// The value of the one-inch layer from t to t + 1 inches; 0 when no horizon holds t.
double LayerValue(const std::vector<Horizon>& horizons, double t) {
    const int count = static_cast<int>(horizons.size());
    for (int j = 0; j < count; ++j) {
        const double top = j == 0 ? 0 : horizons[j].top;
        const double bottom = j + 1 < count ? horizons[j + 1].top : horizons[j].top + kLastHorizonDepth;
        if (t < top || t >= bottom) continue;
        if (bottom >= t + 1) return horizons[j].value;
        const double next = j + 1 < count ? horizons[j + 1].value : horizons[j].value;
        return Mix(horizons[j].value, next, bottom - t);
    }
    return 0;
}

/// A value of the soil (recorded) in the unit; the no value without a soil.
double SoilInput(CSubObj* soil, const char* name, const char* unit) {
    return soil ? GetParamFloat(name, soil, 0, 0, kVariantInterval, unit) : kNoValueFloat;
}

CSubObj* OwningSoil(CSubObj* horizons) {
    return horizons ? dynamic_cast<CSubObj*>(horizons->GetOwner()) : nullptr;
}

const char* const kLayerSands[kChenSandClasses] = {"NASIS_LAYER_VERY_FINE_SAND", "NASIS_LAYER_FINE_SAND",
                                                   "NASIS_LAYER_MEDIUM_SAND", "NASIS_LAYER_COARSE_SAND",
                                                   "NASIS_LAYER_VERY_COARSE_SAND"};
const char* const kSoilSands[kChenSandClasses] = {"NASIS_VERY_FINE_SAND", "NASIS_FINE_SAND", "NASIS_MEDIUM_SAND",
                                                  "NASIS_COARSE_SAND", "NASIS_VERY_COARSE_SAND"};

/// A percentage as a fraction; the no value stays.
double AsFraction(double percent) {
    return SoilValueIsValid(percent) ? percent / 100 : kNoValueFloat;
}

/// Writes the values into the output in the unit; the store's result, -1 without the output.
int WriteOutput(const CFloatArray& values, const char* name, const char* unit) {
    CAttr* output = SizedOutput(name);
    return output ? values.WriteAttr(values.GetSize(), output, 0, kVariantInterval, unit) : -1;
}

}  // namespace

double SoilSurveyOrOwn(CSubObj* soil, const char* survey, const char* own, double share) {
    const double value = SoilInput(soil, survey, kPercent);
    if (SoilValueIsValid(value)) return value;
    const double fallback = SoilInput(soil, own, kPercent);
    return SoilValueIsValid(fallback) ? fallback * share : kNoValueFloat;
}

bool MapChenInputs(CSubObj* horizons, CSubObj* soil, int n, ChenInputs& in, bool chenSurfaceFallback) {
    CAttr* depth = GetParam("NASIS_LAYER_DEPTH", horizons);
    bool found = true;
    auto map = [&](const char* name, double fallback, CFloatArray& layers) {
        layers.SetSize(n);
        FloatArrayFill(layers, 0);
        if (!MapNasisLayersToResLayers(depth, GetParam(name, horizons), fallback, layers)) found = false;
    };
    map("NASIS_LAYER_OM", SoilSurveyOrOwn(soil, "NASIS_OM_REP_HOR_1", "ORGANIC_MATTER"), in.organic);
    map("NASIS_LAYER_CLAY", SoilSurveyOrOwn(soil, "NASIS_CLAY", "CLAY"), in.clay);
    for (int k = 0; k < kChenSandClasses; ++k)
        map(kLayerSands[k], SoilSurveyOrOwn(soil, kSoilSands[k], "SAND", 1.0 / kChenSandClasses), in.sands[k]);
    double density = SoilInput(soil, "NASIS_BULK_DENSITY_THIRD_BAR", kDensity);
    if (chenSurfaceFallback && density < 0 && n > kFirstSoilLayer)
        density = ChenDensity(kFirstSoilLayer, AsFraction(in.clay[kFirstSoilLayer]),
                              AsFraction(ChenSandSum(in, kFirstSoilLayer)),
                              AsFraction(in.organic[kFirstSoilLayer]), kNoValueFloat);
    map("NASIS_LAYER_1_3_BAR_BULK_DENSITY", density, in.density);
    return found;
}

double ChenSandSum(const ChenInputs& in, int layer) {
    double sum = 0;
    for (const CFloatArray& sand : in.sands) {
        if (!SoilValueIsValid(sand[layer])) return kNoValueFloat;
        sum += sand[layer];
    }
    return sum;
}

double ChenDensity(int i, double c, double s, double o, double mapped) {
    if (i >= 14 && mapped >= 0) return mapped;
    if (!SoilValueIsValid(c)) return kNoValueFloat;
    if (i >= 10) return 1.682 - 0.732 * c;
    if (!SoilValueIsValid(o)) return kNoValueFloat;
    if (i >= 6) return 1.678 - 0.538 * c - 0.0376 * o;
    if (!SoilValueIsValid(s)) return kNoValueFloat;
    return 1.483 - 0.447 * c + 0.141 * s - 0.0397 * o;
}

int MapNasisLayersToResLayers(CAttr* depth, CAttr* value, double fallback, CFloatArray& layers) {
    const std::vector<Horizon> horizons = SortedHorizons(depth, value);
    const int n = layers.GetSize();
    if (horizons.empty() || (horizons.size() == 1 && !(horizons[0].top > kZeroBelow))) {
        const bool hasFallback = fallback > kZeroBelow;
        FloatArrayFill(layers, hasFallback ? fallback : kNoValueFloat);
        for (int i = 0; i < std::min(n, kFirstSoilLayer); ++i) layers[i] = kNoValueFloat;
        return hasFallback ? 1 : 0;
    }
    for (int i = kFirstSoilLayer; i < n; ++i) layers[i] = LayerValue(horizons, i - kFirstSoilLayer);
    return 1;
}

int FnChenLayerStuff(CAttr*, CSubObj* horizons) {
    CAttr* numbers = SizedOutput("CHEN_LAYER_NUM");
    if (!numbers) return -1;
    FnIndexFromOne(numbers);
    const int n = numbers->GetSize();
    CSubObj* soil = OwningSoil(horizons);
    ChenInputs in;
    const bool found = MapChenInputs(horizons, soil, n, in, false);
    CFloatArray clay(n), sand(n), organic(n), density(n), survey(n);
    for (CFloatArray* out : {&clay, &sand, &organic, &density, &survey}) FloatArrayFill(*out, kNoValueFloat);
    for (int i = kFirstSoilLayer; found && i < n; ++i) {
        clay[i] = AsFraction(in.clay[i]);
        sand[i] = AsFraction(ChenSandSum(in, i));
        organic[i] = AsFraction(in.organic[i]);
        density[i] = ChenDensity(i, clay[i], sand[i], organic[i], in.density[i]);
        survey[i] = in.density[i];
    }
    return WriteOutput(clay, "CHEN_LAYER_CLAY", "U_FRACTION") |
           WriteOutput(sand, "CHEN_LAYER_SAND", "U_FRACTION") |
           WriteOutput(organic, "CHEN_LAYER_OM", "U_FRACTION") |
           WriteOutput(density, "CHEN_LAYER_BULK_DENSITY", kDensity) |
           WriteOutput(survey, "NASIS_SOIL_LAYER_BULK_DENSITY", kDensity);
}

// The cumulative share finer than each class's upper bound, from 0 at 0.0001 mm, over the
// fractions that have a value; D75 between the two bounds around 0.75, log-linearly.
double SoilLayerD75(const double fractions[kSoilLayerFractions]) {
    static const double kUpperBounds[kSoilLayerFractions] = {0.002, 0.02, 0.05, 0.1, 0.25, 0.5, 1, 2};
    double total = 0;
    for (int k = 0; k < kSoilLayerFractions; ++k)
        if (SoilValueIsValid(fractions[k])) total += fractions[k];
    if (!(total > kZeroBelow) || !std::isfinite(total)) return kNoValueFloat;
    double below = 0, lowerBound = 0.0001;
    for (int k = 0; k < kSoilLayerFractions; ++k) {
        const double share = SoilValueIsValid(fractions[k]) ? fractions[k] / total : 0;
        const double finer = below + share;
        if (share > 0 && finer >= 0.75) {
            const double lnLower = std::log(lowerBound), lnUpper = std::log(kUpperBounds[k]);
            return std::exp(lnLower + (lnUpper - lnLower) * (0.75 - below) / (finer - below));
        }
        below = finer;
        lowerBound = kUpperBounds[k];
    }
    return kUpperBounds[kSoilLayerFractions - 1];
}

// Non-cohesive soils: 0.02 lb/ft2 up to a D75 of 0.05 inch, 0.4 x D75 (inches) above it.
// Cohesive soils by class and plasticity index, each line meeting its constant at PI 20.
double SoilLayerBaseCriticalShear(const std::string& unifiedClass, double d75, double plasticity) {
    auto is = [&unifiedClass](std::initializer_list<const char*> codes) {
        return std::any_of(codes.begin(), codes.end(),
                           [&](const char* code) { return unifiedClass == code; });
    };
    if (is({"GW", "GP", "SW", "SP"})) {
        const double inches = d75 / 25.4;
        return inches <= 0.05 ? 0.02 : 0.4 * inches;
    }
    const double pi = plasticity;
    const bool low = pi < 20;
    if (is({"GM", "SC", "CL", "ML", "OL"})) return low ? (1.07 * pi * pi + 14.3 * pi + 47.7) * 0.0001 : 0.076;
    if (is({"GC"})) return low ? (0.0477 * pi * pi + 2.86 * pi + 42.9) * 0.001 : 0.119;
    if (is({"SM", "MH", "OH"})) return low ? (1.07 * pi * pi + 7.15 * pi + 11.9) * 0.0001 : 0.058;
    if (is({"CH"})) return 0.0966;
    return 0;
}

int FnSoilLayerBaseCriticalShear(CAttr*, CSubObj* horizons) {
    static const char* const kFractions[kSoilLayerFractions] = {
        "NASIS_LAYER_CLAY",           "NASIS_LAYER_FINE_SILT",       "NASIS_LAYER_COARSE_SILT",
        "NASIS_LAYER_VERY_FINE_SAND", "NASIS_LAYER_FINE_SAND",       "NASIS_LAYER_MEDIUM_SAND",
        "NASIS_LAYER_COARSE_SAND",    "NASIS_LAYER_VERY_COARSE_SAND"};
    CSubObj* soil = OwningSoil(horizons);
    const std::string unifiedClass = soil ? SoilUnifiedClass(soil) : "";
    const int count = std::max(0, GetParamSize("NASIS_LAYER_NUM", horizons));
    CFloatArray fractions[kSoilLayerFractions], plasticity;
    for (int k = 0; k < kSoilLayerFractions; ++k)
        if (CAttr* attr = GetParam(kFractions[k], horizons)) fractions[k].ReadAttr(attr, "U_FRACTION");
    if (CAttr* attr = GetParam("NASIS_LAYER_PLASTICITY_INDEX", horizons)) plasticity.ReadAttr(attr, kPercent);
    CFloatArray shear(count), d75(count);
    for (int h = 0; h < count; ++h) {
        double layer[kSoilLayerFractions];
        for (int k = 0; k < kSoilLayerFractions; ++k)
            layer[k] = h < fractions[k].GetSize() ? fractions[k][h] : kNoValueFloat;
        d75[h] = SoilLayerD75(layer);
        const double pi = h < plasticity.GetSize() && SoilValueIsValid(plasticity[h]) ? plasticity[h] : 0;
        shear[h] =
            d75[h] == kNoValueFloat ? kNoValueFloat : SoilLayerBaseCriticalShear(unifiedClass, d75[h], pi);
    }
    return WriteOutput(shear, "VOSK_SOIL_LAYER_BASE_CRITICAL_SHEAR", "U_LB_P_FT2") |
           WriteOutput(d75, "VOSK_SOIL_LAYER_D75", "U_MM");
}
