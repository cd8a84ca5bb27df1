// The soil-carbon models of the daily residue calculation: RothC and CQESTR set-up, turnover
// and pool sums.
#include "science/residue/res_carbon.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"
#include "science/residue/res_daily_decomp.h"
#include "science/residue/res_day_outputs.h"
#include "science/residue/soil_pools.h"
#include "science/soil/cqestr.h"

namespace {

// This constant scales A3, the exponent per degree day of the soil organic matter, and does not
// enter the rates of the residue cohorts.
constexpr double kCqestrConstant = 0.0061;
/// Degree days after which a cohort has turned into soil organic matter.
constexpr double kCqestrSomAge = 15000;
/// Degree days below which a cohort is young (P1).
constexpr double kCqestrYoungAge = 1000;

/// A value of a model object or soil in unit, missing when the object or parameter lacks it.
double Setting(CSubObj* object, const char* name, const char* unit, double missing) {
    // A caller that passes a state field as missing keeps the value already in the state when the
    // object does not give one.
    return object ? ValueOr(GetParamIfListed(name, object), 0, unit, missing) : missing;
}

bool Flag(CSubObj* object, const char* name) {
    return object && GetParamIfListed(name, object) && GetParamBool(name, object, 0) == 1;
}

/// The linear interpolation between (x0, y0) and (x1, y1) at x held within [x0, x1]; y0 when the
/// two x coincide.
double Between(double x, double x0, double x1, double y0, double y1) {
    // The negated test also catches a NaN difference, which then gives y0 and not a division by
    // it.
    if (!(std::fabs(x1 - x0) > kZeroBelow)) return y0;
    // Taking the smaller and the larger end first lets x0 lie above x1. From (10, 1) to (30, 3), x
    // = 20 gives 2 and x = 50 is held at 30 and gives 3.
    const double clamped = std::min(std::max(x, std::min(x0, x1)), std::max(x0, x1));
    return y0 + (clamped - x0) / (x1 - x0) * (y1 - y0);
}

bool IsRootClass(const std::string& densityClass) {
    return densityClass == "RES_DEN_ROOTS_ACTIVE" || densityClass == "RES_DEN_ROOTS_WOODY";
}

/// Whether the record is one of the CQESTR twins of the current crop.
bool IsCropTwin(const CSegStateVars& state, const CResidue* record) {
    // The state holds pointers to these four records, so ResCqestrCohorts keeps them in the list
    // even when their last cohort is gone.
    return record == state.cropTwin || record == state.newCropTwin || record == state.rootTwin ||
           record == state.woodyRootTwin;
}

}  // namespace

// For 20 percent clay the ratio is about 3.64, which ResRothcTurnover turns into a CO2 share of
// 3.64 / 4.64, about 0.785 of the mass lost.
double RothcCo2Ratio(double clay) { return 1.67 * (1.85 + 1.6 * std::exp(-0.0786 * clay)); }

// For 20 percent clay: -(20 + 26 - 4) = -42.
double RothcMaxDeficit(double clay) { return -(20 + 1.3 * clay - 0.01 * clay * clay); }

double RothcMoistureModifier(double deficit, double bound) {
    // Only the sizes count, so both arguments may be negative. With a bound of -42 the fall runs
    // from 8.4 to 18.648; a deficit of -13.524 lies halfway and gives 1 - 0.5 * 0.8 = 0.6.
    const double d = std::fabs(deficit), m = std::fabs(bound);
    if (!(m > kZeroBelow) || d < 0.2 * m) return 1;
    if (d <= 0.444 * m) return 1 - (d - 0.2 * m) / (0.444 * m - 0.2 * m) * 0.8;
    return 0.2;
}

double RothcTillageModifier(const CSegStateVars& state, double stir) {
    // With the defaults of ResRothcSetUp both STIR ends are 0 and both modifiers 1, so tillage
    // then has no effect.
    return Between(stir, state.rothcStirLow, state.rothcStirHigh, state.rothcTillLow, state.rothcTillHigh);
}

