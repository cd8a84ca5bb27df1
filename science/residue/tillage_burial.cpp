// Tillage burial and redistribution of residue. A record's tillage zone is cut into sublayers
// (about ten over the zone); the mass moved between the surface and the zone is placed by the
// tillage type's curve, the mass already there moved by the redistribution method, the total
// kept, and the layers mixed over the disturbed area. The sublayers and the temporary MASC
// classes are the day state's scratch.
#include "science/residue/tillage_burial.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/residue/buried_effect.h"
#include "science/residue/soil_pools.h"

namespace {

constexpr const char* kInversion = "TILLAGE_TYPE_INVERSION";
constexpr const char* kMixInv = "TILLAGE_TYPE_MIX_INV";
constexpr const char* kRedistOld = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_OLD";
constexpr const char* kRedistNew = "ERV_COEFF_TILLAGE_BIOMASS_REDIST_METHOD_NEW";
constexpr const char* kIntroOld = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_OLD";
constexpr const char* kIntroNew = "ERV_COEFF_TILLAGE_BIOMASS_INTRO_METHOD_NEW";

double ValueAt(CSubObj* object, const char* name, int index, const char* unit) {
    return ::ValueAt(object ? GetParam(name, object) : nullptr, index, unit, 0);
}

/// A mass of a position; the no value counts 0.
double MassAt(const CResidue& record, int position) {
    const double mass = record.mass[position];
    return mass == kNoValueFloat ? 0 : mass;
}

/// The share of moved mass placed above the relative depth x of the zone, by tillage type.
enum class Curve { Inversion, MixInv, Mixing, Unknown };
Curve CurveOf(const std::string& tillage) {
    if (tillage == kInversion) return Curve::Inversion;
    if (tillage == kMixInv) return Curve::MixInv;
    if (tillage == "TILLAGE_TYPE_MIXING" || tillage == "TILLAGE_TYPE_COMPRESSION" || tillage == "TILLAGE_TYPE_LIFT")
        return Curve::Mixing;
    return Curve::Unknown;
}
double Placed(Curve curve, double x) {
    switch (curve) {
        case Curve::Inversion:
            return x < 0.6 ? 0.28 * (std::exp(1.83 * x) - 1) : 1 - 0.441 * std::pow((1 - x) / 0.4, 1.4);
        case Curve::MixInv:
            return std::pow(x, 0.5);
        case Curve::Mixing:
            return std::pow(x, 0.3);
        case Curve::Unknown:
            break;
    }
    return 0;
}

/// A ratio of the buried fraction whose denominator the operation's limits made 0: taken as 1
/// and reported once per operation.
double RatioOrOne(double numerator, double denominator, const CSegStateVars& state) {
    if (std::fabs(denominator) > kZeroBelow && std::isfinite(numerator / denominator)) return numerator / denominator;
    const std::string operation = CSubObj::GetFilename(state.operation);
    if (ResidueRunFirstNote("MB_BURIAL_RATIO_UNDEFINED:" + operation))
        AppMessageBox("MB_BURIAL_RATIO_UNDEFINED", operation.c_str(), nullptr, 0, 0);
    return 1;
}

/// The flat cover factor after the flat mass went from old to value on the disturbed fraction.
void UpdateFlatCover(CResidue& record, double value, double disturbed, double k) {
    const double a = record.coverMassCoeff, old = record.mass[1];
    const double oldCover = 1 - std::exp(-a * old), newCover = 1 - std::exp(-a * value);
    ResFlatFactorUpdate(record, value,
                        (1 - disturbed) * std::exp(-k * oldCover) + disturbed * std::exp(-k * newCover), k);
}

/// PAM: the disturbed share of the flat PAM leaves the surface and is not placed in the soil.
void PamSurfaceUpdate(CResidue& record, double disturbed, double k) {
    const double flat = record.mass[1], left = (1 - disturbed) * flat;
    if (FloatEqualTol(flat, left, -0.01)) return;
    const double cover = 1 - std::exp(-record.coverMassCoeff * flat);
    ResFlatFactorUpdate(record, left, (1 - disturbed) * std::exp(-k * cover) + disturbed, k);
}

/// Whether a yes-no model coefficient of the owner is set.
bool CoeffFlagSet(CSubObj* owner, const char* name) { return ResCoeffInt(owner, name) == 1; }

/// The sublayers of the zone and what the redistribution of one record works with.
struct Zone {
    double* s = nullptr;  ///< N sublayers, top first
    int n = 0;            ///< sublayers per layer
    int count = 0;        ///< N
    double h = 0;         ///< sublayer thickness, inches
    double depth = 0;     ///< the working depth D
    double x0 = 0;        ///< relative depth of the top sublayer's bottom
    double moved = 0;     ///< Delta
    double shortfall = 0; ///< delta
    double topTaken = 0;  ///< what the top sublayer gave the surface
    Curve curve = Curve::Unknown;
    double G(double x) const { return Placed(curve, x); }
    double X(int k) const { return std::min(1.0, std::max(0.0, (k + 1) * h / depth)); }
};

/// The NEW introduction: a mass moved into the zone is placed by the burial curve; a mass the
/// surface gains is taken from the sublayers from the top down, each to 0 at most, after what
/// the top sublayer already gave.
void IntroduceNew(Zone& z) {
    if (z.moved >= 0) {
        BurialCurveDistribute(z.count, z.s, z.moved);
        return;
    }
    double left = -z.moved - z.topTaken;
    for (int k = 0; k < z.count && left > 0; ++k) {
        const double taken = std::min(left, std::max(0.0, z.s[k]));
        z.s[k] -= taken;
        left -= taken;
    }
}

/// OLD redistribution: each sublayer keeps its retention and passes the rest down, the moved
/// mass placed by the curve or by the burial curve.
void RedistributeOld(Zone& z, bool inversion, const std::string& intro) {
    const int count = z.count;
    auto retention = [&](int k) {
        if (k == count - 1) return 1.0;
        if (inversion) return (k + 1) * z.h / z.depth >= 0.9 || k == count - 2 ? 0.7 : 0.6;
        return z.G(z.x0) + k * (1 - z.G(z.x0)) / (count - 1);
    };
    double carry = (1 - retention(0)) * z.s[0];
    z.s[0] *= retention(0);
    if (inversion || intro == kIntroOld) {
        double shortfall = z.shortfall;
        double above = z.x0;
        for (int k = 1; k < count; ++k) {
            double a = carry + z.s[k] - shortfall;
            if (a < 0) {
                shortfall -= z.s[k];
                a = 0;
            } else {
                shortfall = 0;
            }
            const double keep = retention(k) * a;
            carry = a - keep;
            const double x = z.X(k);
            z.s[k] = std::max(0.0, keep + (z.G(x) - z.G(above)) * z.moved);
            above = x;
        }
    } else if (intro == kIntroNew) {
        IntroduceNew(z);
    }
}

/// NEW redistribution: each sublayer is smoothed toward the mean of its window by the
/// intensity, then the moved mass is placed.
void RedistributeNew(Zone& z, bool inversion, const std::string& intro, double intensity, double* deviation) {
    const int count = z.count;
    for (int k = 0; k < count; ++k) {
        const int w = std::min(3, count - k);
        double sum = 0;
        for (int j = k; j < k + w; ++j) sum += z.s[j];
        deviation[k] = z.s[k] - sum / w;
    }
    for (int k = 0; k < count; ++k) {
        const double g = k == 0 ? deviation[0]
                         : k == count - 2 ? deviation[k] - deviation[k - 1] - deviation[k + 1]
                                          : deviation[k] - deviation[k - 1];
        const double smoothed = z.s[k] - g * intensity;
        if (!(smoothed < -kZeroBelow)) z.s[k] = smoothed;
    }
    if (inversion || intro == kIntroOld) {
        double above = z.x0;
        for (int k = 0; k < count; ++k) {
            const double x = z.X(k);
            z.s[k] = std::max(0.0, z.s[k] + (z.G(x) - z.G(above)) * z.moved);
            above = x;
        }
    } else if (intro == kIntroNew) {
        IntroduceNew(z);
    }
}

/// A MASC record: each layer's excess class takes the redistributed amount, the free class the
/// difference, through the state's two temporary classes.
void ExchangeMasc(CSegStateVars& state, CResidue& record, int zoneEnd, const CFloatArray& positions) {
    CResMASCValsObj& masc = *record.masc;
    CMascLAClass& tempFree = state.tillFreeClass;
    CMascLAClass& tempExcess = state.tillExcessClass;
    const int layers = state.layerCount;
    if (tempFree.clay.GetSize() != layers || tempFree.Name() != "MASC_LA_FREE") tempFree.Init("MASC_LA_FREE", layers);
    if (tempExcess.clay.GetSize() != layers || tempExcess.Name() != "MASC_LA_EXCESS")
        tempExcess.Init("MASC_LA_EXCESS", layers);
    for (CMascLAClass* temp : {&tempFree, &tempExcess}) {
        temp->Clear();
        FloatArrayFill(temp->omOB, 0);
    }
    static const MascComponent kMineral = MascComponentFromName("MINERAL_ALL");
    CFloatArray& change = state.tillSublayers;  // free again once the zone's sums are in positions
    for (int p = 2; p < zoneEnd; ++p) {
        change[p] = MascLAComponentAt(*masc.excessClass, p, kMineral) - positions[p];
        if (change[p] > kZeroBelow)
            MascLATransferLayer(p, *masc.excessClass, change[p], tempExcess);
        else if (change[p] != 0)
            MascLATransferLayer(p, *masc.freeClass, -change[p], tempFree);
    }
    for (int p = 2; p < zoneEnd; ++p) {
        if (change[p] > kZeroBelow)
            MascLATransferLayer(p, tempExcess, change[p], *masc.freeClass);
        else if (change[p] != 0)
            MascLATransferLayer(p, tempFree, -change[p], *masc.excessClass);
    }
}

/// The state's scratch arrays sized for the layers and the sublayers: the sublayers, then as
/// many deviations of the NEW method.
void SizeScratch(CSegStateVars& state, int sublayers) {
    const int size = std::max(2 * sublayers, state.layerCount);
    if (state.tillSublayers.GetSize() < size) state.tillSublayers.SetSize(size);
    if (state.tillPositions.GetSize() < state.layerCount) state.tillPositions.SetSize(state.layerCount);
}

}  // namespace

