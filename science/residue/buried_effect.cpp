// The buried-residue effect, cover and subsurface calculations of one residue list and day
// state. Coefficients are read once per run and kept in the day state, so that the daily calls
// read none.
#include "science/residue/buried_effect.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/residue/res_daily_decomp.h"
#include "science/residue/soil_pools.h"
#include "science/common/model_coeffs.h"
#include "science/vegetation/daily/veg_instance.h"
#include "science/common/seg_day_helpers.h"
#include "science/residue/residue_state.h"

namespace {

// Turns the masses held in residue records into the sums the daily calculations need: flat cover,
// buried effect, standing stems and canopy. In a record, position 0 is the standing mass, position
// 1 the flat mass, and the buried layers start at 2. The factor beside a mass scales it down where
// the material lies unevenly. The mixing functions keep that factor current, and the sums multiply
// it back in. ResDailySumsCoeffsRead has to run for the state's owner before the daily sums can
// use cached coefficients; otherwise they read them on each call.
constexpr double kEffectScale = 0.951;
constexpr double kEffectStartSpan = 0.04755;  ///< 0.951 - 0.90345
// Capping the exponent keeps the effect above zero, so that a logarithm taken of it stays finite.
constexpr double kMaxEffectExponent = 700;
constexpr double kLooseDensity = 0.45;
// Masses below this count as none wherever a ratio would divide by them.
constexpr double kTinyMass = 1e-5;


bool IsNormalOrHumus(const CResidue& record) {
    return ResTextIs(record.densityClass, "RES_DEN_NORMAL") || ResTextIs(record.densityClass, "RES_DEN_HUMUS");
}
bool IsRoots(const CResidue& record) {
    return ResTextIs(record.densityClass, "RES_DEN_ROOTS_ACTIVE") || ResTextIs(record.densityClass, "RES_DEN_ROOTS_WOODY");
}

/// Sum of factor x mass over the positions 2 .. n + 1.
double LayerSum(const CResidue& record, int n) {
    // An array too short for the positions is the array's invalid-argument error.
    static_cast<void>(record.coverFactor[n + 1]);
    static_cast<void>(record.mass[n + 1]);
    const double* factor = record.coverFactor.GetData();
    const double* mass = record.mass.GetData();
    double sum = 0;
    for (int j = 2; j <= n + 1; ++j) sum += factor[j] * mass[j];
    return sum;
}

/// The cover length value of a residue class; false for a class outside the table.
bool CoverLengthValue(const std::string& residueClass, double& value) {
    // A class with the value 0 still counts as known: its flat mass enters the average and pulls
    // it down, while an unlisted class ends the calculation.
    static const struct {
        std::string_view name;
        double value;
    } kTable[] = {
        {"RES_SOYBEANS", 0.15}, {"RES_WHEAT", 0.15},   {"RES_CORN", 0.3},       {"RES_WOODY", 0.3},
        {"RES_GRAVEL", 0},      {"RES_BLANKET", 0},    {"RES_PAM", 0},          {"RES_ROTHC_HUM", 0},
        {"RES_ROTHC_BIO", 0},
    };
    for (const auto& row : kTable) {
        if (ResTextIs(residueClass, row.name)) {
            value = row.value;
            return true;
        }
    }
    return false;
}

/// The cumulative share of buried material below the relative depth z (0 .. 1).
double BurialCurveShareBelow(double z) {
    static const double kDepth[] = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
    static const double kShare[] = {1.0, 0.7132, 0.3832, 0.1332, 0.0332, 0.0};
    for (int s = 0; s < 5; ++s) {
        const double top = kDepth[s], bottom = kDepth[s + 1];
        const bool fromTop = z >= top || FloatEqualTol(z, top, -0.01);
        const bool toBottom = z <= bottom || FloatEqualTol(z, bottom, -0.01);
        // Linear between the two table points: z = 0.3 lies halfway from 0.2 to 0.4, giving 0.7132
        // - 0.33 x 0.5 = 0.5482.
        if (fromTop && toBottom) return kShare[s] + (kShare[s + 1] - kShare[s]) * (z - top) / (bottom - top);
    }
    // Only a depth outside the table gets here: above the surface everything lies below it, past
    // the bottom nothing does.
    return z < 0 ? 1.0 : 0.0;
}

// The cache counts only for the owner it was read for, so a state given another owner falls back
// to reading the coefficients.
bool CoeffsCached(const CSegStateVars& state) { return state.owner && state.resDay.sumsOwner == state.owner; }

bool UseBurialDepthAdjust(const CSegStateVars& state) {
    if (CoeffsCached(state)) return state.resDay.useBurialDepthAdjust;
    return ResCoeffInt(state.owner, "ERV_COEFF_USE_BURIAL_DEPTH_ADJUST") != 0;
}

double SlopeRootEffectCoeff(const CSegStateVars& state) {
    if (CoeffsCached(state)) return state.resDay.slopeRootEffectCoeff;
    // The live roots' fall-back coefficient is read through the slope's coefficients on either owner.
    return SlopeModelCoeffOr(state.owner, "ERV_COEFF_SLOPE_ROOT_RES_EFF_COEFF", nullptr, 0);
}

/// The exponent of the stem count in the standing canopy's roughness sum.
double CanopyNPower(const CSegStateVars& state) {
    if (CoeffsCached(state)) return state.resDay.canopyNPower;
    return ResCoeffChoice(state.owner, "ERV_COEFF_HOW_CALC_N_TOTAL") == "ERV_COEFF_HOW_CALC_N_TOTAL_POWER" ? 1.5 : 1;
}

}  // namespace