void ResRothcSetUp(CSegStateVars& state, CSubObj* rothc, CSubObj* soil) {
    if (!rothc) return;
    state.rothc = 1;
    state.rothcRotationEquil = Flag(rothc, "ROTHC_ROTATION_EQUIL");
    // The three decomposition settings fall back to what the state already holds, while the
    // settings further down fall back to fixed numbers.
    state.rothcHumusRate = Setting(rothc, "ROTHC_DECOMP_K_HUM", "U_NONE", state.rothcHumusRate);
    state.rothcBiomassRate = Setting(rothc, "ROTHC_DECOMP_K_BIO", "U_NONE", state.rothcBiomassRate);
    state.rothcPortionToHumus = Setting(rothc, "ROTHC_DECOMP_PORTION_TO_HUM", "U_FRACTION", state.rothcPortionToHumus);
    // Without a soil or a clay value the clay counts as 0, which gives a ratio of about 5.76 and a
    // largest deficit of -20.
    const double clay = Setting(soil, "CLAY", "U_PERCENT", 0);
    state.rothcCo2Ratio = RothcCo2Ratio(clay);
    state.rothcMaxDeficit = RothcMaxDeficit(clay);
    // The inert mass is a product, so it is 0 as soon as one of its three settings is missing.
    state.rothcInertMass = Setting(rothc, "ROTHC_INHERENT_INERT_MULT", "U_NONE", 0) *
                           Setting(soil, "ORGANIC_MATTER", "U_FRACTION", 0) *
                           Setting(rothc, "ROTHC_SOIL_DEPTH_MASS", "U_POUND_P_AC", 0);
    state.rothcEtMult = Setting(rothc, "ROTHC_ET_MULT", "U_NONE", 1);
    CResDayState& r = state.resDay;
    const double halfLife = Setting(rothc, "ROTHC_STIR_REDUCTION_HALF_LIFE", "U_DAYS", 0);
    // This is the factor for one day: a half-life of 10 days gives about 0.933, and ten such days
    // multiply to 0.5. A half-life of 0 cannot be divided by and gives 0.
    r.rothcStirDecay = halfLife > kZeroBelow ? std::exp(std::log(0.5) / halfLife) : 0;
    r.rothcStirMemory = 0;
    state.rothcTillLow = Setting(rothc, "ROTHC_C_MIN_VAL", "U_NONE", 1);
    state.rothcTillHigh = Setting(rothc, "ROTHC_C_MAX_VAL", "U_NONE", 1);
    state.rothcStirLow = Setting(rothc, "ROTHC_C_MIN_STIR_VAL", "U_NONE", 0);
    state.rothcStirHigh = Setting(rothc, "ROTHC_C_MAX_STIR_VAL", "U_NONE", 0);
    r.rothcAdjustLow = Setting(rothc, "ROTHC_B_SMD_DIV_MIN", "U_NONE", 1);
    r.rothcAdjustHigh = Setting(rothc, "ROTHC_B_SMD_DIV_MAX", "U_NONE", 1);
    r.rothcBiomassLow = Setting(rothc, "ROTHC_B_SMD_DIV_BIO_MIN", "U_POUND_P_AC", 0);
    r.rothcBiomassHigh = Setting(rothc, "ROTHC_B_SMD_DIV_BIO_MAX", "U_POUND_P_AC", 0);
    r.rothcAccumDeficit = 0;
}

double CqestrDrainageTerm(const std::string& drainageClass) {
    static const struct {
        const char* name;
        double days;
    } kClasses[] = {{"SOIL_CQESTR_DRAINAGE_CLASS_EXCESSIVELY_DRAINED", 2},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_SOMEWHAT_EXCESSIVELY_DRAINED", 4},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_WELL_DRAINED", 5},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_MODERATELY_DRAINED", 20},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_SOMEWHAT_POORLY_DRAINED", 90},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_POORLY_DRAINED", 180},
                    {"SOIL_CQESTR_DRAINAGE_CLASS_VERY_POORLY_DRAINED", 350}};
    // An unlisted class leaves 0 days and a term of about 1.037. Well drained soil (5) gives about
    // 1.001 and very poorly drained soil (350) about 0.418, so wetter soil turns over more slowly.
    double days = 0;
    for (const auto& c : kClasses)
        if (drainageClass == c.name) days = c.days;
    return std::sqrt(10 / (days * 100 / 730 + 9.3));
}

double CqestrTextureFactor(const std::string& texture) {
    static const struct {
        const char* name;
        double step;
    } kTextures[] = {{"TEXTURE_CLAY", -2},          {"TEXTURE_SILTY_CLAY", -1},  {"TEXTURE_SANDY_CLAY", -1},
                     {"TEXTURE_CLAY_LOAM", -1},     {"TEXTURE_SILTY_CLAY_LOAM", -0.5},
                     {"TEXTURE_SANDY_LOAM", 0.5},   {"TEXTURE_LOAMY_SAND", 0.5}, {"TEXTURE_SAND", 1}};
    // An unlisted texture has step 0 and factor 1; clay gives 0.98 and sand 1.01.
    double step = 0;
    for (const auto& t : kTextures)
        if (texture == t.name) step = t.step;
    return 1 + 0.01 * step;
}

