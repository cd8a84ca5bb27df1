// MASC and the bulk-density accounting of the daily residue calculation: the set-up of both
// forms, the daily aggregate turnover layer by layer, the live-root part of the biomass term
// without MASC and the MASC sums of a day. The day's work reads the pools through parsed
// selectors and allocates nothing.
#include "science/residue/res_masc.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "science/common/constants.h"
#include "science/common/layer_controls.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/residue/res_daily_decomp.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/buried_effect.h"
#include "science/residue/soil_pools.h"

namespace {

/// Pounds per acre of a one-inch layer per g/cm3 of bulk density.
constexpr double kLayerMassPerDensity = 226613.531863;
// Stands in for a density outside 1 to 2.65 g/cm3, which includes the 0 read for a null soil.
constexpr double kStandInDensity = 1.35;
// Clay percent above which the daily rates stop changing: 60 percent clay gives the same rate as
// 50.
constexpr double kClayCap = 50;

// The selector is parsed from its name on the first call and kept, so the layer loops below do no
// text work.
const MascComponent& Mineral() {
    static const MascComponent component = MascComponentFromName("MINERAL_ALL");
    return component;
}

// A null soil reads 0, so the callers need no check of their own.
double SoilValue(CSubObj* soil, const char* name, const char* unit) {
    return soil ? ValueOr(GetParamIfListed(name, soil), 0, unit, 0) : 0;
}

/// The layers of the state's accounting, clamped into 2 .. L - 1.
void AccountingLayers(const CSegStateVars& state, int& first, int& last) {
    // Index 2 is the top soil layer. With 20 layers and state bounds 2 and 22 the range is 2 ..
    // 19. If first comes out above last, the loops over the range run zero times and their sums
    // stay 0.
    first = std::max(2, state.mascTopLayer);
    last = std::min(state.layerCount - 1, state.mascBottomLayer);
}

/// w[0] = w[1] = 0 and w[j] = F(j - 1) - F(j - 2), F the cumulative root depth fraction.
void DepthWeights(CSegStateVars& state) {
    // The differences telescope, so the weights add up to F(layers - 2) - F(0). Layer 2 gets F(1)
    // - F(0), layer 3 gets F(2) - F(1).
    const int layers = state.layerCount;
    state.depthWeights.SetSize(layers);
    for (int j = 0; j < layers; ++j)
        state.depthWeights[j] = j < 2 ? 0 : CumulativeDepthFraction(j - 1) - CumulativeDepthFraction(j - 2);
}

/// The five sediment classes of the soil: fraction and composition of each.
struct SoilClasses {
    CFloatArray fractions, clay, silt, sand, organic;
};

// Sand is not read but taken as 100 - clay - silt. The arrays are sized to 5 before the call
// because the set-up indexes classes 3 and 4 directly.
SoilClasses SoilClassesOf(CSubObj* soil) {
    const double clay = SoilValue(soil, "CLAY", "U_PERCENT");
    const double silt = SoilValue(soil, "SILT", "U_PERCENT");
    const double organic = SoilValue(soil, "ORGANIC_MATTER", "U_PERCENT");
    SoilClasses classes;
    for (CFloatArray* array : {&classes.fractions, &classes.clay, &classes.silt, &classes.sand, &classes.organic})
        array->SetSize(5);
    SedClassDistribution(100 - clay - silt, silt, clay, organic, classes.fractions, classes.clay, classes.silt,
                         classes.sand, classes.organic);
    return classes;
}

/// What both forms read of the MASC coefficients, whatever their source.
struct MascCoefficients {
    // FromControls fills this struct by position, so a member added, removed or moved here must be
    // matched there. Many neighbours share a type, and the compiler would not notice a swap.
    int rotationEquil = 0;
    int topLayer = 1, bottomLayer = 21;
    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, h = 0, hMin = 0, i = 0, j = 0, k = 0, oa = 0;
    double gSlope = 0, gOffset = 0, oySlope = 0, oyOffset = 0;
    double impactDepth = 0, smallSizeMult = 0, largeSizeMult = 0;
};

// The values must stand in the exact member order of MascCoefficients; the combination form
// assigns the same members by name instead.
MascCoefficients FromControls(const CMASCControlsClass& m) {
    return {m.rotationEquil, m.topLayer, m.bottomLayer, m.coeffA, m.coeffB, m.coeffC, m.coeffD, m.coeffE, m.coeffF,
            m.coeffH, m.coeffHMin, m.coeffI, m.coeffJ, m.coeffK, m.coeffOA, m.gSlope, m.gOffsetYears, m.oySlope,
            m.oyYearsOffset, m.surfResImpactDepth, m.smallAggSizeMult, m.largeAggSizeMult};
}

/// A rate of 0 for a non-positive denominator is reported once per run.
double RateReported(double slope, double clay, double offset) {
    // This repeats the denominator of ResMascDailyRate, cap included, so that the message appears
    // exactly when that function returns 0. Both must change together. The first-note call comes
    // second in the test below, so a valid rate does not use up the single message; the G and OY
    // rates share it.
    const double denominator = (slope * std::min(clay, kClayCap) + offset) * kYearDays;
    if (!(denominator > 0) && ResidueRunFirstNote("MB_RES_MASC_RATE_NOT_POSITIVE"))
        AppMessageBox("MB_RES_MASC_RATE_NOT_POSITIVE", nullptr, nullptr, 0, 0);
    return ResMascDailyRate(slope, clay, offset);
}

/// Steps 1 to 9 of the set-up, shared by both forms.
void SetUp(CSegStateVars& state, CResiduePtrArray& residues, const MascCoefficients& k, const ResMascSource& source,
           ResMascParams& params) {
    CSubObj* soil = source.soil;
    const double clay = SoilValue(soil, "CLAY", "U_PERCENT");
    const double silt = SoilValue(soil, "SILT", "U_PERCENT");
    const double organic = SoilValue(soil, "ORGANIC_MATTER", "U_PERCENT");
    // ResBulkDensitySetUp tests this flag and then keeps the coefficients and depth weights set
    // here, so the MASC set-up has to come before it.
    state.mascDo = 1;
    // The coefficients count soil layers from 1, while the arrays hold the top soil layer at index
    // 2; hence the shift by one. AccountingLayers clamps the result later.
    state.mascTopLayer = k.topLayer + 1;
    state.mascBottomLayer = k.bottomLayer + 1;
    params.rotationEquil = k.rotationEquil;
    params.coeffA = k.a, params.coeffB = k.b, params.coeffC = k.c, params.coeffD = k.d;
    params.coeffE = k.e, params.coeffF = k.f, params.coeffH = k.h, params.coeffHMin = k.hMin;
    params.coeffI = k.i, params.coeffJ = k.j, params.coeffK = k.k, params.coeffOA = k.oa;
    // A and B are kept in the state as well as in the params, as ResBulkDensitySetUp also does
    // when MASC is off.
    state.bulkDensityCoeffA = k.a;
    state.bulkDensityCoeffB = k.b;
    params.smallSizeMult = k.smallSizeMult;
    params.largeSizeMult = k.largeSizeMult;
    params.rateG = RateReported(k.gSlope, clay, k.gOffset);
    params.rateOY = RateReported(k.oySlope, clay, k.oyOffset);
    // Rounds to whole layers: 2.5 inches gives 3, 0.4 gives 0. With 0 no layer receives the extra
    // surface-residue weight.
    params.impactLayers = static_cast<int>(k.impactDepth + 0.5);
    params.smallDiameter = source.smallDiameter;
    params.largeDiameter = source.largeDiameter;
    params.maxManDepth = source.maxManDepth;
    DepthWeights(state);

    const SoilClasses classes = SoilClassesOf(soil);
    // Organic matter is a percent of the whole soil, but clay and silt are percents of the mineral
    // part. For a total of 300000 with 2 percent organic matter and 20 percent clay: om 6000,
    // mineral 294000, clay 58800.
    const double total = ResMascLayerSoilMass(SoilValue(soil, "NASIS_BULK_DENSITY_THIRD_BAR", "U_G_P_CM3"));
    const double om = total * organic / 100;
    const double mineral = total - om;
    const double clayMass = mineral * clay / 100, siltMass = mineral * silt / 100;
    const double sandMass = mineral - clayMass - siltMass;
    // Class 4 of the distribution supplies the large aggregates (VARLEN) and class 3 the small
    // ones (the free class's freeSmall).
    const double largeMineral = mineral * classes.fractions[4];
    const double smallMineral = mineral * classes.fractions[3];
    const double large[4] = {largeMineral * classes.clay[4], largeMineral * classes.silt[4],
                             largeMineral * classes.sand[4], largeMineral * classes.organic[4]};
    // The small classes hold no sand. The sand of class 3 is therefore not taken out below and
    // stays in the free class's sand.
    const double small[3] = {smallMineral * classes.clay[3], smallMineral * classes.silt[3],
                             smallMineral * classes.organic[3]};

    // The later steps reach the pools through state.mascRecord; while it is null, ResMascTurnover
    // returns at once and ResMascOrganicPercent gives 0.
    CResidue* record = AddHumusPoolRecord(residues, state, "MASC");
    state.mascRecord = record;
    CResMASCValsObj& masc = *record->masc;
    // Only the free and VARLEN classes are filled below; the excess class begins the simulation as
    // Clear leaves it and gains material through the daily transfers.
    for (CMascLAClass* la : {masc.freeClass, masc.excessClass, masc.varLenClass}) la->Clear();
    CMascLAClass& free = *masc.freeClass;
    CMascLAClass& varLen = *masc.varLenClass;
    CMascSAClass& freeSmall = *free.freeSmall;
    for (int j = 2; j < state.layerCount; ++j) {
        // The record's mass is the mineral part alone. The turnover divides by it for the
        // large-aggregate fraction, so organic matter must not be added here.
        record->mass[j] = mineral;
        record->coverFactor[j] = 1;
        varLen.clay[j] = large[0];
        varLen.silt[j] = large[1];
        varLen.sand[j] = large[2];
        varLen.omOY[j] = large[3];
        freeSmall.clay[j] = small[0];
        freeSmall.silt[j] = small[1];
        freeSmall.omOO[j] = small[2];
        // The free class takes the remainder, so that the classes of a layer together add up to
        // the soil's clay, silt, sand and organic matter. All of its organic remainder starts as
        // OY.
        free.clay[j] = clayMass - large[0] - small[0];
        free.silt[j] = siltMass - large[1] - small[1];
        free.sand[j] = sandMass - large[2];
        free.omOY[j] = om - large[3] - small[2];
    }
    // Indices 0 and 1 lie above the soil layers and carry no soil mass.
    for (int j = 0; j < 2; ++j) record->mass[j] = 0;
    // Organic matter per unit of mineral at the start. Steps 4, 9 and 10 of the turnover multiply
    // it by the current mineral to get the organic matter a class can hold. A class without
    // mineral gets 0, which also avoids the division.
    const double smallRatio = smallMineral > kZeroBelow ? small[2] / smallMineral : 0;
    free.freeSmall->ratio = smallRatio;
    masc.excessClass->freeSmall->ratio = smallRatio;
    varLen.ratio = largeMineral > kZeroBelow ? large[3] / largeMineral : 0;
}

/// The filling rule: from the sources in order, each above zero while less than the capacity
/// has been taken, min(capacity - taken, amount), the source lowered by it; the amount taken.
double Fill(double capacity, double* a, double* b, double* c = nullptr) {
    // With capacity 10 and sources 4, 3 and 8, it takes 4, 3 and 3, leaves 0, 0 and 5 and returns
    // 10. The order of the arguments is thus the priority of the sources.
    double taken = 0;
    // A class already at or over its capacity comes in with 0 or less and takes nothing; it gives
    // nothing back either.
    if (!(capacity > 0)) return 0;
    for (double* source : {a, b, c}) {
        if (!source || !(*source > kZeroBelow) || !(taken < capacity)) continue;
        const double part = std::min(capacity - taken, *source);
        *source -= part;
        taken += part;
    }
    return taken;
}

/// The share of the layers i .. i + 1 within the till depth t (layers): 1 when the whole layer
/// lies within it, the part within it, else 0.
double TillShare(int i, double tillDepth) {
    // Layer index 2 begins at depth 0. For a till depth of 2.5, layers 2 and 3 give 1, layer 4
    // gives 0.5 and layer 5 gives 0.
    const int above = i - 2;
    if (above + 1 <= tillDepth) return 1;
    if (tillDepth > above) return tillDepth - above;
    return 0;
}

/// The accounting-depth sums of step 8.
struct AcctSums {
    // All members start at 0, so an empty accounting range yields zero sums, and the users test
    // for a zero whole before dividing.
    double freeClay = 0, freeSilt = 0, freeSand = 0, freeFsa = 0, varLen = 0, freeEsa = 0, excess = 0;
    double excessFsa = 0, excessEsa = 0, freeOA = 0, freeFsaO = 0, excessOSum = 0, excessOA = 0;
    double varLenOY = 0, freeOY = 0, freeOAChange = 0, co2 = 0;
    double totalOY = 0, totalOA = 0, totalOB = 0, totalOO = 0;
    double small = 0, mineral = 0;
    double TotalOM() const { return totalOY + totalOA + totalOB + totalOO; }
};

// Reads the pools as they stand at the call, so its results depend on whether the day's turnover
// has already run. The selectors are static and parsed once.
AcctSums AccountingSums(const CSegStateVars& state, const CResMASCValsObj& masc) {
    static const MascComponent kOA = MascComponentFromName("OM_OA_ALL"), kOB = MascComponentFromName("OM_OB_ALL"),
                               kOY = MascComponentFromName("OM_OY_ALL"), kOO = MascComponentFromName("OM_OO_ALL"),
                               kOOsmall = MascComponentFromName("OM_OO"), kSum = MascComponentFromName("OM_SUM_ALL");
    const CMascLAClass& free = *masc.freeClass;
    const CMascLAClass& excess = *masc.excessClass;
    const CMascLAClass& varLen = *masc.varLenClass;
    int first = 0, last = 0;
    AccountingLayers(state, first, last);
    AcctSums s;
    for (int i = first; i <= last; ++i) {
        s.freeClay += free.clay[i];
        s.freeSilt += free.silt[i];
        s.freeSand += free.sand[i];
        s.freeOAChange += free.omOAChange[i];
        // The decomposed amounts are those the turnover last stored for each layer, not a running
        // total over days.
        s.co2 += free.omDecomposed[i] + excess.omDecomposed[i] + varLen.omDecomposed[i];
    }
    s.freeFsa = MascSAComponentSum(*free.freeSmall, first, last, Mineral());
    s.freeEsa = MascSAComponentSum(*free.excessSmall, first, last, Mineral());
    s.excessFsa = MascSAComponentSum(*excess.freeSmall, first, last, Mineral());
    s.excessEsa = MascSAComponentSum(*excess.excessSmall, first, last, Mineral());
    s.varLen = MascLAComponentSum(varLen, first, last, Mineral());
    s.excess = MascLAComponentSum(excess, first, last, Mineral());
    s.freeOA = MascLAComponentSum(free, first, last, kOA);
    s.freeFsaO = MascSAComponentSum(*free.freeSmall, first, last, kOOsmall);
    s.excessOSum = MascLAComponentSum(excess, first, last, kSum);
    s.excessOA = MascLAComponentSum(excess, first, last, kOA);
    s.varLenOY = MascLAComponentSum(varLen, first, last, kOY);
    s.freeOY = MascLAComponentSum(free, first, last, kOY);
    s.totalOY = s.freeOY + MascLAComponentSum(excess, first, last, kOY) + s.varLenOY;
    s.totalOA = s.freeOA + s.excessOA;
    s.totalOB = MascLAComponentSum(free, first, last, kOB) + MascLAComponentSum(excess, first, last, kOB);
    s.totalOO = MascLAComponentSum(free, first, last, kOO) + MascLAComponentSum(excess, first, last, kOO);
    // Only the first small-aggregate classes (excessSmall) of the free and excess classes count
    // here; the freeSmall sums stay separate, and the small-aggregate diameter uses the free one
    // as a limit.
    s.small = s.freeEsa + s.excessEsa;
    s.mineral = MascLAComponentSum(free, first, last, Mineral()) + s.varLen + s.excess;
    return s;
}

/// (share k + 1) d: an aggregate diameter from the share of its class.
double Diameter(double share, double multiplier, double native) { return (share * multiplier + 1) * native; }

}  // namespace