void ResDailySumsCoeffsRead(CSegStateVars& state) {
    CResDayState& day = state.resDay;
    // Clearing the cache owner first makes the three helpers below read the coefficients afresh
    // instead of returning the old cached values. The owner is set again last, once all three are
    // stored.
    day.sumsOwner = nullptr;
    day.useBurialDepthAdjust = UseBurialDepthAdjust(state);
    day.slopeRootEffectCoeff = SlopeRootEffectCoeff(state);
    day.canopyNPower = CanopyNPower(state);
    day.sumsOwner = state.owner;
}

// Rounds to the nearest whole layer and keeps the result from 1 to layers - 2, because the sums
// reach position n + 1, which must stay within the layers. With 12 layers, 3.4 gives 3 and 15
// gives 10, whose last position is 11.
int ResLayerDepth(double inches, int layers) {
    const int n = static_cast<int>(std::floor(inches + 0.5));
    return std::clamp(n, 1, std::max(1, layers - 2));
}

// The two RothC records are recognised by address, so the caller must pass the listed record
// itself and not a copy. The other exclusions go by name and apply only while their mode is on.
bool ResSkippedInSums(const CResidue& record, const CSegStateVars& state) {
    if (state.rothc && (&record == state.rothcHumusRecord || &record == state.rothcBiomassRecord)) return true;
    if (state.cqestr && ResTextIs(record.name, "CQESTR")) return true;
    return state.mascDo && record.name.find("MASC") != std::string::npos;
}

// Falls exponentially with x below the join. Above it a second curve takes over, so that x = 0,
// where e is 0.951, gives exactly 1. The two meet only while kEffectStartSpan equals kEffectScale
// less the join, so these constants must change together.
double BuriedResEffect(double x) {
    const double e = kEffectScale * std::exp(-std::min(kMaxEffectExponent, x));
    if (e < kBuriedEffectJoin) return e;
    return std::exp(std::log(kBuriedEffectJoin) * (kEffectScale - e) / kEffectStartSpan);
}

double BuriedResMassForEffect(const CResidue& record, double y, double g) {
    if (!(record.buriedEffectCoeff > kZeroBelow)) return 0;
    // Undoes the upper curve of BuriedResEffect first, so that the plain exponential can be
    // inverted below. An effect of 1 becomes 0.951 here and then a mass of 0.
    if (y > kBuriedEffectJoin) y = kEffectScale - std::log(y) * kEffectStartSpan / std::log(kBuriedEffectJoin);
    return -std::log(y / kEffectScale) * g / record.buriedEffectCoeff;
}

double ResPreviousDensity(const CSegStateVars& state) {
    CAttr* density = state.densityAttr;
    if (CSubObj::IsType(state.owner, "SLOPE")) {
        // The density comes from the day before; the first day has none and takes the initial
        // density.
        if (state.dayIndex > 0)
            return density ? density->GetFloat(state.dayIndex - 1, state.segment, kVariantInterval, nullptr)
                           : kLooseDensity;
        return state.initDensityAttr ? state.initDensityAttr->GetFloat(state.segment, 0, kVariantInterval, nullptr)
                                     : kLooseDensity;
    }
    if (CSubObj::IsType(state.owner, "COMBO_OBJ") && density) {
        if (state.comboDay > 0) return density->GetFloat(state.comboDay - 1, 0, kVariantInterval, nullptr);
        const int count = density->GetCount();
        // In a rotation the day before the first is the last day of the cycle.
        if (state.rotation && count > 0) return density->GetFloat(count - 1, 0, kVariantInterval, nullptr);
    }
    return kLooseDensity;
}

double ResDensityFactor(const CResidue& record, const CSegStateVars& state) {
    if (!ResTextIs(record.densityClass, "RES_DEN_NORMAL")) return 1;
    return std::pow(ResPreviousDensity(state), record.densityCoeff);
}

