// The native particle classes of a slope's segments: for the soil of each segment, the share of
// freshly detached soil in each class, the class's specific gravity, diameter and fall velocity,
// and its make-up of clay, silt, sand and organic matter.
#pragma once
#include <vector>

#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// The soil's clay, silt and organic matter in percent (0 for no soil or no value) and sand as
/// the rest, 0 (with tooMuch set) when clay and silt exceed 100.
struct SoilTexture {
    double clay = 0, silt = 0, sand = 100, organic = 0;
    bool tooMuch = false;
};
SoilTexture SoilTextureOf(CSubObj* soil);

/// The number of class values of a soil: mass fraction, fall velocity (ft/s), specific
/// gravity, diameter (mm) and the clay, silt, sand and organic-matter fractions.
constexpr int kNativeClassOutputs = 8;
/// The class values of a soil in that order, n entries each (n at least 5): the detached
/// distribution and the default class properties of its first five classes.
std::vector<CFloatArray> NativeClassesOf(const SoilTexture& soil, int n);

/// The eight class outputs at (class, segment) for every segment of SEG_SOIL, one store each.
int FnSetDetachSizeClassVars(CAttr* trigger, CSubObj* slope);