// Matches a part of the text, case-sensitive, in the order A, B, C, so the first one found wins.
// Other text gives kNone, for which the large-aggregate fraction stays 0.
ResAggMethod ResAggMethodOf(const std::string& text) {
    if (text.find("METHOD_A") != std::string::npos) return ResAggMethod::kA;
    if (text.find("METHOD_B") != std::string::npos) return ResAggMethod::kB;
    if (text.find("METHOD_C") != std::string::npos) return ResAggMethod::kC;
    return ResAggMethod::kNone;
}

// The inverse of a turnover time that grows linearly with clay. Slope 0.1, clay 60 and offset 5
// give 0.1 * 50 + 5 = 10 years, so the rate is 1 / (10 * kYearDays). A non-positive time gives 0,
// which stops the loss.
double ResMascDailyRate(double slope, double clay, double offsetYears) {
    const double denominator = (slope * std::min(clay, kClayCap) + offsetYears) * kYearDays;
    return denominator > 0 ? 1 / denominator : 0;
}

// The limits 1 and 2.65 themselves are accepted. A density of 0 is replaced by 1.35, giving about
// 305928 lb/ac for the layer.
double ResMascLayerSoilMass(double bulkDensity) {
    const double density = bulkDensity < 1 || bulkDensity > 2.65 ? kStandInDensity : bulkDensity;
    return density * kLayerMassPerDensity;
}