// Replaces the buried masses after a disturbance of the share x of the area. The effect is
// averaged over the undisturbed and disturbed shares, then turned back into the evenly spread mass
// that would have the same effect. That mass over the actual one gives the factor.
void ResLayersMixPartial(int count, CResidue& record, const CSegStateVars& state, double x,
                         const CFloatArray& newMass) {
    // With the whole area disturbed the new mass lies evenly, so the factor starts again at 1.
    if (x > 0.99999) {
        for (int i = 2; i < count; ++i) {
            record.mass[i] = newMass[i];
            record.coverFactor[i] = 1.0;
        }
        return;
    }
    const double g = ResDensityFactor(record, state);
    const double k = g > kZeroBelow ? record.buriedEffectCoeff / g : 0;
    for (int i = 2; i < count; ++i) {
        const double old = record.mass[i], added = newMass[i];
        const double w = BuriedResEffect(k * old) * (1 - x) + BuriedResEffect(k * added) * x;
        const double uniform = BuriedResMassForEffect(record, w, g);
        const double ratio = uniform < kTinyMass || added < kTinyMass ? 1 : uniform / added;
        // Weighted by mass between new and old material: 100 added at a ratio of 0.8 to an old 100
        // at factor 1 gives (80 + 100) / 200 = 0.9. The old mass is needed here, so it is
        // overwritten only afterwards.
        record.coverFactor[i] = added < kTinyMass
                                    ? 1.0
                                    : (std::min(1.0, ratio) * added + record.coverFactor[i] * old) / (added + old);
        record.mass[i] = added;
    }
}

// Works back from an effect to the cover that causes it, then to the flat mass that gives this
// cover. Where either step can't be inverted, such as at full cover, it falls back to a cover of 0
// or to the actual mass.
void ResFlatFactorUpdate(CResidue& record, double value, double effect, double k) {
    const double old = record.mass[1], a = record.coverMassCoeff;
    const double cover = k > kZeroBelow && effect > kZeroBelow ? -std::log(effect) / k : 0;
    const double mass = std::fabs(a) > kZeroBelow && 1 - cover > kZeroBelow ? std::log(1 - cover) / -a : value;
    const double ratio = value < kTinyMass ? 1 : mass / value;
    const double factor = value + old < kTinyMass ? 1 : (ratio * value + record.coverFactor[1] * old) / (value + old);
    record.mass[1] = value;
    record.coverFactor[1] = std::min(1.0, factor);
}

double ResLiveRootMass(const CSegStateVars& state) {
    CAttr* roots = state.rootMassAttr;
    if (!roots) return 0;
    if (CSubObj::IsType(state.owner, "COMBO_OBJ")) return roots->GetFloat(state.comboDay, 0, kVariantInterval, nullptr);
    return roots->GetFloat(state.dayIndex, state.segment, kVariantInterval, nullptr);
}

double ResFlatCoverSum(const CResiduePtrArray& residues, double& flatMass, double& meanCoeff) {
    double total = 0, exponent = 0;
    for (int i = 0; i < residues.GetSize(); ++i) {
        const CResidue& record = *residues[i];
        if (ResTextIs(record.name, "CQESTR")) continue;
        total += record.mass[1];
        // Exponents are added rather than covers, so overlapping pieces are not counted twice: two
        // of 0.5 give 1 - exp(-1) = 0.632, not 0.787.
        exponent += record.coverMassCoeff * record.mass[1] * record.coverFactor[1];
    }
    flatMass = total;
    // Weighted so that the mean coefficient times the total mass gives the summed exponent again.
    meanCoeff = total > kZeroBelow ? exponent / total : 0;
    return exponent < 50 ? 1 - std::exp(-exponent) : 1.0;
}

void ResSubsurfaceSums(double& biomass, double& roots, double& buried, double& exponent, double density,
                       CSegStateVars& state, const CResiduePtrArray& residues) {
    biomass = roots = buried = exponent = 0;
    const int layers = state.layerCount;
    double depth = state.depthToSumBuriedRes;
    if (UseBurialDepthAdjust(state)) {
        const double previous = ResPreviousDensity(state);
        // The depth grows linearly with density, from 1 at 0.45 to the full depth at 1.0. For a
        // full depth of 3, a density of 0.725 gives 0.275 / 0.55 x 2 + 1 = 2.
        state.burialDepth = (previous - kLooseDensity) / 0.55 * (state.depthToSumBuriedRes - 1) + 1;
        depth = state.burialDepth;
    }
    const int n = ResLayerDepth(depth, layers);
    const int r = ResLayerDepth(state.depthToSumRoots, layers);

    for (int i = 0; i < residues.GetSize(); ++i) {
        const CResidue& record = *residues[i];
        if (ResSkippedInSums(record, state)) continue;
        const bool normal = IsNormalOrHumus(record), rootRecord = IsRoots(record);
        const double g = normal ? std::pow(density, record.densityCoeff) : 1;
        const int count = rootRecord ? r : n;
        // Root records are averaged over their own depth, so the sums add means per layer and not
        // total masses.
        const double mean = LayerSum(record, count) / count;
        // A density of 0 gives no density factor: the record then adds no effect.
        if (g > kZeroBelow) exponent += record.buriedEffectCoeff * mean / g;
        biomass += mean;
        if (normal) buried += mean;
        if (rootRecord) roots += mean;
    }

    if (!state.liveVegetation) return;
    // The live root mass is reduced to its share within the top r layers and divided by r, to
    // match the layer means above.
    const double live = ResLiveRootMass(state) * 1.65 * CumulativeDepthFraction(r) / r;
    const double coeff = state.rootRecord ? state.rootRecord->buriedEffectCoeff : SlopeRootEffectCoeff(state);
    exponent += coeff * live;
    biomass += live;
    roots += live;
}

