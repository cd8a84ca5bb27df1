// Daily decomposition of the residue records. The records are walked from the last to the
// first because a record that has decomposed away is deleted on the way; the soil pool
// records and the crop's own records are never deleted here.
#include "science/residue/res_daily_decomp.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/sub_obj.h"
#include "science/vegetation/perennial/modveg_curves.h"

namespace {

/// Masses at or below this at a position (and carried amounts) are left alone.
constexpr double kLeastMass = 1e-4;
/// A record whose processed masses sum below this leaves the list (RES_PAM: kLeastPamMass).
constexpr double kLeastRecordMass = 0.1;
constexpr double kLeastPamMass = 1e-6;

ResCarbonCalls g_calls;

/// The limit of the record: both use flags set (a missing flag counts as set) L, only the
/// temperature flag Lt, only the moisture flag Lp, neither 1.
double RecordLimit(const CResidue& record, const ResDecompDay& day) {
    const bool temperature = record.useTempLimit != 0, moisture = record.useMoistureLimit != 0;
    if (temperature && moisture) return day.limit;
    if (temperature) return day.temperatureLimit;
    if (moisture) return day.moistureLimit;
    return 1;
}

bool IsCropRoot(const CSegStateVars& state, const CResidue* record) {
    return record && (record == state.rootRecord || record == state.woodyRootRecord);
}

/// Whether standing and deep decomposition run for the record: not for the new crop's records
/// within its annual days when its values are entered directly.
bool DeepDecompAllowed(const CSegStateVars& state, const CResidue* record) {
    const bool cropOwn = record == state.newCropRecord || IsCropRoot(state, record);
    const bool protectedDays = state.daysSinceGrowth <= state.resDay.cropAnnualDays;
    return !(cropOwn && protectedDays && !state.resDay.valuesNotEnteredDirectly);
}

bool SkippedRecord(const CSegStateVars& state, const CResidue* record) {
    if (record == state.rothcHumusRecord || record == state.rothcBiomassRecord) return true;
    if (ResTextIs(record->name, "CQESTR")) return true;
    return state.mascDo && record->name.find("MASC") != std::string::npos;
}

bool Keeps(const CSegStateVars& state, const CResidue* record) {
    return record == state.humusRecord || IsCropRoot(state, record) || record == state.cropRecord ||
           record == state.newCropRecord;
}

/// The working sums of one call: the RothC split and what the models take of each decomposed mass.
struct DecompContext {
    CSegStateVars& state;
    const ResLayerColumn* layer;
    int row;
    double co2Share;
    double humusShare;
    bool bulkNoMasc;
    double humusKept;  ///< q, the share of decomposed flat residue kept as buried material
    bool models;       ///< whether RothC, MASC or the bulk-density terms take decomposed mass
};

/// q = (1/D - 1) times the humus decay fraction, within [0, 1]; 0 for a density of 0.
double HumusKeptShare(double density, double fraction) {
    if (!(density > kZeroBelow)) return 0;
    return std::clamp((1 / density - 1) * fraction, 0.0, 1.0);
}

/// Hands a position's decomposed mass d to the carbon models.
void ModelsDecomposed(DecompContext& c, const CResidue& record, bool cropRoot, int i, double d) {
    CSegStateVars& state = c.state;
    CResDayState& day = state.resDay;
    if (state.rothc) {
        const double carbon = (1 - record.rothcPortionToHumus) * record.rothcCarbonPortion * d;
        const double co2 = carbon * c.co2Share;
        day.rothcDayCo2 += co2;
        day.rothcHumGain[i] += (carbon - co2) * c.humusShare;
        day.rothcBioGain[i] += (carbon - co2) * (1 - c.humusShare);
    }
    if (i < 2) return;
    if (state.mascDo) (cropRoot ? day.mascRootInput : day.mascResidueInput)[i] += d;
    if (c.bulkNoMasc) state.bulkDensityTerms[i] += state.bulkDensityCoeffB * d;
}

/// Hands a position's decomposed mass d to the layer output and the carbon models.
[[gnu::always_inline]] inline void Decomposed(DecompContext& c, const CResidue& record, bool cropRoot, int i,
                                              double d) {
    if (c.layer) c.layer->At(c.row, i) += d;
    if (c.models) ModelsDecomposed(c, record, cropRoot, i, d);
}

/// The share of a mass left after a day's decay at the rate under the limit f, worked out once
/// for all the positions that decay at that rate.
class DecayShare {
public:
    DecayShare(double rate, double f) : m_exponent(-rate * f) {}
    double Get() {
        if (!m_known) {
            m_share = std::exp(m_exponent);
            m_known = true;
        }
        return m_share;
    }

private:
    double m_exponent;
    double m_share = 0;
    bool m_known = false;
};

/// Standing position: decay (r the share left), stems and the fall carried to the flat position.
double DecomposeStanding(DecompContext& c, CResidue& record, double* mass, double r, ResDecompTotals& totals) {
    const double m = mass[0];
    const double s1 = (1 - record.standingDecompFraction * (1 - r)) * m;
    const double x0 = record.stemFractionRemaining;
    const double x1 = (1 - record.stemDecompMult * (1 - r)) * x0;
    const double g0 = ResStandingStemShare(x0), g1 = ResStandingStemShare(x1);
    record.stemFractionRemaining = g1 > 0 ? x1 : 0;
    // The fall is at most what stands after the day's decay.
    const double fallen = g0 > kZeroBelow ? std::min((g0 - g1) / g0 * m, std::max(0.0, s1)) : 0;
    mass[0] = s1 - fallen;
    totals.standingFall += fallen;
    Decomposed(c, record, false, 0, m - s1);
    return fallen;
}

/// Decomposes one record; returns the sum of the new masses of the positions processed (a
/// record whose every position is too small to decompose gives 0 and leaves the list).
double DecomposeRecord(DecompContext& c, CResidue& record, bool pam, const ResDecompDay& day,
                       ResDecompTotals& totals) {
    CSegStateVars& state = c.state;
    const double f = RecordLimit(record, day);
    const bool allowed = DeepDecompAllowed(state, &record);
    const bool humus = &record == state.humusRecord;
    const bool cropRoot = IsCropRoot(state, &record);
    const double kBuried = cropRoot ? record.decompInUse : record.subsurfaceDecomp;
    const int count = std::min(state.layerCount, record.mass.GetSize());
    double* mass = record.mass.GetData();
    double fallen = 0, t = 0, processed = 0;
    DecayShare surface(record.surfaceDecomp, f), buried(kBuried, f);

    if (count > 0 && allowed && mass[0] > kLeastMass) {
        fallen = DecomposeStanding(c, record, mass, surface.Get(), totals);
        processed += mass[0];
    }
    if (count > 1 && (mass[1] > kLeastMass || fallen > kLeastMass)) {
        const double m = mass[1];
        const double r = surface.Get();
        double d = (1 - r) * m;
        if (!humus && !pam) {
            t = d * c.humusKept;
            d -= t;
            totals.flatToBuried += 0.5 * t;
        }
        mass[1] = r * m + fallen;
        processed += mass[1];
        Decomposed(c, record, cropRoot, 1, d);
        if (state.mascDo) state.resDay.mascFlatDecomp += d;
        if (c.bulkNoMasc && state.bulkDensityTerms.GetSize() > 1)
            state.bulkDensityTerms[1] += state.bulkDensityCoeffA * d;
    }
    // Positions 2 and 3 of a record other than the humus carry half the flat residue kept as
    // buried material each, to the humus record; the deeper ones only decay, and not at all
    // when deep decomposition is not allowed.
    int i = 2;
    if (!humus) {
        CResidue* humusRecord = state.humusRecord;
        const int humusCount = humusRecord ? humusRecord->mass.GetSize() : 0;
        const double carried = 0.5 * t;
        for (; i < 4 && i < count; ++i) {
            const double m = mass[i];
            if (!(m > kLeastMass) && !(carried > kLeastMass)) continue;
            const double r = buried.Get();
            const double d = (1 - r) * m;
            if (i < humusCount) humusRecord->mass.GetData()[i] += carried;
            mass[i] = r * m + carried;
            processed += mass[i];
            Decomposed(c, record, cropRoot, i, d);
        }
    }
    if (!allowed) return processed;
    for (; i < count; ++i) {
        const double m = mass[i];
        if (!(m > kLeastMass)) continue;
        const double r = buried.Get();
        const double d = (1 - r) * m;
        mass[i] = r * m + 0.0;
        processed += mass[i];
        Decomposed(c, record, cropRoot, i, d);
    }
    return processed;
}

/// Sizes the per-layer scratch to the layer count and clears it.
void ClearScratch(CSegStateVars& state) {
    CResDayState& day = state.resDay;
    const int n = state.layerCount;
    for (CFloatArray* array : {&day.rothcHumGain, &day.rothcBioGain, &day.mascResidueInput, &day.mascRootInput}) {
        if (array->GetSize() != n) array->SetSize(n);
        std::fill(array->begin(), array->end(), 0.0);
    }
    day.mascFlatDecomp = 0;
    day.rothcDayCo2 = 0;
}

void AddGains(CResidue* pool, const CFloatArray& gains) {
    if (!pool) return;
    const int count = std::min(pool->mass.GetSize(), gains.GetSize());
    for (int i = 2; i < count; ++i) pool->mass[i] += gains[i];
}

}  // namespace