double CqestrInitialMatter(double entered, double organicFraction, double bulkDensity, int buriedLayers) {
    if (entered >= kZeroBelow) return entered;
    // ResCqestrSetUp passes 0 for a soil without a bulk density, so that case takes 1.35 as well.
    const double density = bulkDensity < 1.2 ? 1.35 : bulkDensity;
    return organicFraction * density * kSoilInchLbPerAcre * buriedLayers;
}

int CqestrMinPasses(double yearDegreeDays, int days) {
    const double sy = yearDegreeDays * (days / kYearDays);
    if (!(sy > 0)) return 0;
    // At 4000 degree days a year over two years, sy is 8000 and q is 1.875, so 2 passes are
    // needed. At 3750 q is exactly 2 and nothing is added.
    const double q = kCqestrSomAge / sy;
    const double whole = std::trunc(q);
    // A tiny sy makes q too large for an int, and that conversion would be undefined, so the count
    // is capped first.
    if (whole >= 1e9) return 1000000000;
    return static_cast<int>(whole) + (q - whole > kZeroBelow ? 1 : 0);
}

void ResCqestrSetUp(CSegStateVars& state, CResiduePtrArray& residues, CSubObj* cqestr, CSubObj* soil,
                    CSubObj* climate) {
    if (!cqestr) return;
    state.cqestr = 1;
    state.cqestrConstant = kCqestrConstant;
    state.cqestrClimateType = climate && GetParamIfListed("CQESTR_CLIMATE_TYPE", climate)
                                  ? GetParamStr("CQESTR_CLIMATE_TYPE", climate, 0)
                                  : std::string();
    const double k = Setting(cqestr, "CQESTR_K", "U_NONE", 0);
    const double fn0 = Setting(cqestr, "CQESTR_FN0", "U_NONE", 0);
    state.cqestrDepthOfInterest = Setting(cqestr, "CQESTR_DEPTH_OF_INTEREST", "U_INCH", 6);
    state.cqestrDelayDepth = Setting(cqestr, "CQESTR_DELAY_DECOMP_PPT_DEPTH", "U_INCH", 0);
    state.cqestrAridThreshold = Setting(cqestr, "CQESTR_PNW_DELAY_DECOMP_COVER_DEGREE_DAYS", nullptr, 0);
    // The climate's year of precipitation and degree days that date a new cohort's start.
    state.cqestrPrecip.SetSize(kYearDays);
    state.cqestrDegreeDays.SetSize(kYearDays);
    CAttr* precipitation = climate ? GetParamIfListed("DAILY_PRECIP", climate) : nullptr;
    CAttr* degreeDays = climate ? GetParamIfListed("DAILY_CQESTR_DEGREE_DAYS", climate) : nullptr;
    for (int d = 0; d < kYearDays; ++d) {
        state.cqestrPrecip[d] = ValueOr(precipitation, d, "U_INCH", 0);
        state.cqestrDegreeDays[d] = ValueOr(degreeDays, d, nullptr, 0);
    }

    // The soil organic matter record: M0 over the buried layers, one cohort of M0 at 15000.
    CResidue* som = AddCqestrPoolRecord(state, residues);
    // Positions 0 and 1 of a mass array are the surface and the rest are buried layers. The floor
    // of 1 keeps the division by buried below valid, and layerCount has to be set before this
    // call.
    const int buried = std::max(state.layerCount - 2, 1);
    const double m0 = CqestrInitialMatter(Setting(cqestr, "CQESTR_INITIAL_OM", "U_POUND_P_AC", 0),
                                          Setting(soil, "ORGANIC_MATTER", "U_FRACTION", 0),
                                          Setting(soil, "NASIS_BULK_DENSITY_THIRD_BAR", "U_G_P_CM3", 0), buried);
    // The record must hold exactly one cohort, because ResCqestrCohorts keeps the whole soil
    // organic matter mass in cohort 0.
    som->cqestrAge.SetSize(0);
    som->cqestrMass.SetSize(0);
    som->cqestrAge.Add(kCqestrSomAge);
    som->cqestrMass.Add(m0);
    // M0 is spread evenly with none at the surface: 60000 over 6 buried layers puts 10000 in each.
    for (int i = 0; i < som->mass.GetSize(); ++i) som->mass[i] = i < 2 ? 0 : m0 / buried;

    const std::string drainage = soil && GetParamIfListed("SOIL_CQESTR_DRAINAGE_CLASS", soil)
                                     ? GetParamStr("SOIL_CQESTR_DRAINAGE_CLASS", soil, 0)
                                     : std::string();
    const std::string texture =
        soil && GetParamIfListed("TEXTURE_NAME", soil) ? GetParamStr("TEXTURE_NAME", soil, 0) : std::string();
    // The texture factor and the drainage term are positive, so the rate keeps the sign of
    // CQESTR_K. The rates go into exponentials as they are, so with positive multipliers mass
    // shrinks only while CQESTR_K is negative.
    state.cqestrBuriedRate = k * CqestrTextureFactor(texture) * CqestrDrainageTerm(drainage);
    state.cqestrSurfaceRate = k;
    // A3 is built from the buried rate, so that rate must be set first.
    state.cqestrA3 = fn0 * state.cqestrBuriedRate * kCqestrConstant;
}

