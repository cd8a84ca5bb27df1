// The practice-area tables and the layer-column builder. The column is first laid out as a
// list of layers with their flags (surface, practice or pure-volume layers, soil and the
// restrictive layer, split at the outlet invert and at the root-zone bottom), then written
// into the layer set with its stores, intake data and storage flags.
#include "science/stormwater/zt_layer_driver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/catalog/float_array.h"
#include "framework/util/number_text.h"
#include "framework/util/text_helpers.h"
#include "science/stormwater/zt_routing_records.h"
#include "science/stormwater/zt_wetting_columns.h"

namespace {

// a, k and f0 describe cumulative intake in feet after t minutes as k * t^a + f0 * t. sat, fc and
// wp are fractions of the layer thickness and become water depths once multiplied by it.
struct FamilyRow {
    const char* family;
    double a, k, f0, s;
    const char* group;
    double sat, fc, wp;
};

// Marks an intake without a value; ZtBuildColumn compares f0 with it and treats such a layer as
// open storage.
constexpr double kNo = kNoValueFloat;

// In each row sat is above fc and fc is not below wp, which keeps the stores computed from a row
// in the same order. A new row should hold to this.
constexpr FamilyRow kFamilies[] = {
    {"INTAKE_FAMILY_SAND", 0.601, 0.017131, 0.0012078, 0.162401575, "A", 0.437, 0.062, 0.024},
    {"INTAKE_FAMILY_LOAMY_SAND", 0.533, 0.012556, 0.000997, 0.201115486, "B", 0.437, 0.105, 0.047},
    {"INTAKE_FAMILY_SANDY_LOAM", 0.51, 0.01107, 0.0008805, 0.361220472, "B", 0.453, 0.19, 0.085},
    {"INTAKE_FAMILY_LOAM", 0.478, 0.009236, 0.0007084, 0.291666667, "B", 0.463, 0.232, 0.116},
    {"INTAKE_FAMILY_SILT", 0.468, 0.008784, 0.0006642, 0.393700787, "C", 0.482, 0.258, 0.126},
    {"INTAKE_FAMILY_SILT_LOAM", 0.458, 0.008302, 0.0006161, 0.547244094, "C", 0.501, 0.284, 0.135},
    {"INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_200", 0.445, 0.007781, 0.0005635, 0.716863517, "C", 0.398, 0.244, 0.136},
    {"INTAKE_FAMILY_SANDY_CLAY_LOAM_GT_275", 0.43, 0.00722, 0.000506, 0.754593176, "C", 0.398, 0.244, 0.136},
    {"INTAKE_FAMILY_CLAY_LOAM_GT_275", 0.411, 0.00659, 0.0004433, 0.68503937, "C", 0.464, 0.31, 0.187},
    {"INTAKE_FAMILY_CLAY_LOAM_GT_340", 0.399, 0.006241, 0.0004097, 0.895669291, "C", 0.464, 0.31, 0.187},
    {"INTAKE_FAMILY_SILTY_CLAY_LOAM_GT_275", 0.386, 0.005883, 0.000375, 0.95144357, "C", 0.471, 0.342, 0.21},
    {"INTAKE_FAMILY_SILTY_CLAY_LOAM_GT_340", 0.371, 0.005496, 0.0003386, 1.017060367, "C", 0.471, 0.342, 0.21},
    {"INTAKE_FAMILY_SANDY_CLAY_GT_350", 0.354, 0.00506, 0.000301, 0.784120735, "D", 0.43, 0.321, 0.221},
    {"INTAKE_FAMILY_SANDY_CLAY_GT_450", 0.333, 0.004617, 0.0002621, 0.885826772, "D", 0.43, 0.321, 0.221},
    {"INTAKE_FAMILY_SILTY_CLAY", 0.278, 0.00354, 0.0001809, 0.958661417, "D", 0.479, 0.371, 0.251},
    {"INTAKE_FAMILY_CLAY_GT_400", 0.242, 0.002893, 0.0001392, 1.037729659, "D", 0.475, 0.378, 0.265},
    {"INTAKE_FAMILY_CLAY_GT_500", 0.197, 0.002076, 0.0000963, 1.115485564, "D", 0.475, 0.378, 0.265},
    {"INTAKE_FAMILY_HEAVY_CLAY_GT_600", 0.153, 0.00117, 0.0000616, 1.213910761, "D", 0.427, 0.39, 0.367},
    {"INTAKE_FAMILY_WASHED_SAND", 0.672887398, 0.027370538, 0.001761961, 0.065616798, "A", 0.397, 0.032, 0.013},
    {"INTAKE_FAMILY_FINE_GRAVEL", 0.758213816, 0.043881834, 0.002897463, 0.032808399, "A", 0.397, 0.032, 0.013},
    {"INTAKE_FAMILY_MED_GRAVEL", 0.843540234, 0.070353579, 0.005168468, 0.016404199, "A", 0.397, 0.032, 0.013},
    {"INTAKE_FAMILY_COARSE_GRAVEL", 0.928866651, 0.112794421, 0.009710479, 0.0082021, "A", 0.397, 0.032, 0.013},
    {"INTAKE_FAMILY_ENGINEERED_VOID", kNo, kNo, kNo, 0.0001, "A", 0.99, 0.01, 0.01},
    {"INTAKE_FAMILY_PAVE_ASPHALT_POOR", 0.153, 0.0012, 0.0000616, 0.065617, "D", 0.15, 0.06, 0.013},
    {"INTAKE_FAMILY_PAVE_ASPHALT_GOOD", 0.01, 0.0006, 0.00000616, 0.065617, "D", 0.075, 0.032, 0.013},
    {"INTAKE_FAMILY_PAVE_CONCRETE_POOR", 0.153, 0.0012, 0.0000616, 0.065617, "D", 0.1, 0.02, 0.005},
    {"INTAKE_FAMILY_PAVE_CONCRETE_GOOD", 0.003131048, 0.0000239433, 0.0000012606, 0.065617, "D", 0.075, 0.01, 0.001},
    {"", 0, 0, 0, 0, "A", 0.4, 0.15, 0.05},
};

// There is no group column because the look-up gives every restrictive type group D.
struct RestrictiveRow {
    const char* suffix;
    double a, k, f0, s, sat, fc, wp;
    int flag;
};

// The suffix is joined to kRestrictivePrefix and compared in full, so the order of the rows does
// not matter. PERCHED_WATER has all three fractions at 1: its stores equal the whole layer
// thickness.
constexpr RestrictiveRow kRestrictive[] = {
    {"KARST", 0.928866651, 0.112794421, 0.009710479, 0.0082021, 0.397, 0.032, 0.013, 1},
    {"SILTY_CLAY", 0.278, 0.00354, 0.0001809, 0.958661417, 0.479, 0.371, 0.251, 1},
    {"CLAY_GT_40", 0.242, 0.002893, 0.0001392, 1.037729659, 0.475, 0.378, 0.265, 1},
    {"DEFAULT", 0.242, 0.002893, 0.0001392, 1.037729659, 0.475, 0.378, 0.265, 1},
    {"CLAY_GT_50", 0.197, 0.002076, 0.0000963, 1.115485564, 0.475, 0.378, 0.265, 1},
    {"HEAVY_CLAY", 0.153, 0.00117, 0.0000616, 1.213910761, 0.427, 0.418, 0.367, 1},
    {"VERY_HEAVY_CLAY", 0.058707143, 0.000448937, 0.0000236363, 1.213910761, 0.427, 0.418, 0.367, 1},
    {"HEAVY_COMPACTION", 0.005577179, 0.000042649, 0.00000224545, 1.476377953, 0.427, 0.418, 0.367, 0},
    {"MONOLITHIC_ROCK", 0.003131048, 0.0000239433, 0.0000012606, 0, 0.075, 0.01, 0.001, 0},
    {"PERCHED_WATER", 0.001956905, 0.0000149646, 0.000000787878, 0, 1, 1, 1, 0},
};

constexpr const char* kRestrictivePrefix = "ZT_INFIL_BASE_AREA_TYPE_RESTRICTIVE_LAYER_";
constexpr const char* kCurveNumberPrefix = "ZT_INFIL_PRACT_CURVE_NUMBER_";
constexpr double kTiny = kZtTiny;
constexpr double kSameDepthTolerance = -0.01;  // per cent
constexpr double kRestrictiveThickness = 120;
constexpr double kFastIntake = 0.0015;  // ft per minute

// A value at or below the tiny threshold counts as not given, so rounding residue does not create
// a layer or replace a table value.
bool Positive(double value) { return value > kTiny; }

/// One layer of the column while it is laid out.
struct Proto {
    // kind is one of SURFACE, SCM, PURE_VOL, SOIL and RESTRICTIVE; later steps compare these
    // texts, so they must match exactly.
    std::string kind, label;
    double top = 0, bottom = 0;
    // Index into the practice layer input, -1 for other kinds. It can differ from the place in the
    // column, since inputs without depth are skipped and layers are split.
    int practIndex = -1;
    int growth = 0, root = 0, impBottom = 0, drain = 0, atInvert = 0, isVoid = 0;
};

/// Splits layer at depth into an upper piece [top, depth] and a lower piece keeping the flags;
/// returns the upper piece's index.
int SplitAt(std::vector<Proto>& column, size_t at, double depth) {
    // The copy is taken before the flags are cleared, so atInvert and impBottom, which belong to a
    // layer's bottom edge, stay with the lower piece. A layer from 10 to 30 split at 18 becomes 10
    // to 18 and 18 to 30.
    Proto lower = column[at];
    lower.top = depth;
    column[at].bottom = depth;
    column[at].atInvert = 0;
    column[at].impBottom = 0;
    // The insertion may move the whole column in memory, so a reference to a layer taken before
    // the call must not be used after it; callers go on with the returned index.
    column.insert(column.begin() + static_cast<long>(at) + 1, lower);
    return static_cast<int>(at);
}

// A depth on either edge does not count, as splitting there would leave a piece without thickness.
bool InsideStrictly(const Proto& layer, double depth) { return depth > layer.top && depth < layer.bottom; }

// An unknown class gives an empty group, which lets ZtIntakeFamilyProps fill in the group of the
// intake family.
std::string GroupOfHydrologicClass(const std::string& hydrologicClass) {
    if (hydrologicClass == "HYDROLOGIC_CLASS_LOW_RO") return "A";
    if (hydrologicClass == "HYDROLOGIC_CLASS_MOD_LOW_RO") return "B";
    if (hydrologicClass == "HYDROLOGIC_CLASS_MOD_HIGH_RO") return "C";
    if (hydrologicClass == "HYDROLOGIC_CLASS_HIGH_RO") return "D";
    return {};
}

// Accepts a complete parameter name or a single group letter: "B" gets the prefix, a name that
// already contains it passes unchanged, and anything else falls back to group C.
std::string CurveNumberParam(const std::string& group) {
    if (group.find(kCurveNumberPrefix) != std::string::npos) return group;
    if (group == "A" || group == "B" || group == "C" || group == "D") return kCurveNumberPrefix + group;
    return std::string(kCurveNumberPrefix) + "C";
}

/// The layers of the column laid out, with what the later steps need of the lay-out.
struct Layout {
    std::vector<Proto> column;
    bool hadImpBottom = false;
    // Bottom of the deepest practice layer with a drain, 0 for none. A pure-volume layer does not
    // set it, so the search for the outlet invert is skipped for that layer.
    double drainedDepth = 0;
    // -1 means no growth medium was found and no root zone was laid out.
    double rootTop = -1, rootBottom = -1;
};

void LayPracticeLayers(const ZtColumnInputs& in, bool isLimitations, Layout& out,
                       double& current) {
    const auto& layers = in.practiceLayers;
    // A single row with neither material nor depth stands for no practice layers.
    if (layers.size() == 1 && !layers[0].hasMaterial && !Positive(layers[0].depth) && !isLimitations) return;
    for (size_t i = 0; i < layers.size(); ++i) {
        const ZtPracticeLayerInput& input = layers[i];
        Proto layer;
        double depth = input.depth;
        if (isLimitations && i == 0) {
            // In a limitations run the first layer is an open void of fixed depth, whatever depth
            // was entered, so it cannot be skipped for lack of depth.
            depth = 20;
            layer.isVoid = 1;
        } else if (!Positive(depth)) {
            continue;
        }
        layer.kind = "SCM";
        layer.label = input.hasMaterial ? input.materialName : "NO_MATL";
        if (!input.hasMaterial) layer.isVoid = 1;
        layer.growth = input.hasMaterial && !layer.isVoid && input.growthMedium ? 1 : 0;
        layer.top = current;
        layer.bottom = current + depth;
        layer.practIndex = static_cast<int>(i);
        layer.drain = input.hasDrain ? 1 : 0;
        layer.impBottom = input.impBottom ? 1 : 0;
        current = layer.bottom;
        // Layers are laid downward, so the last drained one leaves the deepest bottom here.
        if (layer.drain) out.drainedDepth = layer.bottom;
        out.column.push_back(layer);
        if (layer.impBottom) {
            out.hadImpBottom = true;
            // Nothing is laid below an impervious bottom: the remaining practice layers are
            // dropped, and hadImpBottom keeps LayOut from adding soil and the restrictive layer.
            break;
        }
    }
}

// The order matters: the layers are stacked first, then the growth run is found, and then the
// column is cut at the invert and at the root-zone bottom. Each cut works on the column left by
// the one before, so one layer can be cut twice.
Layout LayOut(CElementValsObj& elem, const ZtColumnInputs& in) {
    const bool isSurfaceRun = elem.initType == "ZT_DESIGN_INIT_TYPE_SURFACE";
    const bool isLimitations = elem.initType == "ZT_DESIGN_INIT_TYPE_LIMITATIONS";
    const std::string& unit = elem.unitType;
    const bool isVolumeUnit = unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" || unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT" ||
                              unit == "ZT_INFIL_PRACT_UNIT_TYPE_INCLUDE";
    const bool hasVeg = !elem.vegType.empty() && elem.vegType != "ZT_INFIL_PRACT_VEG_TYPE_NONE";
    Layout out;

    Proto surface;
    surface.kind = "SURFACE";
    surface.label = "0";
    // The minimum thickness keeps the surface layer in every column, so the column is never empty
    // and layer 0 is a void.
    surface.bottom = Positive(elem.deprStorage) ? elem.deprStorage : 0.001;
    surface.isVoid = 1;
    out.column.push_back(surface);
    double current = surface.bottom;

    if (!isSurfaceRun) {
        if (isVolumeUnit) {
            double volume = 0;
            if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE") volume = in.storageVolume;
            if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT") volume = in.stormRainfall * 100 * elem.area / 12;
            Proto pure;
            pure.kind = "PURE_VOL";
            pure.label = FloatNumberText(volume, "%lf");
            pure.top = current;
            // Volume over area, times 12, turns cubic feet on square feet into inches: 500 on an
            // area of 1000 gives 6. An area of zero gives a layer without thickness instead of a
            // division by zero.
            pure.bottom = current + (Positive(elem.area) ? volume / elem.area * 12 : 0);
            pure.impBottom = pure.isVoid = 1;
            if (unit == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT") pure.drain = pure.atInvert = 1;
            current = pure.bottom;
            out.column.push_back(pure);
            out.hadImpBottom = true;
        } else {
            LayPracticeLayers(in, isLimitations, out, current);
        }
    }

    if (!out.hadImpBottom) {
        // The distance to the impervious layer counts from the bottom of the surface layer, so the
        // practice depth is taken off. With 60 entered, a surface bottom at 2 and practice layers
        // down to 26, the soil is 60 - 26 + 2 = 36 thick. A result that is not positive leaves the
        // soil out, and the restrictive layer follows directly.
        const double thickness = isLimitations ? elem.soilToImpervious : elem.soilToImpervious - current + surface.bottom;
        if (Positive(thickness)) {
            Proto soil;
            soil.kind = "SOIL";
            soil.label = in.soilName;
            soil.top = current;
            soil.bottom = current + thickness;
            soil.growth = 1;
            current = soil.bottom;
            out.column.push_back(soil);
        }
        Proto restrictive;
        restrictive.kind = "RESTRICTIVE";
        restrictive.label = "Bottom";
        restrictive.top = current;
        restrictive.bottom = current + kRestrictiveThickness;
        restrictive.growth = 1;
        out.column.push_back(restrictive);
    }

    // The growth medium is the first unbroken run of growth layers from the top.
    bool inRun = false, runEnded = false;
    // Layers before the run do not end it, but the first other layer after it does. For void,
    // planting mix, gravel, soil only the mix keeps its growth flag, and rootTop is the top of the
    // mix.
    for (Proto& layer : out.column) {
        if (!hasVeg || runEnded) {
            layer.growth = 0;
            continue;
        }
        if (layer.growth && !inRun) {
            inRun = true;
            out.rootTop = layer.top;
        } else if (!layer.growth && inRun) {
            runEnded = true;
        }
    }

    if (Positive(out.drainedDepth)) {
        const bool inputGiven = Positive(in.invertInput);
        // An entered invert counts from below the surface layer, hence the added surface bottom.
        // With that bottom at 2 and the drained depth at 26, an entry of 20 gives 22, and an entry
        // of 30 gives 32, which the next line caps at 26.
        double invert = inputGiven ? in.invertInput + surface.bottom : out.drainedDepth;
        invert = std::min(invert, out.drainedDepth);
        elem.invertDepth = invert;
        if (!inputGiven) {
            for (Proto& layer : out.column)
                if (layer.drain) {
                    layer.atInvert = 1;
                    break;
                }
        } else {
            for (size_t j = 0; j < out.column.size(); ++j) {
                Proto& layer = out.column[j];
                // A bottom that agrees with the invert within the tolerance is marked as it
                // stands, which avoids cutting off a sliver.
                if (FloatEqualTol(layer.bottom, invert, kSameDepthTolerance)) {
                    layer.atInvert = 1;
                    break;
                }
                if (InsideStrictly(layer, invert)) {
                    // A drained layer from 2 to 26 with the invert at 22 becomes 2 to 22, at the
                    // invert and no longer drained, and 22 to 26, which keeps the drain flag.
                    const int upper = SplitAt(out.column, j, invert);
                    out.column[upper].atInvert = 1;
                    out.column[upper].drain = 0;
                    break;
                }
            }
        }
    }

    if (hasVeg && Positive(elem.vegExtractDepth) && out.rootTop >= 0) {
        out.rootBottom = out.rootTop + elem.vegExtractDepth;
        // With rootTop 2 and an extraction depth of 30 the zone ends at 32. Layers 2 to 22 and 22
        // to 26 are flagged whole, and a layer from 26 to 62 is cut so that only 26 to 32 is
        // flagged.
        for (size_t j = 0; j < out.column.size() && out.column[j].top < out.rootBottom; ++j) {
            Proto& layer = out.column[j];
            if (FloatEqualTol(layer.bottom, out.rootBottom, kSameDepthTolerance)) {
                layer.root = 1;
                break;
            }
            if (InsideStrictly(layer, out.rootBottom)) {
                const int upper = SplitAt(out.column, j, out.rootBottom);
                // The flag is set after the split; set before, the lower piece would copy it and
                // the root zone would reach too deep.
                out.column[upper].root = 1;
                break;
            }
            if (!layer.isVoid) layer.root = 1;
        }
    }
    return out;
}

/// The layer whose hydrologic group picks the curve number; -1 for none.
int InfiltrationSurfaceLayer(const std::vector<Proto>& column, bool hadImpBottom) {
    auto first = [&](auto test) {
        for (size_t j = 0; j < column.size(); ++j)
            if (test(column[j])) return static_cast<int>(j);
        return -1;
    };
    const int rootLayer = first([](const Proto& p) { return p.root == 1; });
    // Above an impervious bottom there is no soil layer to fall back on, so without roots the
    // result is -1 and the curve number becomes 0.
    if (hadImpBottom) return rootLayer;
    const int soil = first([](const Proto& p) { return p.kind == "SOIL"; });
    if (soil >= 0) return soil;
    if (rootLayer >= 0) return rootLayer;
    // Without an impervious bottom the last layer is the restrictive one.
    return static_cast<int>(column.size()) - 1;
}

}  // namespace

bool ZtIntakeFamilyProps(const std::string& family, double& a, double& k, double& f0, double& s, std::string& group,
                         double& sat, double& fc, double& wp) {
    for (const FamilyRow& row : kFamilies) {
        if (family != row.family) continue;
        a = row.a;
        k = row.k;
        f0 = row.f0;
        s = row.s;
        // The intake values are overwritten, but group, sat, fc and wp are filled only where the
        // caller has none. Loam with an fc of 0.3 passed in keeps 0.3 instead of 0.232 and takes
        // sat 0.463 from the row. Without a matching row nothing changes.
        if (group.empty()) group = row.group;
        if (!Positive(sat)) sat = row.sat;
        if (!Positive(fc)) fc = row.fc;
        if (!Positive(wp)) wp = row.wp;
        return true;
    }
    return false;
}

bool ZtRestrictiveLayerProps(const std::string& type, double& a, double& k, double& f0, double& s, double& sat,
                             double& fc, double& wp, std::string& group, int& flag) {
    for (const RestrictiveRow& row : kRestrictive) {
        if (type != std::string(kRestrictivePrefix) + row.suffix) continue;
        a = row.a;
        k = row.k;
        f0 = row.f0;
        s = row.s;
        // Unlike the intake family look-up, this replaces whatever the caller passed in.
        sat = row.sat;
        fc = row.fc;
        wp = row.wp;
        group = "D";
        flag = row.flag;
        return true;
    }
    return false;
}

double ZtBareSoilCN(const std::string& group) {
    if (group == "A") return 72;
    if (group == "B") return 81;
    if (group == "C") return 88;
    // Group D, an empty group and any other text share this value.
    return 91;
}

double ZtPondingRatio(double cnVal, const std::string& group) {
    if (group.empty() || !Positive(cnVal)) return 1;
    // Compares the retention 1000 / CN - 10 of the surface with that of bare soil of the same
    // group. In group B, CN 61 gives 6.39 against 2.35 and a ratio of about 1.39; CN 90 gives 1.11
    // and a ratio of about 0.125.
    const double sp = 1000 / cnVal - 10, sb = 1000 / ZtBareSoilCN(group) - 10;
    if (!Positive(sb)) return 1;
    return 0.78 * std::pow(sp / sb, sp < sb ? 2.45 : 0.575);
}

double ZtIntake480(double a, double k, double f0, double factor) {
    // Intake in inches after 480 minutes, scaled by factor. The loam row gives (19.13 * 0.009236 +
    // 0.340) * 12, about 6.2.
    return (std::pow(480.0, a) * k + 480 * f0) * 12 * factor;
}

ZtIntakeFit ZtFitIntake(double f480, double keptF0) {
    // The limits agree with the 480-minute intakes of the heavy clay and sand rows of kFamilies.
    constexpr double kLowFit = 0.390923467, kHighFit = 15.359069;
    ZtIntakeFit fit;
    if (f480 > kLowFit) {
        // The loam intake of 6.2 gives a of about 0.479, k of about 0.0095 and f0 of about
        // 0.00071, close to its row but not equal to it.
        fit.a = 0.123105543 * std::log(f480) + 0.254173748;
        fit.k = 0.002748557 * std::pow(f480, 0.681039724);
        fit.f0 = f480 <= kHighFit ? 1.3706e-4 * f480 - 3.8178e-6 * f480 * f480 + 8.1831e-6
                                  : std::max(keptF0, (f480 - kHighFit) * 1.978429274359999e-05 + 0.0012126742572525758);
    } else if (f480 > 0) {
        // Below the lower limit the heavy clay values shrink in proportion, so all three reach
        // zero together with the intake.
        const double q = f480 / kLowFit;
        fit.a = 0.153 * q;
        fit.k = 0.00117 * q;
        fit.f0 = 6.16e-5 * q;
    }
    return fit;
}

double ZtSideWallBlend(double f0, double f0Soil, double area, double soilThickness) {
    // The area is taken as a circle, and its circumference times the soil thickness in feet is the
    // wall. An area of 100 with 36 inches of soil has about 106 of wall, so rates of 0.0001 and
    // 0.0007 blend to about 0.00041.
    const double diameter = std::sqrt(4 * area / std::numbers::pi);
    const double wall = diameter * std::numbers::pi * soilThickness / 12;
    return wall + area > 0 ? (f0 * area + f0Soil * wall) / (wall + area) : f0;
}

void ZtBuildColumn(CElementValsObj& elem, const ZtColumnInputs& in) {
    // Other element types are left untouched.
    if (elem.elemType != "ZT_RRAT_ELEMENT_TYPE_NORMAL") return;
    const bool isSurfaceRun = elem.initType == "ZT_DESIGN_INIT_TYPE_SURFACE";
    const bool isLimitations = elem.initType == "ZT_DESIGN_INIT_TYPE_LIMITATIONS";
    const bool isStoreUnit =
        elem.unitType == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_USE" || elem.unitType == "ZT_INFIL_PRACT_UNIT_TYPE_VOL_TREAT";

    const Layout layout = LayOut(elem, in);
    const std::vector<Proto>& column = layout.column;
    const int n = static_cast<int>(column.size());
    CZtInfilAreaLayersObj& layers = *elem.layers;
    layers.SetNumLayers(n);
    for (int j = 0; j < n; ++j) {
        const Proto& p = column[j];
        layers.layerTop[j] = p.top;
        layers.layerBottom[j] = p.bottom;
        layers.layerThickness[j] = p.bottom - p.top;
        layers.drainSpanFlag[j] = p.drain;
        layers.atOutletInvert[j] = p.atInvert;
        layers.noFlowLayer[j] = p.impBottom;
        layers.isRestrictive[j] = p.kind == "RESTRICTIVE" ? 1 : 0;
        layers.isVoidLayer[j] = p.isVoid;
        layers.layerNames[j] = p.kind + "--" + p.label;
    }

    const int surfaceLayer = isStoreUnit ? -1 : InfiltrationSurfaceLayer(column, layout.hadImpBottom);
    std::vector<std::string> groups(n);
    if (isStoreUnit) {
        // A stored volume is all open space, so the void store is the full thickness and the
        // intake steps are passed over.
        for (int j = 0; j < n; ++j) layers.voidStore[j] = layers.layerThickness[j];
    } else {
        double f0Soil = 0, soilThickness = 0;
        for (int j = 0; j < n; ++j) {
            const Proto& p = column[j];
            const double t = layers.layerThickness[j];
            double a = 0, k = 0, f0 = 0, s = 0, sat = 0, fc = 0, wp = 0;
            const bool plainVoid = p.kind == "SURFACE" || p.kind == "PURE_VOL" || (p.kind == "SCM" && p.isVoid);
            if (plainVoid) {
                // Zero intake values stay with these layers, which also keeps them out of the
                // curve-number adjustment below.
                sat = 1;
            } else if (p.kind == "SCM") {
                const ZtPracticeLayerInput& input = in.practiceLayers[static_cast<size_t>(p.practIndex)];
                sat = input.sat;
                fc = input.fc;
                wp = input.wp;
                // Entered sat, fc and wp are set first because the look-up fills only the missing
                // ones.
                ZtIntakeFamilyProps(input.family, a, k, f0, s, groups[j], sat, fc, wp);
            } else if (p.kind == "SOIL") {
                groups[j] = GroupOfHydrologicClass(in.hydrologicClass);
                elem.soilHsg = groups[j];
                fc = in.soilFc;
                wp = in.soilWp;
                ZtIntakeFamilyProps(elem.soilIntakeFamily, a, k, f0, s, groups[j], sat, fc, wp);
                f0Soil = f0;
                soilThickness = t;
            } else {
                int flag = 0;
                const bool known = ZtRestrictiveLayerProps(elem.restrictType, a, k, f0, s, sat, fc, wp, groups[j], flag);
                // The column runs downward, so the soil rate is known by now; without a soil layer
                // it is 0 and no blending takes place.
                if (known && !isLimitations && f0 < f0Soil) f0 = ZtSideWallBlend(f0, f0Soil, elem.area, soilThickness);
            }
            layers.voidStore[j] = sat * t;
            layers.fcStore[j] = fc * t;
            layers.wpStore[j] = wp * t;
            layers.intakeExp[j] = a;
            layers.intakeCoef[j] = k;
            layers.basicIntake[j] = f0;
            layers.suction[j] = s;
            // An intake of no value (an engineered void) has no limit: open storage.
            layers.isFastIntake[j] = f0 > kFastIntake || f0 == kNoValueFloat ? 1 : 0;
            const double strength = std::min(1.0, elem.vegExtractStrength);
            double start = fc * t;
            // The roots draw the starting water from field capacity towards wilting point. For 36
            // inches of loam at strength 0.5, halfway between 8.352 and 4.176 is 6.264.
            if (p.root) start = (1 - strength) * fc * t + strength * wp * t;
            else if (p.isVoid) start = 0;
            layers.minStore[j] = layers.waterTotal[j] = start;
        }
    }

    // This stands if all layers are void; otherwise the loop picks the layer just above the first
    // one that is not.
    elem.lastSurfStoreLayer = n - 1;
    for (int j = 0; j < n; ++j)
        if (!layers.isVoidLayer[j]) {
            elem.lastSurfStoreLayer = j - 1;
            break;
        }

    if (!isStoreUnit) {
        // The flags tell where open storage and soil meet. For void, mix, fast gravel, soil,
        // firstBelowStorage goes to layers 1 and 3, onOpenStorage to layer 1, and firstSoilLayer
        // is 1 if it was still negative.
        auto open = [&](int j) { return layers.isVoidLayer[j] || layers.isFastIntake[j]; };
        for (int j = 0; j < n; ++j) {
            if (open(j)) continue;
            if (elem.firstSoilLayer < 0) elem.firstSoilLayer = j;
            if (j == 0 || open(j - 1)) layers.firstBelowStorage[j] = 1;
            if (j + 1 < n && open(j + 1)) layers.onOpenStorage[j] = 1;
        }
        if (Positive(layout.drainedDepth)) {
            int j = 0;
            while (j < n && !layers.atOutletInvert[j]) ++j;
            // Marks the layer at the invert and the open storage joined to it above, up to the
            // first layer that is not open. If no layer is at the invert, j equals n and nothing
            // is marked.
            for (; j >= 0 && j < n && IsOpenStorageLayer(layers, j); --j) layers.hasDrain[j] = 1;
        }

        const std::string group = surfaceLayer >= 0 ? groups[static_cast<size_t>(surfaceLayer)] : std::string();
        if (!group.empty()) {
            const auto found = in.curveNumbers.find(CurveNumberParam(group));
            // A curve number missing from the table becomes 0, for which ZtPondingRatio returns 1,
            // so intake is not scaled.
            elem.cnVal = found == in.curveNumbers.end() ? 0 : found->second;
        } else {
            elem.cnVal = 0;
        }
        const double r = ZtPondingRatio(elem.cnVal, group);
        const double r0 = layout.rootTop, r1 = layout.rootBottom;
        for (int j = 0; j < n; ++j) {
            const double a = layers.intakeExp[j];
            if (!Positive(a)) continue;
            double factor = 1;
            // A ratio below 1 slows just the infiltration surface layer. Otherwise the gain falls
            // linearly with depth over the root zone, taken at mid-layer. With r 1.4 and a zone
            // from 2 to 32, layers 2 to 22 and 22 to 32 get 1.533 and 1.133, which average 1.4 by
            // thickness.
            if (r < 1) factor = j == surfaceLayer ? r : 1;
            else if (column[j].root && r1 > r0)
                factor = 1 + (2 * r1 - layers.layerTop[j] - layers.layerBottom[j]) * (r - 1) / (r1 - r0);
            if (!Positive(factor)) continue;
            // The refit also replaces the table values when factor is 1. isFastIntake was set from
            // the earlier rate and is not updated.
            const ZtIntakeFit fit = ZtFitIntake(ZtIntake480(a, layers.intakeCoef[j], layers.basicIntake[j], factor),
                                                layers.basicIntake[j]);
            layers.intakeExp[j] = fit.a;
            layers.intakeCoef[j] = fit.k;
            layers.basicIntake[j] = fit.f0;
        }
    }

    if (isSurfaceRun) {
        elem.treatFracSurf = elem.treatFracSub = 1;
    } else if (!isLimitations && Positive(elem.withdrawalRate) && n > 0) {
        // Without a soil layer the third layer from the bottom is the practice layer above the
        // last one; a column of fewer than three layers puts the rate on its surface layer.
        const int reuseLayer = layout.hadImpBottom ? n - 1 : std::max(0, n - 3);
        layers.reuseRate[reuseLayer] = elem.withdrawalRate;
    }
    // -1 when the column ends at an impervious bottom instead.
    elem.restrictLayer = n > 0 && column[static_cast<size_t>(n - 1)].kind == "RESTRICTIVE" ? n - 1 : -1;
    elem.storageBottom = elem.lastSurfStoreLayer >= 0 ? layers.layerBottom[elem.lastSurfStoreLayer] : 0;
    ClearColumns(elem);
    layers.DeriveFractions();
}