// Unless the flag is exactly 1, it returns false before touching the state, the residues or the
// params.
bool ResMascSetUp(CSegStateVars& state, CResiduePtrArray& residues, const CMASCControlsClass& controls,
                  const ResMascSource& source, ResMascParams& params) {
    if (controls.doCalc != 1) return false;
    SetUp(state, residues, FromControls(controls), source, params);
    return true;
}

// Does the same as ResMascSetUp with the coefficients read from an object by name. A null object,
// an unlisted flag or a flag other than 1 returns false with nothing changed.
bool ResMascSetUpCombo(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* mascObject,
                       const ResMascSource& source, ResMascParams& params) {
    if (!mascObject || !GetParamIfListed("MASC_DO_CALC", mascObject) || GetParamBool("MASC_DO_CALC", mascObject, 0) != 1)
        return false;
    auto number = [mascObject](const char* name, const char* unit = nullptr) {
        return ValueOr(GetParamIfListed(name, mascObject), 0, unit, 0);
    };
    MascCoefficients k;
    // -1 marks a rotation flag that the object does not list, as distinct from one that is listed
    // and off.
    k.rotationEquil = GetParamIfListed("MASC_ROTATION_EQUIL", mascObject)
                          ? GetParamBool("MASC_ROTATION_EQUIL", mascObject, 0)
                          : -1;
    // Both limits are always assigned here, so the struct's defaults of 1 and 21 do not apply in
    // this form. The casts cut off decimals.
    k.topLayer = static_cast<int>(number("MASC_TOP_LAYER_INCLUDE"));
    k.bottomLayer = static_cast<int>(number("MASC_BOTTOM_LAYER_INCLUDE"));
    k.a = number("MASC_COEFF_A"), k.b = number("MASC_COEFF_B"), k.c = number("MASC_COEFF_C");
    k.d = number("MASC_COEFF_D"), k.e = number("MASC_COEFF_E"), k.f = number("MASC_COEFF_F");
    k.h = number("MASC_COEFF_H"), k.hMin = number("MASC_COEFF_H_MIN"), k.i = number("MASC_COEFF_I");
    k.j = number("MASC_COEFF_J"), k.k = number("MASC_COEFF_K"), k.oa = number("MASC_COEFF_OA");
    k.gSlope = number("MASC_COEFF_G_SLOPE"), k.gOffset = number("MASC_COEFF_G_OFFSET_YEARS", "U_YEARS");
    k.oySlope = number("MASC_COEFF_OY_SLOPE"), k.oyOffset = number("MASC_COEFF_OY_YEARS_OFFSET", "U_YEARS");
    k.impactDepth = number("MASC_SURF_RES_IMPACT_DEPTH", "U_INCH");
    k.smallSizeMult = number("MASC_SMALL_AGG_SIZE_MULT"), k.largeSizeMult = number("MASC_LARGE_AGG_SIZE_MULT");
    SetUp(state, residues, k, source, params);
    return true;
}