void ResRothcTurnover(CSegStateVars& state, CResiduePtrArray& /*residues*/, const ResDecompDay& day) {
    CResDayState& r = state.resDay;
    const double x = state.rothcCo2Ratio;
    const double co2Share = x / (x + 1);
    const double h = state.rothcPortionToHumus;
    // The adjustment shrinks the deficit that can build up: a bound of -42 with an adjustment of
    // 1.8 becomes about -23.3. A value of 0 leaves the full bound.
    const double bound = r.rothcBareSoilAdjust > kZeroBelow ? state.rothcMaxDeficit / r.rothcBareSoilAdjust
                                                            : state.rothcMaxDeficit;
    r.rothcAccumDeficit += r.precipitation - state.rothcEtMult * r.et;
    // Rain beyond a full soil is not carried over: a deficit of -5 with 12 of rain and no
    // evapotranspiration ends at 0, not 7. When the bound has become smaller, an older deficit is
    // pulled up to it on the same day. The moisture modifier below needs this held value.
    r.rothcAccumDeficit = std::max(std::min(r.rothcAccumDeficit, 0.0), bound);
    r.rothcMoistureMod = RothcMoistureModifier(r.rothcAccumDeficit, bound);
    r.rothcTillageMod = RothcTillageModifier(state, r.rothcStirMemory);
    const double rate = r.rothcMoistureMod * day.rothcA * r.rothcTillageMod;
    // The yearly rate is divided into days. The exponential form keeps the lost fraction below 1
    // however large the rate is.
    const double lossHum = 1 - std::exp(-rate * state.rothcHumusRate / kYearDays);
    const double lossBio = 1 - std::exp(-rate * state.rothcBiomassRate / kYearDays);
    CResidue* pools[2] = {state.rothcHumusRecord, state.rothcBiomassRecord};
    const double losses[2] = {lossHum, lossBio};
    for (int p = 0; p < 2; ++p) {
        CResidue* pool = pools[p];
        if (!pool) continue;
        // The index is used on the pool and on both gain arrays, so the shortest of the three sets
        // the end. The loop starts at 2 because only buried layers turn over here.
        const int n = std::min({pool->mass.GetSize(), r.rothcHumGain.GetSize(), r.rothcBioGain.GetSize()});
        for (int i = 2; i < n; ++i) {
            const double m = pool->mass[i];
            if (!(m > kZeroBelow)) continue;
            const double lost = m * losses[p];
            const double co2 = lost * co2Share;
            r.rothcDayCo2 += co2;
            // Gains go to the day's arrays and not into a pool, so what the humus pass yields as
            // biomass is not turned over again by the biomass pass. Of 100 lost with a CO2 share
            // of 0.785 and h = 0.5, 78.5 becomes CO2 and 10.75 goes to each gain, which keeps the
            // mass balanced.
            r.rothcHumGain[i] += (lost - co2) * h;
            r.rothcBioGain[i] += (lost - co2) * (1 - h);
            pool->mass[i] = m - lost;
        }
    }
}