ResTillageZone ResTillageZoneOf(double depth, int layerCount) {
    ResTillageZone zone;
    zone.layers = std::max(0, std::min(layerCount, static_cast<int>(depth + 0.5) + 2) - 2);
    zone.sublayersPerLayer = depth > kZeroBelow ? std::max(1, static_cast<int>(10 / depth + 0.6)) : 1;
    return zone;
}

double ResTillagePlacement(const std::string& tillage, double x) {
    const Curve curve = CurveOf(tillage);
    return curve == Curve::Unknown ? -1 : Placed(curve, x);
}

double ResBurialFraction(CSegStateVars& state, int classIndex, double depth, const std::string& level) {
    CSubObj* process = state.process;
    CSubObj* operation = state.operation;
    const double dMin = ValueAt(process, "TILL_DEPTH_MIN", 0, "U_INCH");
    const double dMax = ValueAt(process, "TILL_DEPTH_MAX", 0, "U_INCH");
    const double dRef = ValueAt(process, "OP_INCORP_DEPTH", 0, "U_INCH");
    const double sMin = ValueAt(operation, "OP_SPEED_MIN", 0, "U_MILES_P_HR");
    const double sMax = ValueAt(operation, "OP_SPEED_MAX", 0, "U_MILES_P_HR");
    const double sRef = ValueAt(operation, "OP_SPEED", 0, "U_MILES_P_HR");
    const double sAct = ValueAt(state.management, "MAN_OP_SPEED", state.operationRow, "U_MILES_P_HR");
    const double dw = std::min(dMax, std::max(dMin, depth)), dr = std::min(dMax, std::max(dMin, dRef));
    const double sa = std::min(sMax, std::max(sMin, sAct)), sr = std::min(sMax, std::max(sMin, sRef));

    const bool depthsKnown = dMax > kZeroBelow;
    const double depthRatio = RatioOrOne(depthsKnown ? 1 - std::pow(1 - dw / dMax, 2.7) : 0,
                                         depthsKnown ? 1 - std::pow(1 - dr / dMax, 2.7) : 0, state);
    const bool speedsKnown = sMax > kZeroBelow;
    const double speedRatio = RatioOrOne(speedsKnown ? 0.6 + 0.4 * std::sqrt(sa / sMax) : 0,
                                         speedsKnown ? 0.6 + 0.4 * std::sqrt(sr / sMax) : 0, state);
    const double w = ValueAt(process, "OP_DIST_SURF_BURIAL_COEFF", classIndex, "U_FRACTION") * depthRatio * speedRatio;

    static const struct {
        const char* level;
        double share;
        bool towardOne;
    } kLevels[] = {
        {"BURY_-30%", -0.3, false}, {"BURY_-20%", -0.2, false}, {"BURY_-10%", -0.1, false},
        {"BURY_NORMAL", 0, false},  {"BURY_+10%", 0.1, true},   {"BURY_+20%", 0.2, true},
        {"BURY_+30%", 0.3, true},
    };
    for (const auto& row : kLevels)
        if (level == row.level) return std::max(0.0, std::min(1.0, w + row.share * (row.towardOne ? 1 - w : w)));
    AppMessageBox("MB_BAD_LEVEL_CHOICE", level.c_str(), nullptr, 0, 0);
    return -1.0;
}