double ResRecordMassTotal(const CResidue& record) {
    const double* mass = record.mass.GetData();
    double total = 0;
    for (int i = 0, n = record.mass.GetSize(); i < n; ++i)
        if (mass[i] != kNoValueFloat) total += mass[i];
    return total;
}

int ResDayRow(const CSegStateVars& state) {
    return CSubObj::IsType(state.owner, "COMBO_OBJ") ? state.comboDay : state.dayIndex;
}

ResCarbonCalls& ResCarbonCallsGet() { return g_calls; }
void ResCarbonCallsReset() { g_calls = ResCarbonCalls(); }

double ResStandingStemShare(double x) { return PerennCurveValue(0, 0.5, 1, 0, 0.34, 1, x); }

ResDecompTotals ResDailyDecomp(const ResLayerColumn* layer, const ResDecompDay& day, CSegStateVars& state,
                               CResiduePtrArray& residues) {
    ResDecompTotals totals;
    ClearScratch(state);
    const int row = ResDayRow(state);
    const ResLayerColumn* written = layer && layer->data && state.segment == 0 ? layer : nullptr;
    if (written)
        for (int i = 0; i < state.layerCount; ++i) written->At(row, i) = 0;

    if (state.rothc && g_calls.rothcTurnover) g_calls.rothcTurnover(state, residues, day);

    const double x = state.rothcCo2Ratio;
    const bool bulkNoMasc =
        state.resDay.bulkDensity && !state.mascDo && state.bulkDensityTerms.GetSize() >= state.layerCount;
    // Without MASC the biomass term is the day's own: it starts from zero each day.
    if (bulkNoMasc) std::fill(state.bulkDensityTerms.begin(), state.bulkDensityTerms.end(), 0.0);
    DecompContext context{state,      written,
                          row,        x / (x + 1),
                          state.rothcPortionToHumus, bulkNoMasc,
                          HumusKeptShare(day.density, state.resDay.humusDecayFrac),
                          state.rothc || state.mascDo || bulkNoMasc};
    for (int index = residues.GetSize() - 1; index >= 0; --index) {
        CResidue* record = residues[index];
        if (SkippedRecord(state, record) || !(ResRecordMassTotal(*record) >= kZeroBelow)) continue;
        const bool pam = ResTextIs(record->residueClass, "RES_PAM");
        const double processed = DecomposeRecord(context, *record, pam, day, totals);
        const double least = pam ? kLeastPamMass : kLeastRecordMass;
        if (!Keeps(state, record) && processed < least) PtrArrayDeleteAt(residues, index);
    }
    if (state.rothc) {
        AddGains(state.rothcHumusRecord, state.resDay.rothcHumGain);
        AddGains(state.rothcBiomassRecord, state.resDay.rothcBioGain);
    }

    if (state.cqestr && g_calls.cqestrCohorts) g_calls.cqestrCohorts(state, residues, totals);
    if (state.mascDo && g_calls.mascTurnover) g_calls.mascTurnover(state, residues, day);
    if (bulkNoMasc && g_calls.bulkDensityRoots) g_calls.bulkDensityRoots(state, day);
    return totals;
}