// Needs state.mascDo to be settled already, since with MASC on only the flag and the aggregation
// method are set here.
bool ResBulkDensitySetUp(CSegStateVars& state, const CBDControlsClass& controls, CSubObj* soil,
                         ResMascParams& params) {
    if (controls.doCalc != 1) return false;
    state.resDay.bulkDensity = 1;
    params.aggMethod = ResAggMethodOf(controls.aggAdjMethod);
    // With MASC on, the coefficients and depth weights of its set-up stay in force, and the large
    // fraction comes from the daily turnover instead of a fixed initial value.
    if (state.mascDo) return true;
    DepthWeights(state);
    CSubObj* owner = state.owner;
    // Each coefficient goes to the params and the state in one assignment, so the two copies
    // cannot differ.
    params.coeffA = state.bulkDensityCoeffA = ResCoeff(owner, "ERV_COEFF_MASC_COEFF_A");
    params.coeffB = state.bulkDensityCoeffB = ResCoeff(owner, "ERV_COEFF_MASC_COEFF_B");
    params.coeffC = ResCoeff(owner, "ERV_COEFF_MASC_COEFF_C");
    // Method A alone needs the soil's class distribution; for the others the fraction is 0 and the
    // distribution is not computed.
    params.initialLargeFraction = params.aggMethod == ResAggMethod::kA ? SoilClassesOf(soil).fractions[4] : 0;
    return true;
}