void ResCqestrCohorts(CSegStateVars& state, CResiduePtrArray& residues, ResDecompTotals& totals) {
    const double dd = state.resDay.cqestrDegreeDays;
    // A day without degree days neither ages nor decays anything.
    if (!(dd > kZeroBelow)) return;
    const bool arid = state.cqestrClimateType == "CQESTR_CLIMATE_TYPE_ARID" && state.cropGrowing &&
                      state.resDay.cqestrAccumDegreeDays > state.cqestrAridThreshold;
    state.cqestrFactorBuried = arid ? 0.8 : 1.0;
    state.cqestrFactorSurface = arid ? 0.21 : 0.32;
    const double fb = state.cqestrFactorBuried, fs = state.cqestrFactorSurface;
    const double as = state.cqestrSurfaceRate, ab = state.cqestrBuriedRate, old = state.cqestrOldMaterialMult;
    CResidue* som = state.cqestrRecord;
    // The depth is rounded to whole layers and the two surface positions are added: 6 inches gives
    // positions 0 to 7.
    const int depthPositions = static_cast<int>(std::floor(state.cqestrDepthOfInterest + 0.5)) + 2;

    // Going backwards keeps the index valid when a record is deleted from the list.
    for (int index = residues.GetSize() - 1; index >= 0; --index) {
        CResidue* record = residues[index];
        if (record == som || !ResTextIs(record->name, "CQESTR") || record->cqestrMass.GetSize() < 1) continue;
        // The total is taken before any cohort changes, and all shares below are fractions of it.
        // The test after it also prevents a division by 0.
        const double total = ResRecordMassTotal(*record);
        if (!(total >= kZeroBelow)) continue;
        const double n1 = record->cqestrRate[0], n2 = record->cqestrRate[1];
        // The fractions that remain after the day depend only on place and age group, so four of
        // them serve all cohorts. Old material uses the common multiplier where young material
        // uses the record's first rate.
        const double fsYoung = std::exp(as * n1 * fs * n2 * dd), fbYoung = std::exp(ab * n1 * fb * n2 * dd);
        const double fsOld = std::exp(old * as * fs * n2 * dd), fbOld = std::exp(old * ab * fb * n2 * dd);
        const double surface = record->mass[0] + record->mass[1];
        const double buried = total - surface;
        double newSurface = 0, newBuried = 0;
        for (int c = record->cqestrMass.GetSize() - 1; c >= 0; --c) {
            // Ages below 0 count up to the start of decay: -300 with 20 degree days becomes -280
            // and the cohort still waits.
            record->cqestrAge[c] += dd;
            const double mass = record->cqestrMass[c];
            if (!(mass >= kZeroBelow)) continue;
            const double age = record->cqestrAge[c];
            // The age already includes today, so a cohort that reaches 15000 leaves undecayed
            // here. It then shares in the decay of the soil organic matter at the end of this
            // method.
            if (age >= kCqestrSomAge) {
                totals.cqestrSomAdd += mass;
                if (som) {
                    if (som->cqestrMass.GetSize() > 0) som->cqestrMass[0] += mass;
                    for (int i = 0; i < std::min(som->mass.GetSize(), record->mass.GetSize()); ++i) {
                        // The cohort has no layers of its own, so its mass is spread like the
                        // record's: a layer with a quarter of the record receives 25 of a cohort
                        // of 100.
                        const double share = record->mass[i] / total;
                        if (!(share > kZeroBelow)) continue;
                        som->mass[i] += mass * share;
                        if (i < depthPositions) totals.cqestrSomAddInDepth += mass * share;
                    }
                }
                record->cqestrMass.RemoveAt(c);
                record->cqestrAge.RemoveAt(c);
                continue;
            }
            // Each cohort is taken to lie like the whole record. With 50 of 200 at the surface, a
            // cohort of 80 has 20 there and 60 buried.
            const double surfacePart = mass * surface / total;
            const double buriedPart = mass - surfacePart;
            if (!(age >= kZeroBelow)) {
                // Not started yet: its parts count as they are.
                newSurface += surfacePart;
                newBuried += buriedPart;
                continue;
            }
            const bool young = age < kCqestrYoungAge;
            const double s = surfacePart * (young ? fsYoung : fsOld);
            const double b = buriedPart * (young ? fbYoung : fbOld);
            record->cqestrMass[c] = s + b;
            newSurface += s;
            newBuried += b;
        }
        // A record goes only when its last cohort is gone and it is neither the humus record nor a
        // twin that the state points at. The jump to the next record skips the rescaling, which
        // would use the deleted one.
        if (record->cqestrMass.GetSize() == 0 && record != state.humusRecord && !IsCropTwin(state, record)) {
            PtrArrayDeleteAt(residues, index);
            continue;
        }
        // The layers follow the cohorts: a surface that falls from 50 to 45 multiplies both
        // positions by 0.9. Cohorts that moved to the soil organic matter are not in the new sums,
        // so their mass leaves the layers here; a kept record without cohorts drops to 0.
        if (surface > kZeroBelow)
            for (int i = 0; i < 2; ++i) record->mass[i] *= newSurface / surface;
        if (buried > kZeroBelow)
            for (int i = 2; i < record->mass.GetSize(); ++i) record->mass[i] *= newBuried / buried;
    }

    if (!som) return;
    // This total is formed after the residue loop, so it includes the mass handed over today.
    const double total = ResRecordMassTotal(*som);
    if (!(total > kZeroBelow)) return;
    const double decayed = std::exp(state.cqestrA3 * dd) * total;
    // Cohort 0 and the layers get the same decayed total, so the two views of the mass agree
    // again.
    if (som->cqestrMass.GetSize() > 0) som->cqestrMass[0] = decayed;
    for (int i = 0; i < som->mass.GetSize(); ++i) som->mass[i] *= decayed / total;
}