int ResDisturbSurface(CSegStateVars& state, CResiduePtrArray& residues, double depth) {
    CSubObj* process = state.process;
    const double disturbed = ValueAt(process, "OP_PERC_SURF_DIST", 0, "U_FRACTION");
    if (depth <= 0.1 || disturbed <= 0.01) return 1;
    const std::string tillage = process ? GetParamStr("OP_TILLAGE_TYPE", process, 0) : std::string();
    const bool throwing = CoeffFlagSet(state.owner, "ERV_COEFF_USE_RES_THROWING");
    for (int i = 0; i < residues.GetSize(); ++i) {
        CResidue& record = *residues[i];
        if (record.residueClass == "RES_PAM") {
            PamSurfaceUpdate(record, disturbed, state.coverAggregation);
            continue;
        }
        const std::string& density = record.densityClass;
        const bool surfaceReturns =
            density != "RES_DEN_ROOTS_ACTIVE" && density != "RES_DEN_ROOTS_WOODY" && density != "RES_DEN_HUMUS";
        const double surface =
            surfaceReturns ? ValueAt(process, "OP_DIST_SURF_SURFACE_COEFF", record.classIndex, "U_FRACTION") : 0;
        const double buried = ResBurialFraction(state, record.classIndex, depth, state.burialLevel);
        if (buried < 0) return -1;
        int result = 0;
        if (!throwing || buried <= disturbed) {
            result = ResTillageRedistribute(tillage, buried, surface, disturbed, state, record, depth);
        } else {
            // The thrown share is buried over the whole area first; the second pass buries what
            // is still to be buried of the flat mass that is left.
            const double flat = record.mass[1];
            const double thrown = (1 - disturbed + buried) * 0.5;
            const double soilDensity = ResPreviousDensity(state);
            const double thrownDepth = std::max(1.0, (1 - soilDensity + 0.45) * disturbed * depth * thrown);
            result = ResTillageRedistribute(kInversion, thrown * buried, 0, 1, state, record, thrownDepth);
            if (result >= 0) {
                const double left = record.mass[1];
                const double second =
                    left > kZeroBelow ? std::min(1.0, buried * flat * (1 - thrown * buried) / left) : 0;
                result = ResTillageRedistribute(tillage, second, surface, disturbed, state, record, depth);
            }
        }
        if (result < 0) return -1;
    }
    return 1;
}