// Organic matter as a percent of mineral plus organic matter over the accounting layers: mineral
// 294 and organic 6 give 2. Without a MASC record or any mass the answer is 0.
double ResMascOrganicPercent(const CSegStateVars& state) {
    if (!state.mascRecord || !state.mascRecord->masc) return 0;
    const AcctSums s = AccountingSums(state, *state.mascRecord->masc);
    const double whole = s.mineral + s.TotalOM();
    return whole > kZeroBelow ? s.TotalOM() / whole * 100 : 0;
}

// Works layer by layer in a fixed order: losses, fills, aggregate amounts, then transfers. The
// amounts of formation and loss rest on minerals read before the transfers, so moving a transfer
// earlier would change the results.
void ResMascTurnover(CSegStateVars& state, CResiduePtrArray& /*residues*/, const ResDecompDay& day) {
    CResidue* record = state.mascRecord;
    if (!record || !record->masc || !day.masc) return;
    const ResMascParams& k = *day.masc;
    CResDayState& r = state.resDay;
    const int layers = state.layerCount;
    const CFloatArray& residue = r.mascResidueInput;
    const CFloatArray& roots = r.mascRootInput;
    // On a day with neither pool mass nor input the pools, terms and sums are left as they are.
    double inputs = ResRecordMassTotal(*record) + r.mascFlatDecomp + r.mascLiveRootInput;
    for (int i = 0; i < layers; ++i) inputs += residue[i] + roots[i];
    if (!(inputs > kZeroBelow)) return;

    const double limit = day.limit;
    // Each factor is the fraction lost in the day under first-order decay. A rate of 0.01 with a
    // limit of 0.5 gives 1 - exp(-0.005), about 0.005; a limit of 0 stops the loss.
    const double fE = 1 - std::exp(-k.coeffE * limit);
    const double fG = 1 - std::exp(-k.rateG * limit);
    const double fOY = 1 - std::exp(-k.rateOY * limit);
    const double fOA = 1 - std::exp(-k.coeffOA * limit);
    const bool stirred = r.stir > kZeroBelow;
    // The disturbance depth is rounded to whole layers: 3.4 gives 3, so indices 2, 3 and 4 are
    // disturbed, provided there is any stir.
    const int disturbedLayers = static_cast<int>(std::floor(r.depth + 0.5));
    const double tillDepth = std::max(state.burialDepth, k.maxManDepth);
    const int row = state.dayIndex;
    // The day's sums are written only where the day index fits the columns; the turnover itself
    // runs either way.
    const bool sums = row >= 0 && row < state.largeBirth.GetSize();
    int first = 0, last = 0;
    AccountingLayers(state, first, last);

    CResMASCValsObj& masc = *record->masc;
    CMascLAClass& free = *masc.freeClass;
    CMascLAClass& excess = *masc.excessClass;
    CMascLAClass& varLen = *masc.varLenClass;
    CMascSAClass& freeEsa = *free.excessSmall;
    CMascSAClass& freeFsa = *free.freeSmall;
    CMascSAClass& excessEsa = *excess.excessSmall;
    CMascSAClass& excessFsa = *excess.freeSmall;
    for (int i = 2; i < layers; ++i) {
        const bool disturbed = stirred && i - 2 < disturbedLayers;
        // 1, 2: minerals and the day's input.
        const double mF = MascLAComponentAt(free, i, Mineral());
        // The minerals mF, mS and mE are held in locals because the capacities and transfer
        // amounts must refer to the layer before its moves.
        const double mS = MascSAComponentAt(freeEsa, i, Mineral());
        // The weight falls linearly with depth. With 4 impact layers it is 1, 0.75, 0.5 and 0.25
        // for indices 2 to 5, then 0. With 0 impact layers the test fails first and nothing is
        // divided by zero.
        const double w = i - 2 < k.impactLayers ? static_cast<double>(k.impactLayers - (i - 2)) / k.impactLayers : 0;
        const double s = w * residue[i];
        const double oaOld = free.omOA[i];
        // Residue counts once plus its weight: residue 100, weight 0.75 and J 0.5 give 87.5.
        // Yesterday's OA joins the pool, so it decays together with the new input.
        const double q = (s + residue[i]) * k.coeffJ + roots[i] * k.coeffK + oaOld;
        const double qDecomposed = fOA * q;
        // What survives the day's decay is handed out from here: step 4 draws first, step 10
        // second, and the rest becomes the new OA. Fill lowers this variable through its pointer.
        double placed = q - qDecomposed;
        // 3: the free class's losses.
        const double freeLossOB = fE * free.omOB[i], freeLossOY = fOY * free.omOY[i];
        // The losses are computed before the pools are lowered and then summed into omDecomposed,
        // so the pools and the reported loss agree.
        const double esaLoss = fG * freeEsa.omOO[i], fsaLoss = fG * freeFsa.omOO[i];
        free.omOB[i] -= freeLossOB;
        free.omOY[i] -= freeLossOY;
        freeEsa.omOO[i] -= esaLoss;
        freeFsa.omOO[i] -= fsaLoss;
        free.omDecomposed[i] = qDecomposed + freeLossOB + freeLossOY + esaLoss + fsaLoss;
        // 4: the free second small-aggregate class fills.
        freeFsa.omOO[i] += Fill(freeFsa.ratio * MascSAComponentAt(freeFsa, i, Mineral()) - freeFsa.omOO[i], &placed,
                                &free.omOB[i], &free.omOY[i]);
        // 5, 6: disruption and the excess class's losses.
        const double d1 = disturbed ? k.coeffI * r.stir * mS : 0;
        const double mE = MascLAComponentAt(excess, i, Mineral());
        const double excessLossOB = fE * excess.omOB[i], excessLossOY = fOY * excess.omOY[i];
        excess.omOB[i] -= excessLossOB;
        excess.omOY[i] -= excessLossOY;
        // 7: the biomass term, formation and the losses of large aggregates.
        const double biomass = k.coeffA * s + k.coeffB * residue[i] + k.coeffB * roots[i] +
                               k.coeffC * state.depthWeights[i] * r.mascLiveRootInput;
        // Assigned, not added, and already containing the live-root part that ResBulkDensityRoots
        // adds in the form without MASC. Using both on one day would count the live roots twice.
        if (i < state.bulkDensityTerms.GetSize()) state.bulkDensityTerms[i] = biomass;
        // Formation is limited by either the free mineral or the biomass, whichever allows less.
        const double formed = std::min(k.coeffD * mF, biomass);
        const double naturalLoss = fE * mE;
        // The larger of a proportional and a minimum loss, but no more than is there. With H 0.01,
        // stir 10, mE 500 and minimum 8 the terms are 50 and 80, so 80 is lost; with mE 60 it is
        // 60.
        const double tillLoss = disturbed ? std::min(mE, std::max(k.coeffH * r.stir * mE, k.coeffHMin * r.stir)) : 0;
        // 8: the excess first small-aggregate class.
        const double smallLoss = fG * MascSAComponentAt(excessEsa, i, Mineral());
        // Sand is left out, in keeping with the small classes, which hold clay and silt only.
        const double smallFormed = k.coeffF * (excess.clay[i] + excess.silt[i]);
        const double excessEsaLoss = fG * excessEsa.omOO[i];
        // Taken from the OB that remains after its own decay, and subtracted before step 9 so that
        // the same matter is not used for that fill too.
        const double toEsa = k.coeffK * excess.omOB[i];
        excessEsa.omOO[i] = std::max(0.0, excessEsa.omOO[i] - excessEsaLoss + toEsa);
        excess.omOB[i] -= toEsa;
        // 9: the excess second small-aggregate class.
        const double excessFsaLoss = fG * excessFsa.omOO[i];
        excessFsa.omOO[i] -= excessFsaLoss;
        // No OA is offered to this class: only what is left of the excess class's OB, then its OY.
        excessFsa.omOO[i] += Fill(excessFsa.ratio * MascSAComponentAt(excessFsa, i, Mineral()) - excessFsa.omOO[i],
                                  &excess.omOB[i], &excess.omOY[i]);
        excess.omDecomposed[i] = excessLossOB + excessLossOY + excessEsaLoss + excessFsaLoss;
        // 10: the VARLEN class.
        const double v = varLen.omOY[i];
        const double varLenLoss = fOY * v;
        // Draws on what step 4 left of the new matter and of the free class's OB and OY, so the
        // small aggregates have first claim on all three.
        const double varLenTaken =
            Fill(varLen.ratio * MascLAComponentAt(varLen, i, Mineral()) - (v - varLenLoss), &placed, &free.omOB[i],
                 &free.omOY[i]);
        varLen.omOY[i] = v - varLenLoss + varLenTaken;
        varLen.omDecomposed[i] = varLenLoss;
        // 11: what is left stays in the free class's OA.
        free.omOA[i] = placed;
        // The net change against the day before; it is negative when decay and the two fills took
        // more than came in.
        free.omOAChange[i] = placed - oaOld;
        // 12: the large-aggregate fraction of the bulk-density accounting.
        if (i < state.largeFractions.GetSize()) {
            // Stays 0 with bulk-density accounting off, with no method or in a layer without mass.
            // For a whole of 100, VARLEN 20 and excess 30, method A gives 0.5, B gives 30 / 80 =
            // 0.375 and C gives 0.3. The pools are read before the day's transfers.
            double fraction = 0;
            const double whole = record->mass[i];
            if (r.bulkDensity && whole > kZeroBelow) {
                const double mX = MascLAComponentAt(excess, i, Mineral());
                const double mV = MascLAComponentAt(varLen, i, Mineral());
                switch (k.aggMethod) {
                    case ResAggMethod::kA: fraction = (mV + mX) / whole; break;
                    case ResAggMethod::kB: fraction = whole - mV > kZeroBelow ? mX / (whole - mV) : 0; break;
                    case ResAggMethod::kC: fraction = mX / whole; break;
                    case ResAggMethod::kNone: break;
                }
            }
            state.largeFractions[i] = fraction;
        }
        // 13 to 15: the moves between classes (an amount not above zero moves nothing).
        const double breakdown = std::max(0.0, std::min(mS, d1 + fG * mS));
        if (breakdown > kZeroBelow) MascSATransferLayer(i, freeEsa, breakdown, free);
        // Formation and loss are netted so that only one transfer runs, its direction set by the
        // sign; the transfer functions get a positive amount.
        const double g = smallFormed - smallLoss;
        if (g > kZeroBelow)
            MascLAToSATransferLayer(i, excess, g, excessEsa);
        else if (-g > kZeroBelow)
            MascSATransferLayer(i, excessEsa, -g, excess);
        // Formed 50, natural loss 5 and tillage loss 80 give -35, so 35 moves from the excess
        // class back to the free class.
        const double net = formed - naturalLoss - tillLoss;
        if (net > kZeroBelow)
            MascLATransferLayer(i, free, net, excess);
        else if (-net > kZeroBelow)
            MascLATransferLayer(i, excess, -net, free);
        // 16: the day's sums.
        if (!sums) continue;
        // These columns hold the gross amounts, not the netted transfers, and cover only the
        // accounting layers.
        if (i >= first && i <= last) {
            state.largeBirth[row] += formed;
            state.largeDeath[row] += naturalLoss;
            state.largeDestruction[row] += tillLoss;
            state.smallBirth[row] += smallFormed;
            state.smallDestruction[row] += d1;
        }
        // Counts the excess of natural loss over formation, without the tillage loss. It is
        // weighted by the share of the layer within the till depth and not confined to the
        // accounting layers.
        if (naturalLoss - formed > kZeroBelow)
            state.largeNetDeathInTillage[row] += (naturalLoss - formed) * TillShare(i, tillDepth);
    }
}