// The amounts are added to slots and coverExponent, so the caller must clear both before the first
// record of a day.
void ResCqestrRecordSums(const CSegStateVars& state, const CResidue& record, double* slots, double& coverExponent) {
    const int layers = std::min(state.layerCount, record.mass.GetSize());
    // The rounding matches that of ResCqestrCohorts, so both count the same positions as within
    // the depth.
    const int within = std::min(layers, static_cast<int>(std::floor(state.cqestrDepthOfInterest + 0.5)) + 2);
    const double total = ResRecordMassTotal(record);
    double inDepth = 0;
    if (within == layers) {
        inDepth = total;
    } else {
        // Positions marked as having no value are left out, since the marker would otherwise be
        // added as mass.
        for (int i = 0; i < within; ++i)
            if (record.mass[i] != kNoValueFloat) inDepth += record.mass[i];
    }
    // Soil organic matter has its own two slots and must not reach the residue sums or the cover
    // exponent.
    if (&record == state.cqestrRecord) {
        slots[kOutCqestrFullDepthSom] += total;
        slots[kOutCqestrAcctDepthSom] += inDepth;
        return;
    }
    if (!(total > kZeroBelow)) return;
    slots[kOutCqestrFullDepthMass] += total;
    slots[kOutCqestrAcctDepthP1P2Mass] += inDepth;
    // A record wholly below the depth adds to the full-depth mass only. Leaving here also prevents
    // the division by inDepth further down.
    if (!(inDepth > kZeroBelow)) return;
    const double surface = record.mass[0] + record.mass[1];
    coverExponent += record.coverMassCoeff * surface;
    double p1 = 0, p2 = 0;
    for (int c = 0; c < std::min(record.cqestrMass.GetSize(), record.cqestrAge.GetSize()); ++c) {
        // A cohort is taken to be spread in depth like its record: with 150 of 200 within the
        // depth, a cohort of 80 counts 60.
        const double share = record.cqestrMass[c] * inDepth / total;
        const double age = record.cqestrAge[c];
        // Cohorts that have not started yet have a negative age and count as P1. One at 15000 or
        // above counts in neither group.
        if (age < kCqestrYoungAge) {
            p1 += share;
        } else if (age < kCqestrSomAge) {
            p2 += share;
        }
    }
    // Roots are reported whole, without the split into surface and buried parts.
    if (IsRootClass(record.densityClass)) {
        slots[kOutCqestrAcctDepthP1Roots] += p1;
        slots[kOutCqestrAcctDepthP2Roots] += p2;
        return;
    }
    // With 50 of the 150 within the depth at the surface, f is 1/3, and a P1 of 60 splits into 20
    // surface and 40 buried.
    const double f = surface / inDepth;
    slots[kOutCqestrAcctDepthP1Surf] += f * p1;
    slots[kOutCqestrAcctDepthP2Surf] += f * p2;
    slots[kOutCqestrAcctDepthP1Buried] += (1 - f) * p1;
    slots[kOutCqestrAcctDepthP2Buried] += (1 - f) * p2;
}

void ResRothcPoolSums(const CSegStateVars& state, double* slots) {
    // These sums are assigned, not added, so a repeated call does no harm. A pool without a record
    // leaves its slot as it was.
    if (state.rothcHumusRecord) slots[kOutRothcHum] = ResRecordMassTotal(*state.rothcHumusRecord);
    if (state.rothcBiomassRecord) slots[kOutRothcBio] = ResRecordMassTotal(*state.rothcBiomassRecord);
}