int ResTillageRedistribute(const std::string& tillage, double buried, double surface, double disturbed,
                           CSegStateVars& state, CResidue& record, double depth) {
    const int layers = state.layerCount;
    double total = 0;
    for (int i = 0; i < record.mass.GetSize(); ++i) total += MassAt(record, i);
    if (total < kZeroBelow) return 1;
    const double intensity = ResCoeff(state.owner, "ERV_COEFF_TILLAGE_BIOMASS_REDIST_INTENSITY");

    Zone z;
    const ResTillageZone size = ResTillageZoneOf(depth, layers);
    const int zoneEnd = size.layers + 2;
    z.n = size.sublayersPerLayer;
    z.count = z.n * size.layers;
    if (z.count <= 0) return 0;
    z.curve = CurveOf(tillage);
    if (z.curve == Curve::Unknown) {
        if (ResidueRunFirstNote("MB_UNKNOWN_TILLAGE:" + tillage))
            AppMessageBox("MB_UNKNOWN_TILLAGE", tillage.c_str(), nullptr, 0, 0);
        return -1;
    }
    z.h = 1.0 / z.n;
    z.depth = depth;
    z.x0 = depth > kZeroBelow ? z.h / depth : z.h;
    SizeScratch(state, z.count);
    z.s = state.tillSublayers.GetData();
    CFloatArray& positions = state.tillPositions;
    const bool masc = state.mascDo && record.masc && record.name.find("MASC") != std::string::npos;
    static const MascComponent kMineral = MascComponentFromName("MINERAL_ALL");

    for (int p = 0; p < layers; ++p) positions[p] = 0;
    positions[0] = masc ? 0 : MassAt(record, 0);
    double zoneMass = 0;
    for (int p = 2; p < zoneEnd; ++p) {
        const double t = masc ? MascLAComponentAt(*record.masc->excessClass, p, kMineral) : MassAt(record, p);
        positions[p] = t;
        zoneMass += t;
        for (int j = 0; j < z.n; ++j) z.s[(p - 2) * z.n + j] = t / z.n;
    }

    double loss = 0;
    if (!masc) {
        const double flat = MassAt(record, 1);
        double flatAfter = (1 - buried) * flat + surface * zoneMass;
        if (record.minFlatMass > kZeroBelow) flatAfter = std::max(record.minFlatMass, flatAfter);
        // The zone gives at most what it holds, and the surface takes only what was given.
        flatAfter = std::min(flatAfter, flat + zoneMass);
        positions[1] = flatAfter;
        z.moved = flat - flatAfter;
        if (depth > layers - 2) {
            const double held = (layers - 2) / depth;
            loss = (1 - held) * z.moved;
            z.moved *= held;
        }
    }
    if (z.curve == Curve::Inversion) std::reverse(z.s, z.s + z.count);
    double target = z.moved - loss;
    for (int k = 0; k < z.count; ++k) target += z.s[k];

    const double top = z.G(z.x0) * z.moved;
    if (top < 0 && -top > z.s[0]) {
        z.shortfall = std::fabs(z.s[0] + top);
        z.topTaken = z.s[0];
        z.s[0] = 0;
    } else {
        z.topTaken = std::max(0.0, -top);
        z.s[0] += top;
    }
    const bool inversion = z.curve == Curve::Inversion;
    if (state.tillageRedistMethod == kRedistOld) {
        RedistributeOld(z, inversion, state.tillageIntroMethod);
    } else if (state.tillageRedistMethod == kRedistNew) {
        RedistributeNew(z, inversion, state.tillageIntroMethod, intensity, z.s + z.count);
    }

    double sum = 0;
    for (int k = 0; k < z.count; ++k) sum += z.s[k];
    if (sum > kZeroBelow && !FloatEqualTol(sum, target, -0.01))
        for (int k = 0; k < z.count; ++k) z.s[k] *= target / sum;
    for (int p = 2; p < zoneEnd; ++p) {
        double layer = 0;
        for (int j = 0; j < z.n; ++j) layer += z.s[(p - 2) * z.n + j];
        positions[p] = layer;
    }

    if (masc) {
        ExchangeMasc(state, record, zoneEnd, positions);
        return 1;
    }
    if (!FloatEqualTol(positions[1], record.mass[1], -0.01))
        UpdateFlatCover(record, positions[1], disturbed, state.coverAggregation);
    ResLayersMixPartial(zoneEnd, record, state, disturbed, positions);
    return 1;
}