// Adds to the terms already present, so it must run once per day after they are set. The loop
// stops at the shortest of the three lengths, which makes unsized arrays a no-op.
void ResBulkDensityRoots(CSegStateVars& state, const ResDecompDay& day) {
    if (!day.masc) return;
    const double roots = state.resDay.mascLiveRootInput * day.masc->coeffC;
    const int layers = std::min({state.layerCount, state.bulkDensityTerms.GetSize(), state.depthWeights.GetSize()});
    for (int i = 2; i < layers; ++i) state.bulkDensityTerms[i] += state.depthWeights[i] * roots;
}

// Fills 38 consecutive slots from kOutMascFirst: 0 to 8 for the top layer, the others for the
// accounting depth. Slots whose divisor is zero are not written and keep the caller's value.
void ResMascPoolSums(const CSegStateVars& state, const CResidue& record, double* slots, const ResLayerColumn* layers,
                     const ResMascParams& k) {
    if (!record.masc) return;
    const CResMASCValsObj& masc = *record.masc;
    const CMascLAClass& free = *masc.freeClass;
    const CMascLAClass& excess = *masc.excessClass;
    const CMascLAClass& varLen = *masc.varLenClass;
    double* out = slots + kOutMascFirst;
    // The top layer.
    const int top = 2;
    if (top < state.layerCount) {
        const double mFree = MascLAComponentAt(free, top, Mineral());
        const double mExcess = MascLAComponentAt(excess, top, Mineral());
        const double mVarLen = MascLAComponentAt(varLen, top, Mineral());
        const double t2 = mFree + mExcess + mVarLen;
        if (t2 > kZeroBelow) {
            out[0] = free.clay[top] / t2;
            out[1] = free.silt[top] / t2;
            out[2] = free.sand[top] / t2;
            out[3] = MascSAComponentAt(*free.freeSmall, top, Mineral()) / t2;
            out[4] = mVarLen / t2;
            out[5] = MascSAComponentAt(*free.excessSmall, top, Mineral()) / t2;
            out[6] = mExcess / t2;
            // The share is capped at what the free second small class leaves, so the two together
            // do not exceed 1 in the diameter.
            out[7] = Diameter(std::min(out[5], 1 - out[3]), k.smallSizeMult, k.smallDiameter);
            out[8] = Diameter(std::min(out[6], 1 - out[4]), k.largeSizeMult, k.largeDiameter);
        }
    }
    // The accounting depth.
    const AcctSums s = AccountingSums(state, masc);
    const double acct[] = {s.freeClay, s.freeSilt, s.freeSand, s.freeFsa, s.varLen, s.freeEsa, s.excess};
    std::copy(std::begin(acct), std::end(acct), out + 9);
    const double organic[] = {s.excessFsa, s.excessEsa, s.freeOA, s.freeFsaO, s.excessOSum, s.excessOA,
                              s.varLenOY, s.freeOY,     s.freeOAChange, s.co2};
    std::copy(std::begin(organic), std::end(organic), out + 18);
    const double totalOM = s.TotalOM();
    const double whole = s.mineral + totalOM;
    // From here mass and share alternate: slots 28, 30, 32, 34 and 36 hold masses, and the loop
    // below puts each mass divided by the whole into the slot after it.
    out[28] = s.totalOY;
    out[30] = s.totalOA;
    out[32] = s.totalOB;
    out[34] = s.totalOO;
    out[36] = totalOM;
    if (s.mineral > kZeroBelow && whole > kZeroBelow) {
        out[16] = Diameter(std::min(s.small / s.mineral, 1 - s.freeFsa / s.mineral), k.smallSizeMult, k.smallDiameter);
        out[17] = Diameter(std::min(s.excess / s.mineral, 1 - s.varLen / s.mineral), k.largeSizeMult, k.largeDiameter);
    }
    if (whole > kZeroBelow)
        for (int slot : {29, 31, 33, 35, 37}) out[slot] = out[slot - 1] / whole;
    // The per-layer columns.
    if (!layers) return;
    const int row = ResDayRow(state);
    static const MascComponent kSum = MascComponentFromName("OM_SUM_ALL");
    static const MascComponent kOO = MascComponentFromName("OM_OO");
    for (int j = 2; j < state.layerCount; ++j) {
        const double values[] = {free.clay[j],
                                 free.silt[j],
                                 free.sand[j],
                                 MascSAComponentAt(*free.freeSmall, j, Mineral()),
                                 MascLAComponentAt(varLen, j, Mineral()),
                                 MascSAComponentAt(*free.excessSmall, j, Mineral()),
                                 MascLAComponentAt(excess, j, Mineral()),
                                 MascLAComponentAt(excess, j, kSum),
                                 MascSAComponentAt(*free.excessSmall, j, kOO),
                                 free.omOA[j]};
        // The ten values must stay in the order of the ten layer columns that begin at
        // kLayerMascFreeClay, since they are matched by offset. A column without data is skipped.
        for (int v = 0; v < 10; ++v)
            if (layers[kLayerMascFreeClay + v].data) layers[kLayerMascFreeClay + v].At(row, j) = values[v];
        // Adds the seven mineral values only; the last three are organic. In a layer without
        // mineral the shares are 0, so the diameters fall back to the native ones.
        const double tj = values[0] + values[1] + values[2] + values[3] + values[4] + values[5] + values[6];
        const double esaShare = tj > kZeroBelow ? values[5] / tj : 0;
        const double elaShare = tj > kZeroBelow ? values[6] / tj : 0;
        if (layers[kLayerFreeEsaDia].data)
            layers[kLayerFreeEsaDia].At(row, j) = Diameter(esaShare, k.smallSizeMult, k.smallDiameter);
        if (layers[kLayerExcessElaDia].data)
            layers[kLayerExcessElaDia].At(row, j) = Diameter(elaShare, k.largeSizeMult, k.largeDiameter);
    }
}