void ResStandingCanopy(const CSegStateVars& state, const CResiduePtrArray& residues, double& stems,
                       double& ridgeHeight, double& canopyCover, double& canopyHeight) {
    // An empty list leaves the four outputs as the caller set them.
    if (residues.GetSize() == 0) return;
    const double power = CanopyNPower(state);
    const CVegInstance* instance = state.vegInstance;
    const double maxBiomass = instance ? instance->maxBiomassFraction : 1;
    const double multiplier = instance ? instance->biomassScale : 1;

    double stemSum = 0, ridge = 0, uncovered = 1, coverSum = 0, heightSum = 0;
    for (int i = 0; i < residues.GetSize(); ++i) {
        const CResidue& record = *residues[i];
        if (state.cqestr && ResTextIs(record.name, "CQESTR")) continue;
        const double standing = record.mass[0], reference = record.referenceStandingMass;
        if (reference > 1e-4) {
            stemSum += std::pow(record.stemCount * standing / reference, power);
            ridge += record.ridgeHeight * standing / reference;
        }
        const double* curve = record.canopyCurve;
        // A record without a usable curve still adds stems and ridge height, but no canopy.
        if (!(curve[6] + curve[7] > kZeroBelow)) continue;
        const double x = maxBiomass > kZeroBelow ? standing / maxBiomass : 0;
        double cover = CurveTwoThirdsPower(curve[0], curve[1], curve[2], curve[3], curve[4], curve[5], 0, x,
                                           curve[6], curve[7]) *
                       multiplier / 100;
        if (cover > 1.0000001) cover = 1;
        if (cover < 0) cover = 0;
        // Covers overlap at random: two of 0.5 leave 0.25 open, a cover of 0.75. The height below
        // is weighted by the plain sum of covers instead.
        uncovered *= 1 - cover;
        coverSum += cover;
        heightSum += record.canopyHeight * cover;
    }
    // The root undoes the power: two records of 10 stems give 20 with power 1 and about 15.9 with
    // power 1.5.
    stems = std::pow(stemSum, 1 / power);
    ridgeHeight = ridge;
    canopyCover = 1 - uncovered;
    canopyHeight = coverSum > 1e-4 ? heightSum / coverSum : 0;
}

double CalcSurfCovLengthVal(const CResiduePtrArray& residues) {
    double flat = 0, weighted = 0;
    for (int i = 0; i < residues.GetSize(); ++i) {
        const CResidue& record = *residues[i];
        if (ResTextIs(record.name, "CQESTR")) continue;
        double value = 0;
        if (!CoverLengthValue(record.residueClass, value)) {
            if (ResidueRunFirstNote("MB_UNRECOGNIZED_GENERAL:" + record.residueClass))
                AppMessageBox("MB_UNRECOGNIZED_GENERAL", "residueClass", "CalcSurfCovLengthVal()", 0, 0);
            // One unknown class ends the whole calculation with -1, even if its flat mass is 0;
            // the message appears only the first time in a run.
            return -1;
        }
        flat += record.mass[1];
        weighted += record.mass[1] * value;
    }
    return flat >= 1e-4 ? weighted / flat : 0;
}

// Inserting into the set both records the note and tells whether it is new.
bool ResidueRunFirstNote(const std::string& note) { return ResidueState::Get().runNotes.insert(note).second; }

void ResidueRunNotesReset() { ResidueState::Get().runNotes.clear(); }

void BurialCurveDistribute(int n, double* sublayers, double v) {
    for (int i = 0; i < n; ++i) {
        const double top = static_cast<double>(i) / n, bottom = static_cast<double>(i + 1) / n;
        // Adds to what the sublayers already hold, so the caller clears them if needed. The
        // differences sum to v: with n = 5 and v = 100 they are 28.68, 33, 25, 10 and 3.32.
        sublayers[i] += v * (BurialCurveShareBelow(top) - BurialCurveShareBelow(bottom));
    }
}