int ResLoosenedDepthMix(CSegStateVars& state, CResiduePtrArray& residues, double buried, double density) {
    const double depth =
        std::max(1, static_cast<int>((density - 0.45) / 0.55 * (state.depthToSumBuriedRes - 1) + 1 + 0.5));
    for (int i = 0; i < residues.GetSize(); ++i) {
        CResidue& record = *residues[i];
        if (record.residueClass == "RES_PAM") {
            record.mass[1] = 0;
            record.coverFactor[1] = 1;
            continue;
        }
        if (ResTillageRedistribute(kMixInv, buried, 0, 1, state, record, depth) < 0) return -1;
    }
    return 1;
}

double ResTillDepthBiomassPerInch(const CSegStateVars& state, const CResiduePtrArray& residues, double depth) {
    if (depth < 1e-5) return 0;
    const double inches = std::min(static_cast<double>(state.layerCount - 2), depth);
    const int whole = static_cast<int>(inches);
    const double part =
        whole < 1 ? inches : (static_cast<int>(inches * 100) % static_cast<int>(whole * 100)) / 100.0;
    double normal = 0, roots = 0;
    for (int i = 0; i < residues.GetSize(); ++i) {
        const CResidue& record = *residues[i];
        if (state.mascDo && record.name == "MASC") continue;
        double mass = 0;
        for (int p = 2; p <= whole + 1; ++p) mass += MassAt(record, p);
        if (part > 1e-5) mass += part * MassAt(record, whole + 2);
        if (record.densityClass == "RES_DEN_NORMAL") normal += mass;
        if (record.densityClass == "RES_DEN_ROOTS_ACTIVE" || record.densityClass == "RES_DEN_ROOTS_WOODY")
            roots += mass;
    }
    const double live = state.liveVegetation ? ResLiveRootMass(state) * 1.65 * CumulativeDepthFraction(inches) : 0;
    return (roots + normal + live) / inches;
}
