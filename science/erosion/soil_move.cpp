// The daily soil movement of a profile: inputs read once as whole columns, the path state filled
// segment by segment for the sediment path solver, the day's results kept in buffers that later
// segments of the same day read back, and every output stored at the end in one write. After an
// edit the section walk computes each section from its first segment whose inputs moved, taking
// the walk's state there up from what the last run stored above it.
#include "science/erosion/soil_move.h"
#include "science/erosion/soil_move_cells.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/positions.h"
#include "science/erosion/sed_path.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/input_segs.h"
#include "science/common/model_coeffs.h"
#include "science/common/moved_segments.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/layer_controls.h"
#include "science/vegetation/veg_helpers.h"
#include "science/common/veg_rows.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr double kLbPerFt2PerTonPerAcre = 2000.0 / 43560.0;
constexpr double kWeightExponent = 1.5;
constexpr const char* kLoadUnit = "U_POUND_P_FT";
constexpr const char* kBySegment = "SLOPE_APPROACH_BY_SEGMENT";
constexpr const char* kByCell = "SLOPE_APPROACH_BY_CELL";
constexpr const char* kSedByBin = "SEDIMENT_APPROACH_BY_BIN";

/// The day-by-segment outputs, each with the unit its values are kept in.
enum DayOut {
    kErodingFraction,
    kDetachRateNet,
    kStormLoad,
    kSdr,
    kSedLoad,
    kSedLoadCrude,
    kSedDel,
    kSoilLoss,
    kDegradLoad,
    kDegrad,
    kLoadTop,
    kPotential,
    kProduction,
    kDeposLength,
    kNetDepos,
    kSmallAggDia,
    kLargeAggDia,
    kDayOutCount
};
struct OutSpec {
    const char* name;
    const char* unit;
};
constexpr OutSpec kDayOuts[kDayOutCount] = {
    {"SEG_SIM_DAY_ERODING_FRACTION", nullptr},
    {"SEG_SIM_DAY_DETACHMENT_RATE_NET", "U_LB_P_FT2"},
    {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", kLoadUnit},
    {"SEG_SIM_DAY_SDR", "U_FRACTION"},
    {"SEG_SIM_DAY_SED_LOAD", kLoadUnit},
    {"SEG_SIM_DAY_SED_LOAD_CRUDE", kLoadUnit},
    {"SEG_SIM_DAY_SED_DEL", "U_TON_P_AC"},
    {"SEG_SIM_DAY_SOIL_LOSS", "U_TON_P_AC"},
    {"SEG_SIM_DAY_DEGRAD_LOAD", kLoadUnit},
    {"SEG_SIM_DAY_DEGRAD", "U_TON_P_AC"},
    {"SEG_SIM_DAY_DESIGN_STORM_SED_LOAD_TOP", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_SED_POTENTIAL", kLoadUnit},
    {"SEG_SIM_DAY_TOTAL_POTENTIAL_PRODUCTION", kLoadUnit},
    {"SEG_SIM_DAY_DEPOS_LENGTH_IN_SEG", "U_FOOT"},
    {"SEG_SIM_DAY_DESIGN_STORM_NET_DEPOS", kLoadUnit},
    {"SEG_SIM_DAY_SED_SA_DIA", "U_MM"},
    {"SEG_SIM_DAY_SED_LA_DIA", "U_MM"},
};
constexpr const char* kTextOut = "SEG_SIM_DAY_SUB_SEG_SED_VALS";

/// The (day, segment) by slot outputs: the load's composition and, by bin, each bin's make-up.
enum SlotOut { kFraction, kClay, kSilt, kSand, kOrganic, kFallVelocity, kSlotOutCount };
constexpr OutSpec kSlotOuts[kSlotOutCount] = {
    {"SEG_SIM_DAY_PARTICLE_FRAC", "U_FRACTION"},      {"SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "U_FRACTION"},
    {"SEG_SIM_DAY_SED_CLASS_SILT_FRAC", "U_FRACTION"}, {"SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "U_FRACTION"},
    {"SEG_SIM_DAY_SED_CLASS_OM_FRAC", "U_FRACTION"},   {"SEG_SIM_DAY_SED_CLASS_FALL_VEL", "U_FT_P_SEC"},
};
constexpr const char* kClassOuts[3] = {"SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", "SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL",
                                       "SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA"};
constexpr const char* kBinOuts[3] = {"SLOPE_SIZE_CLASS_BIN_SPEC_GRAV", "SLOPE_SIZE_CLASS_BIN_DIA",
                                     "SLOPE_SIZE_CLASS_BIN_FALL_VEL"};

/// The daily inputs at (day, segment), each with the unit it is read in.
enum Series {
    kErosivity,
    kDischarge,
    kRainfallExcess,
    kDtcdx,
    kTcTop,
    kTcBottom,
    kTcUnitPlot,
    kRateAvg,
    kRatePoint,
    kRateUnitPlot,
    kRateInterrill,
    kLengthExpon,
    kTransportFactor,
    kDetach,
    kManningsN,
    kStripWidth,
    kWedgeMass,
    kSeriesCount
};
constexpr OutSpec kSeries[kSeriesCount] = {
    {"SEG_SIM_DAY_EROSIVITY", nullptr},
    {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "U_FT3_P_FT_P_SEC"},
    {"SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "U_RATE_FT_P_SEC"},
    {"SEG_SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2"},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE", kLoadUnit},
    {"SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG", kLoadUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", kLoadUnit},
    {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
    {"SEG_SIM_DAY_TRANSPORT_FACTOR", nullptr},
    {"SEG_SIM_DAY_DETACH", "U_TON_P_AC"},
    {"SEG_SIM_DAY_MANNINGS_N", nullptr},
    {"SEG_SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT"},
    {"SEG_SIM_DAY_WEDGE_DEPOS_MASS", kLoadUnit},
};

/// The native particle arrays: mass fraction, diameter, fall velocity and the four make-ups.
enum Native { kMassFrac, kDiameter, kNativeFallVel, kNativeClay, kNativeSilt, kNativeSand, kNativeOrganic, kNativeCount };
constexpr OutSpec kNatives[kNativeCount] = {
    {"SED_NATIVE_MASS_FRAC", "U_FRACTION"},      {"SED_NATIVE_DIAMETER", "U_MM"},
    {"SED_NATIVE_FALL_VEL", "U_FT_P_SEC"},       {"SED_NATIVE_PART_CLAY_FRAC", "U_FRACTION"},
    {"SED_NATIVE_PART_SILT_FRAC", "U_FRACTION"}, {"SED_NATIVE_PART_SAND_FRAC", "U_FRACTION"},
    {"SED_NATIVE_PART_OM_FRAC", "U_FRACTION"},
};

constexpr const char* kMascTopLayer[9] = {
    "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_CLAY_FRAC", "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_SILT_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_SAND_FRAC", "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_FSA_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_FLA_FRAC",       "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_ESA_FRAC",
    "SEG_SIM_DAY_MASC_TOP_LAYER_ELA_FRAC",       "SEG_SIM_DAY_MASC_TOP_LAYER_FREE_ESA_DIA",
    "SEG_SIM_DAY_MASC_TOP_LAYER_ELA_DIA"};
constexpr const char* kPortions[4] = {"SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION",
                                      "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION", "SEG_DETACH_UNIT_PLOT_RILL_PORTION"};

/// Everything one run reads, and the buffers of what it writes.
struct Run {
    CSubObj* slope = nullptr;
    std::string approach;
    int days = 0;
    int segments = 0;      ///< the segments walked (SEG_HORIZ)
    int workSegments = 0;  ///< SEGMENT: the segments of the outputs and native arrays
    int slots = 0;         ///< N
    int classes = 0;       ///< M
    int flats = 0;         ///< size of the flat (day, segment) index of the slot outputs
    bool byBin = false;
    bool rotationalStrips = false;
    bool addedStripWidth = true;
    double referenceN = 0;  ///< W, the Manning's n of the moderately-high retardance class
    std::vector<double> horiz, steep, toSectionBottom, fromTop;
    std::vector<CSubObj*> soils;
    std::vector<ColumnView> seriesViews;             ///< the columns of series, read in place
    std::vector<const double*> series[kSeriesCount];  ///< [series][segment], days values each
    std::vector<std::vector<double>> natives[kNativeCount];   ///< [array][segment][class]

    /// The day outputs (cells values each, at d + s x days), made without zeroing but those
    /// that ZeroedDayOut names: StoreSegment writes the others at each (d, s) it reaches, as
    /// cellWritten tells, and ZeroUnwritten sets the rest. Held by RunBuffers.
    double* out[kDayOutCount] = {};
    size_t cells = 0;
    std::vector<char> cellWritten;
    /// The slot outputs kept (slotSize values each, at flat + j x flats), made without zeroing:
    /// StoreComposition writes every slot of each flat index it reaches, as flatWritten tells,
    /// and ZeroUnwritten the slots of the others. Held by RunBuffers; null when not kept.
    double* slotOut[kSlotOutCount] = {};
    size_t slotSize = 0;
    std::vector<char> flatWritten;
    std::vector<std::string> text;           ///< at d + s x days

    /// By segment, whether the run computes it; the others keep the results of the last run,
    /// which the walk takes up again below them (all computed unless the run is partial).
    std::vector<char> computed;
    bool partial = false;
    /// What the walk takes up from the last run: by day output, the stored columns of the
    /// segments; by slot, the stored composition at each flat index.
    std::vector<ColumnView> storedDay[kDayOutCount];
    std::vector<ColumnView> storedFraction;
    /// A stored value the walk would take up is the no value (a value that was not finite):
    /// the run must be made in full.
    bool restartFailed = false;

    /// A day without a value moves nothing: the no value reads as 0.
    double In(Series k, int d, int s) const {
        const double value = series[k][s][d];
        return value == kNoValueFloat ? 0.0 : value;
    }
    double& Out(DayOut k, int d, int s) { return out[k][static_cast<size_t>(d) + static_cast<size_t>(s) * days]; }
    double& SlotAt(SlotOut k, int flat, int j) {
        return slotOut[k][static_cast<size_t>(flat) + static_cast<size_t>(j) * flats];
    }
};

/// The output buffers of a run. Those of the last run on a thread are kept for the next one,
/// whose pages are then mapped already (the slot outputs are large); a run that starts while
/// another is in hand makes its own.
class RunBuffers {
public:
    /// The buffers for count day values and, for each slot output kept, slotCount values.
    RunBuffers(size_t count, size_t slotCount, bool byBin) : m_held(Kept().busy ? m_own : Kept()) {
        m_held.busy = true;
        Grow(m_held.day, kDayOutCount, m_held.daySize, count, [](int) { return true; });
        Grow(m_held.slot, kSlotOutCount, m_held.slotSize, slotCount,
             [byBin](int k) { return k == kFraction || byBin; });
        for (int k = 0; k < kDayOutCount; ++k) day[k] = m_held.day[k].get();
        // By segment only the fractions are kept; the bins' make-up outputs are 0.
        for (int k = 0; k < kSlotOutCount; ++k) slot[k] = k == kFraction || byBin ? m_held.slot[k].get() : nullptr;
    }
    ~RunBuffers() { m_held.busy = false; }
    RunBuffers(const RunBuffers&) = delete;
    RunBuffers& operator=(const RunBuffers&) = delete;

    double* day[kDayOutCount] = {};
    double* slot[kSlotOutCount] = {};

private:
    struct Held {
        std::unique_ptr<double[]> day[kDayOutCount], slot[kSlotOutCount];
        size_t daySize = 0, slotSize = 0;
        bool busy = false;
    };
    static Held& Kept() {
        thread_local Held kept;
        return kept;
    }
    /// Each buffer that wants is made of size values at least (kept when large enough).
    template <class Wants>
    static void Grow(std::unique_ptr<double[]>* buffers, int n, size_t& size, size_t wanted, Wants wants) {
        if (wanted > size) {
            for (int k = 0; k < n; ++k) buffers[k].reset();
            size = wanted;
        }
        for (int k = 0; k < n; ++k)
            if (!buffers[k] && wants(k)) buffers[k].reset(new double[size > 0 ? size : 1]);
    }
    Held m_own;
    Held& m_held;
};

/// The native arrays of every segment, entries from the sixth on repeating classes 3 and 4; the
/// name of an array too short for them, else null.
const char* ReadNatives(CSubObj* slope, Run& run) {
    for (int k = 0; k < kNativeCount; ++k) {
        CAttr* attr = GetParam(kNatives[k].name, slope);
        run.natives[k].assign(run.workSegments, std::vector<double>(run.classes, 0.0));
        for (int s = 0; s < run.workSegments; ++s)
            for (int i = 0; i < run.classes; ++i) {
                const int j = k == kMassFrac || i <= 4 ? i : i - 2;
                if (!attr || j >= attr->Dims().GetSize(0) || s >= attr->Dims().GetSize(1)) return kNatives[k].name;
                run.natives[k][s][i] = attr->GetFloat(j, s, kVariantInterval, kNatives[k].unit);
            }
    }
    return nullptr;
}

/// The rotational strip system of the slope, if its strip system is one.
bool RotationalStrips(CSubObj* slope) {
    CSubObj* system = GetParamPtr("STRIP_BARRIER_SYSTEM_PTR", slope);
    return system && GetParamStr("STRIP_BARRIER_TYPE", system, 0) == "STRIP_BARRIER_TYPE_ROT";
}

/// W = power coefficient x c^exponent + linear coefficient x c for the moderately-high class.
double ReferenceManningsN(CSubObj* slope) {
    const double c = std::clamp(RetardClassIndex("MOD_HIGH_RETARD"), 0, 7);
    return SlopeModelCoeff(slope, "ERV_COEFF_VEG_RETARD_POWER_COEFF", nullptr) *
               std::pow(c, SlopeModelCoeff(slope, "ERV_COEFF_VEG_RETARD_POWER_EXPON", nullptr)) +
           SlopeModelCoeff(slope, "ERV_COEFF_VEG_RETARD_LINEAR_COEFF", nullptr) * c;
}

/// Reads the run's inputs; the name of the parameter whose size does not fit the others, else null.
const char* ReadInputs(CSubObj* slope, Run& run) {
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    CAttr* steep = GetParam("SEG_STEEP", slope);
    CAttr* soil = GetParam("SEG_SOIL", slope);
    run.segments = horiz ? horiz->GetSize() : 0;
    run.workSegments = GetParamSize("SEGMENT", slope);
    if (run.segments > run.workSegments) return "SEG_HORIZ";
    run.days = GetParamSize("DAY_IN_SIM", slope);
    GetParam("JULIAN_DAY_START_SIM", slope);
    GetParam("SLOPE_SIZE_FRAC_NAME", slope);
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    const bool bySegment = run.approach == kBySegment;
    if (bySegment) SegInputNumsTidy(slope, run.segments);
    CAttr* toBottom = bySegment ? GetParam("SEG_BOTTOM_LENGTH_TO_SECTION_BOTTOM", slope) : nullptr;
    for (int s = 0; s < run.segments; ++s) {
        run.horiz.push_back(ValueAt(horiz, s, "U_FOOT", 0));
        run.steep.push_back(std::fabs(ValueAt(steep, s, nullptr, 0)));
        run.toSectionBottom.push_back(ValueAt(toBottom, s, "U_FOOT", 0));
        run.soils.push_back(soil && s < soil->GetCount() ? GetParamPtrAt("SEG_SOIL", slope, s) : nullptr);
        run.fromTop.push_back(bySegment ? SegUpslopeLength(slope, s) : 0);
    }
    for (int k = 0; k < kSeriesCount; ++k) {
        // By segment no wedge is read: a column of zeros.
        CAttr* attr = k == kWedgeMass && bySegment ? nullptr : GetParam(kSeries[k].name, slope);
        for (int s = 0; s < run.segments; ++s) run.seriesViews.push_back(DayColumnView(attr, s, run.days, kSeries[k].unit));
    }
    for (int k = 0; k < kSeriesCount; ++k)
        for (int s = 0; s < run.segments; ++s) run.series[k].push_back(run.seriesViews[k * run.segments + s].data());
    run.slots = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
    run.classes = std::max(0, GetParamInt("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope, 0, 0, kVariantInterval, nullptr));
    run.byBin = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0) == kSedByBin;
    if (const char* shortArray = ReadNatives(slope, run)) return shortArray;
    // By segment each segment walked has a slot for each of its five classes.
    if (!run.byBin && run.slots < kSedClassCount * run.segments) return "SLOPE_NUM_SED_CLASSES";
    run.rotationalStrips = RotationalStrips(slope);
    run.referenceN = ReferenceManningsN(slope);
    return nullptr;
}

/// The bins of the ladder into the state and the three bin outputs; without bins the no value.
int SetUpBins(Run& run, CSegStuff& state) {
    CAttr* outs[3];
    for (int k = 0; k < 3; ++k) outs[k] = SizedOutput(kBinOuts[k]);
    int result = 0;
    if (!run.byBin) {
        for (CAttr* attr : outs)
            if (attr) result |= CAttr::SetAllFloat(attr, kNoValueFloat, nullptr);
        return result;
    }
    std::vector<double> gravity(run.slots), diameter(run.slots), velocity(run.slots);
    for (int j = 0; j < run.slots; ++j) {
        const SedBin bin = SedBinLadder(j, run.slots);
        gravity[j] = bin.gravity;
        diameter[j] = state.binDiameter[j] = bin.diameter;
        velocity[j] = state.binFallVelocity[j] = bin.fallVelocity;
    }
    if (outs[0]) result |= WriteValues(outs[0], gravity, nullptr);
    if (outs[1]) result |= WriteValues(outs[1], diameter, "U_MM");
    if (outs[2]) result |= WriteValues(outs[2], velocity, "U_FT_P_SEC");
    return result;
}

/// The members of the path state that hold for the whole run.
void SetUpState(CSubObj* slope, const Run& run, CSegStuff& state) {
    state.approach = run.approach;
    state.owner = slope;
    state.dayCount = run.days;
    state.segmentCount = run.workSegments;
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    state.slopeLength = horiz && horiz->GetCount() > 0
                            ? horiz->GetFloat(horiz->GetCount() - 1, 0, kVariantCumulative, "U_FOOT")
                            : 0;
    state.pathKind = "SED_CALC_PATH_PROFILE";
    state.sedimentApproach = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0);
    state.classCount = run.classes;
    for (CFloatArray* array : {&state.classDetachedFraction, &state.classDiameter, &state.classFallVelocity,
                               &state.classClay, &state.classSilt, &state.classSand, &state.classOrganic})
        array->SetSize(run.classes);
    state.storeSubSegText = SlopeModelCoeffInt(slope, "ERV_COEFF_STORE_SUB_SEG_SED_VALUES");
    CMASCControlsClass masc;
    state.masc = masc.Load(slope);
    if (state.masc == 1)
        for (int k = 0; k < 9; ++k) state.mascTopLayer[k] = GetParamIfListed(kMascTopLayer[k], slope);
    CFloat* classOuts[3];
    for (int k = 0; k < 3; ++k) classOuts[k] = dynamic_cast<CFloat*>(SizedOutput(kClassOuts[k]));
    state.classOutputs.Bind(classOuts[0], classOuts[1], classOuts[2]);
    state.newSorting = GetParamBool("SLOPE_USE_NEW_SED_SORTING", slope, 0);
    if (state.newSorting != 0)
        for (int k = 0; k < 4; ++k) state.detachPortion[k] = GetParam(kPortions[k], slope);
    state.depositionSegments = SlopeModelCoeffInt(slope, "ERV_COEFF_NUM_SLOPE_DEPOS_SEGS");
    state.depositionCoeff = SlopeModelCoeff(slope, "ERV_COEFF_PHI_SUM_COEFF", nullptr);
    state.stripLimit = SlopeModelCoeffInt(slope, "ERV_COEFF_USE_STRIP_LIMIT_DEPOS");
    state.minStripWidth = SlopeModelCoeff(slope, "ERV_COEFF_SED_DEPOS_MIN_STRIP_WIDTH", "U_FOOT");
    state.stripApproach = SlopeModelCoeffChoice(slope, "ERV_COEFF_SED_DEPOS_APPROACH");
}

/// The segment's hydraulics, detachment rates (per foot of its length L) and class arrays.
void FillSegment(const Run& run, CSegStuff& state, int d, int s, double length, bool top) {
    state.steepness = run.steep[s];
    state.transportTop = run.In(kTcTop, d, s);
    state.transportBottom = run.In(kTcBottom, d, s);
    state.transportUnitPlot = run.In(kTcUnitPlot, d, s);
    state.dischargeBottom = run.In(kDischarge, d, s);
    state.dischargeGradient = state.rainfallExcess = run.In(kRainfallExcess, d, s);
    state.transportGradient = run.In(kDtcdx, d, s);
    const double perLength = length > kZeroBelow ? 1 / length : 0;
    state.detachRate = run.In(kRateAvg, d, s) * perLength;
    state.pointDetachRate = run.In(kRatePoint, d, s) * perLength;
    state.unitPlotDetachRate = run.In(kRateUnitPlot, d, s) * perLength;
    state.interrillDetachRate = run.In(kRateInterrill, d, s) * perLength;
    state.slopeLengthExpon = run.In(kLengthExpon, d, s);
    state.transportFactor = run.In(kTransportFactor, d, s);
    state.soil = run.soils[s];

    // The class arrays and the native arrays are both sized to the classes (SetUpState, ReadNatives).
    auto copy = [&](CFloatArray& to, Native k) { std::copy_n(run.natives[k][s].data(), run.classes, to.GetData()); };
    copy(state.classDetachedFraction, kMassFrac);
    copy(state.classDiameter, kDiameter);
    copy(state.classFallVelocity, kNativeFallVel);
    SedApproachCopy(state, s, state.classFallVelocity, state.classDiameter);
    // By segment only the aggregate diameters of the aggregate accounting read the bins, and
    // only the bins read the classes' make-up.
    if (run.byBin || state.masc == 1) SedBinFallVelocities(state, top);
    if (!run.byBin) return;
    copy(state.classClay, kNativeClay);
    copy(state.classSilt, kNativeSilt);
    copy(state.classSand, kNativeSand);
    copy(state.classOrganic, kNativeOrganic);
}

/// Runs the path solver over the segment; a segment of no length passes its load on unchanged.
void SolveSegment(CSegStuff& state, int s, int marker, double length) {
    state.weightedDeposition = 0;
    state.erodingFraction = 1;
    if (length > kZeroBelow) {
        SedCalcPathSetup(state, s, marker);
        return;
    }
    state.depositionLength = 0;
    state.effectiveDetachRate = state.detachment = 0;
    state.loadOut = state.crudeLoad = state.loadIn;
}

/// The slot outputs and aggregate diameters of the load leaving (d, s).
void StoreComposition(Run& run, const CSegStuff& state, int d, int s) {
    const int flat = d + s * run.days;
    if (flat < run.flats) {
        run.flatWritten[flat] = 1;
        if (!run.byBin) {
            // The state's slots are the run's (CSegStuff(run.slots)).
            const double* fraction = state.slotFraction.GetData();
            double* out = &run.SlotAt(kFraction, flat, 0);
            for (int j = 0; j < run.slots; ++j) out[static_cast<size_t>(j) * run.flats] = fraction[j];
        } else {
            double total = 0;
            for (int j = 0; j < run.slots; ++j)
                if (state.binLoad[j] != kNoValueFloat) total += state.binLoad[j];
            const CFloatArray* sums[4] = {&state.binClay, &state.binSilt, &state.binSand, &state.binOrganic};
            for (int j = 0; j < run.slots; ++j) {
                const double load = state.binLoad[j];
                const bool loaded = load > kZeroBelow;
                run.SlotAt(kFraction, flat, j) = loaded ? load / total : 0;
                for (int k = 0; k < 4; ++k)
                    run.SlotAt(static_cast<SlotOut>(kClay + k), flat, j) = loaded ? (*sums[k])[j] / load : 0;
                run.SlotAt(kFallVelocity, flat, j) = state.binFallVelocity[j];
            }
        }
    }
    double small = 0, large = 0;
    if (state.masc == 1) SedBinsWeightedMeans(state, small, large);
    run.Out(kSmallAggDia, d, s) = small;
    run.Out(kLargeAggDia, d, s) = large;
}

/// What the segment's day adds up to above it: the load, degradation and production entering.
struct Above {
    double load = 0, degradation = 0, production = 0;
};

/// Stores the path results, the mass balance, the degradation and the composition of (d, s).
void StoreSegment(Run& run, const CSegStuff& state, int d, int s, double length, const Above& above,
                  bool segmentWalk) {
    const double crude = state.crudeLoad, out = state.loadOut;
    const double ratio = crude > kZeroBelow ? out / crude : 1;
    run.cellWritten[static_cast<size_t>(d) + static_cast<size_t>(s) * run.days] = 1;
    run.Out(kErodingFraction, d, s) = state.erodingFraction;
    run.Out(kLoadTop, d, s) = state.loadIn;
    if (segmentWalk) run.Out(kSedLoadCrude, d, s) = out;
    run.Out(kDetachRateNet, d, s) = state.effectiveDetachRate;
    run.Out(kPotential, d, s) = crude;
    run.Out(kStormLoad, d, s) = out;
    run.Out(kSdr, d, s) = ratio;
    if (!segmentWalk) run.Out(kDeposLength, d, s) = state.depositionLength;

    const bool hasLength = length > kZeroBelow;
    const double detached = hasLength ? run.In(kDetach, d, s) * kLbPerFt2PerTonPerAcre * length : 0;
    const double load = (detached + above.load) * ratio;
    const double bottom = state.bottom;
    run.Out(kSedLoad, d, s) = load;
    run.Out(kSedDel, d, s) = bottom > kZeroBelow ? load / bottom / kLbPerFt2PerTonPerAcre : 0;
    run.Out(kSoilLoss, d, s) = hasLength ? (load - above.load) / length / kLbPerFt2PerTonPerAcre : 0;
    const double production = above.production + state.detachment;
    run.Out(kProduction, d, s) = production;

    const double share = production > kZeroBelow ? (production - state.weightedDeposition) / production : 1;
    double degradation = (detached + above.degradation) * share;
    if (run.rotationalStrips)
        degradation = RotationalStripDegradation(degradation, load, run.In(kManningsN, d, s), run.referenceN,
                                                 segmentWalk);
    run.Out(kDegradLoad, d, s) = degradation;
    run.Out(kDegrad, d, s) = bottom > kZeroBelow ? degradation / bottom / kLbPerFt2PerTonPerAcre : 0;
    StoreComposition(run, state, d, s);
}

/// One day of the segment walk over the input-segment network, top to bottom.
void SegmentWalkDay(Run& run, const CInputSegs& inputs, CSegStuff& state, int d) {
    state.weightExponent = kWeightExponent;
    const SoilMoveSlots slots{run.days,
                              run.flats,
                              run.slots,
                              run.cells,
                              run.out[kSedLoadCrude],
                              run.slotOut[kFraction],
                              {run.slotOut[kClay], run.slotOut[kSilt], run.slotOut[kSand], run.slotOut[kOrganic]}};
    for (int s = 0; s < run.segments; ++s) {
        if (!(run.In(kErosivity, d, s) > kZeroBelow)) continue;  // no storm: the buffers hold 0
        state.segment = s;
        const double length = run.horiz[s];
        state.top = run.fromTop[s];
        state.bottom = state.top + length;
        state.sectionBottom = run.toSectionBottom[s] + state.bottom;
        state.addedStripWidth = run.addedStripWidth ? run.In(kStripWidth, d, s) : 0;
        state.dischargeTop = inputs.AggregateBy(s, InputSegMode::Sum, [&](int e) {
            return e < run.segments ? run.In(kDischarge, d, e) : kNoValueFloat;
        });
        FillSegment(run, state, d, s, length, !inputs.HasInputs(s));
        SegIncomingSediment(inputs, state, slots);
        auto sumOf = [&](DayOut k) {
            return inputs.AggregateBy(s, InputSegMode::Sum, [&](int e) {
                return e < run.segments ? run.Out(k, d, e) : kNoValueFloat;
            });
        };
        const Above above{sumOf(kSedLoad), sumOf(kDegradLoad), sumOf(kProduction)};
        SolveSegment(state, s, state.loadIn < kZeroBelow ? s : 0, length);
        StoreSegment(run, state, d, s, length, above, true);
    }
}

/// The sections of the slope.
struct Section {
    int first = 0, count = 0, step = 1;
    double length = 0;
};
std::vector<Section> ReadSections(CSubObj* slope) {
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    CAttr* lengths = GetParam("SECTION_LENGTH", slope);
    std::vector<Section> sections(GetParamSize("NUM_SECTIONS", slope));
    for (int t = 0; t < static_cast<int>(sections.size()); ++t) {
        Section& section = sections[t];
        section.first = static_cast<int>(ValueAt(tops, t, nullptr, 0));
        section.count = std::abs(static_cast<int>(ValueAt(bottoms, t, nullptr, 0)) - section.first) + 1;
        section.step = fronts && t < fronts->GetCount() && fronts->GetInt(t, 0) == 1 ? -1 : 1;
        section.length = ValueAt(lengths, t, nullptr, 0);
    }
    return sections;
}

/// The walk's state after segment s on day d as the last run left it: the composition of the
/// load and, when above is given (s the segment before in the section), the load leaving s and
/// what adds up above the next segment.
void TakeUpKept(Run& run, CSegStuff& state, int d, int s, Above* above) {
    auto stored = [&](DayOut k) {
        const double value = run.storedDay[k][s][d];
        if (value == kNoValueFloat) run.restartFailed = true;
        return value;
    };
    if (above) {
        state.loadIn = stored(kStormLoad);
        *above = {stored(kSedLoad), stored(kDegradLoad), stored(kProduction)};
    }
    const size_t flat = static_cast<size_t>(d) + static_cast<size_t>(s) * run.days;
    if (flat >= static_cast<size_t>(run.flats) || static_cast<int>(run.storedFraction.size()) < run.slots) {
        run.restartFailed = true;
        return;
    }
    double* fraction = state.slotFraction.GetData();
    for (int j = 0; j < run.slots; ++j) {
        fraction[j] = run.storedFraction[j][flat];
        if (fraction[j] == kNoValueFloat) run.restartFailed = true;
    }
}

/// One day of the section walk: each section with erosivity that day, from its first segment.
void SectionWalkDay(Run& run, const std::vector<Section>& sections, CAttr* haveErosivity, CSegStuff& state, int d) {
    // The last segment walked when it was not computed: its stored composition is the load's.
    int kept = -1;
    for (int t = 0; t < static_cast<int>(sections.size()); ++t) {
        const Section& section = sections[t];
        if (!haveErosivity || haveErosivity->GetInt(d, t) == 0) continue;  // the buffers hold 0
        state.sectionBottom = section.length;
        state.top = 0;
        state.addedStripWidth = state.wedgeMass = 0;
        state.dischargeTop = 0;
        state.loadIn = 0;
        state.weightExponent = kWeightExponent;
        Above above;
        int previous = -1;
        for (int k = 0, s = section.first; k < section.count; ++k, s += section.step) {
            if (s < 0 || s >= run.segments) break;
            state.segment = s;
            state.previousSegment = previous;
            state.bottom = state.top + run.horiz[s];
            const double length = std::fabs(state.bottom - state.top);
            if (run.addedStripWidth) {
                state.addedStripWidth = run.In(kStripWidth, d, s);
                state.wedgeMass = run.In(kWedgeMass, d, s);
            }
            // A segment not computed still hands on its discharge and its slots' velocities.
            FillSegment(run, state, d, s, length, s == section.first);
            if (!run.computed[s]) {
                kept = s;
            } else {
                if (kept >= 0) TakeUpKept(run, state, d, kept, kept == previous ? &above : nullptr);
                kept = -1;
                state.subSegText.clear();
                SolveSegment(state, s, section.first, length);
                run.text[static_cast<size_t>(d) + static_cast<size_t>(s) * run.days] = state.subSegText;
                StoreSegment(run, state, d, s, length, above, false);
                above = {run.Out(kSedLoad, d, s), run.Out(kDegradLoad, d, s), run.Out(kProduction, d, s)};
            }
            state.top = state.bottom;
            state.dischargeTop = state.dischargeBottom;
            state.transportTop = state.transportBottom;
            state.loadIn = state.loadOut;
            previous = s;
        }
    }
}

/// The days whose every daily input of every segment and section repeats the day a period
/// earlier: the series, with MASC the top layer's fractions and diameters, and the sections'
/// storm flags. An attribute with fewer days or columns than the walk reads makes no day repeat.
RepeatedDays RepeatedWalkDays(const Run& run, const CSegStuff& state, CAttr* haveErosivity, int sections) {
    std::vector<ColumnView> read;
    bool whole = true;
    auto readColumns = [&](CAttr* attr, int count) {
        whole = whole && attr->Dims().GetSize(0) >= run.days && attr->Dims().GetSize(1) >= count;
        for (int c = 0; c < count && whole; ++c) read.push_back(DayColumnView(attr, c, run.days, nullptr));
    };
    if (state.masc == 1)
        for (CAttr* attr : state.mascTopLayer)
            if (attr) readColumns(attr, run.segments);
    if (haveErosivity) readColumns(haveErosivity, sections);
    std::vector<const double*> columns;
    if (!whole) columns.push_back(nullptr);
    for (const auto& series : run.series)
        columns.insert(columns.end(), series.begin(), series.end());
    for (const ColumnView& column : read) columns.push_back(column.data());
    return RepeatedDays(run.days, columns);
}

/// The results of count days from first as those of the days a period earlier, whose inputs
/// they repeat (count at most the period): each segment's day outputs, texts, slot outputs and
/// class outputs, and the marks of what was written.
void CopyDays(Run& run, CSegStuff& state, int first, int count, int period) {
    for (int s = 0; s < run.segments; ++s) {
        if (!run.computed[s]) continue;
        const size_t to = static_cast<size_t>(s) * run.days + first, from = to - period;
        // A cell not written is left to ZeroUnwritten at both days.
        std::copy_n(&run.cellWritten[from], count, &run.cellWritten[to]);
        for (int k = 0; k < kDayOutCount; ++k)
            if (k != kNetDepos) std::copy_n(run.out[k] + from, count, run.out[k] + to);  // made at the end
        std::copy_n(run.text.begin() + from, count, run.text.begin() + to);
        const size_t flats = run.flats;
        if (to < flats) {
            const size_t slotDays = std::min<size_t>(count, flats - to);
            std::copy_n(&run.flatWritten[from], slotDays, &run.flatWritten[to]);
            for (double* buffer : run.slotOut)
                if (buffer)
                    for (int j = 0; j < run.slots; ++j) {
                        double* slot = buffer + j * flats;
                        std::copy_n(slot + from, slotDays, slot + to);
                    }
        }
        state.classOutputs.CopyColumns(static_cast<int>(from), static_cast<int>(to), count);
    }
}

/// Writes one output's values from a buffer of the run, each value that is not a finite number
/// as the no value.
int StoreBuffer(CAttr* output, double* values, size_t count, const char* unit, bool& notFinite) {
    if (!output) return 0;
    notFinite = ReplaceNonFinite(values, static_cast<int>(count)) || notFinite;
    return WriteValues(output, values, static_cast<int>(count), unit);
}

using Spans = std::vector<CSedClassOutputs::Span>;

/// The flat (day, segment) indexes of the segments the run computed, a run of adjoining
/// segments a span.
Spans ComputedSpans(const Run& run) {
    Spans spans;
    for (int s = 0; s < run.segments; ++s) {
        if (!run.computed[s]) continue;
        const int first = s * run.days, end = first + run.days;
        if (!spans.empty() && spans.back().end == first)
            spans.back().end = end;
        else
            spans.push_back({first, end});
    }
    return spans;
}

/// StoreBuffer for the flat indexes of the spans alone, values at them in columns of columnLength
/// from the column on: a span in one store where the output's columns are that long, else a
/// column's part of it at a time.
int StoreSpans(CAttr* output, double* values, int column, int columnLength, const Spans& spans, const char* unit,
               bool& notFinite) {
    if (!output || columnLength <= 0) return 0;
    CBulkWrite write(output, unit);
    const int rows = output->Dims().GetSize(0);
    for (const CSedClassOutputs::Span& span : spans) {
        if (rows == columnLength) {
            notFinite = ReplaceNonFinite(values + span.first, span.end - span.first) || notFinite;
            write.Values(values + span.first, span.end - span.first, column * rows + span.first);
            continue;
        }
        for (int first = span.first; first < span.end;) {
            const int c = first / columnLength;
            const int end = std::min(span.end, (c + 1) * columnLength);
            notFinite = ReplaceNonFinite(values + first, end - first) || notFinite;
            write.Column(column + c, values + first, end - first, first % columnLength);
            first = end;
        }
    }
    return write.Done();
}

/// The outputs that a walk leaves or that the segment walk reads back at segments it may not
/// have reached: made zeroed. The section walk reads back only the segment it just wrote.
bool ZeroedDayOut(int k, bool segmentWalk) {
    if (k == kSedLoadCrude) return true;
    return segmentWalk && (k == kSedLoad || k == kDegradLoad || k == kProduction || k == kDeposLength);
}

/// 0 in each buffer at every index the walk did not write, in every row of rowLength values,
/// a run of such indexes at a time.
void ZeroUnwritten(const std::vector<char>& written, const std::vector<double*>& buffers, int rows) {
    const size_t rowLength = written.size();
    for (size_t first = 0; first < rowLength;) {
        if (written[first]) {
            ++first;
            continue;
        }
        size_t end = first;
        while (end < rowLength && !written[end]) ++end;
        for (double* buffer : buffers)
            for (int r = 0; r < rows; ++r) {
                double* row = buffer + static_cast<size_t>(r) * rowLength;
                std::fill(row + first, row + end, 0.0);
            }
        first = end;
    }
}

/// The texts of the segments the run computed (every segment beyond those walked too).
int StoreTexts(CAttr* output, const Run& run) {
    const std::vector<std::string>& texts = run.text;
    const int days = run.days;
    if (!output || days <= 0) return 0;
    int result = 0;
    const int rows = std::min(output->Dims().GetSize(1), static_cast<int>(texts.size()) / days);
    const int stride = output->Dims().GetSize(0), cols = std::min(stride, days);
    for (int s = 0; s < rows; ++s) {
        if (s < run.segments && !run.computed[s]) continue;
        for (int d = 0; d < cols; ++d) {
            const std::string& text = texts[static_cast<size_t>(d) + static_cast<size_t>(s) * days];
            if (output->GetStr(d + s * stride) != text)  // the flat index of (d, s)
                result |= output->SetStr(text.c_str(), d, s, kVariantInterval, nullptr);
        }
    }
    return result;
}

/// Every output of the running function the no value: inputs whose sizes do not fit.
int NoValues() {
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    int result = 0;
    AttrsSetNoValue(outputs, result);
    return result;
}

}  // namespace

double RotationalStripDegradation(double degradation, double load, double manningsN, double referenceN,
                                  bool segmentWalk) {
    const double r = referenceN > kZeroBelow ? manningsN / referenceN : 1;
    const double excess = segmentWalk ? degradation - load : std::max(0.0, degradation - load);
    return degradation - excess * std::min(1.0, r);
}

void SegIncomingSediment(const CInputSegs& inputs, CSegStuff& state, const SoilMoveSlots& slots) {
    const int n = state.slotCount, d = state.dayIndex;
    const bool byBin = state.sedimentApproach.Choice() == CSegStuff::kByBin;
    // The masses and, by bin, the four property masses entering each slot, in the state's scratch.
    state.incomingWork.assign(static_cast<size_t>(n) * (byBin ? 5 : 1), 0.0);
    double* const mass = state.incomingWork.data();
    double* property[4] = {};
    if (byBin)
        for (int p = 0; p < 4; ++p) property[p] = mass + static_cast<size_t>(p + 1) * n;
    inputs.ForEachInput(state.segment, [&](int input, double portion) {
        const size_t at = static_cast<size_t>(d) + static_cast<size_t>(input) * slots.days;
        if (at >= slots.cells) return;
        const double u = slots.crudeLoad[at] * portion;
        if (!(u > kZeroBelow) || static_cast<int>(at) >= slots.flats) return;
        for (int j = 0; j < n && j < slots.slots; ++j) {
            const size_t k = at + static_cast<size_t>(j) * slots.flats;
            const double f = slots.fraction[k];
            if (!(f > kZeroBelow)) continue;
            mass[j] += f * u;
            if (byBin)
                for (int p = 0; p < 4; ++p) property[p][j] += f * u * slots.property[p][k];
        }
    });
    double total = 0;
    for (int j = 0; j < n; ++j)
        if (mass[j] != kNoValueFloat) total += mass[j];
    state.loadIn = total;
    if (!(total > kZeroBelow)) return;
    CFloatArray* sums[4] = {&state.binClay, &state.binSilt, &state.binSand, &state.binOrganic};
    for (int j = 0; j < n; ++j) {
        const bool counts = mass[j] > kZeroBelow;
        if (!byBin) {
            state.slotFraction[j] = counts ? mass[j] / total : 0;
            continue;
        }
        state.binLoad[j] = counts ? mass[j] : 0;
        for (int p = 0; p < 4; ++p) (*sums[p])[j] = counts ? property[p][j] : 0;
    }
}

namespace {

/// Which segments a run after an edit computes: in each section the segments from the first
/// whose inputs moved on down, the others keeping what the last run left, from which the walk
/// takes up its state below them (TakeUpKept). Only the section walk by segment takes its state
/// up so; a segment in two sections, or outputs the walk cannot take up, make every segment
/// computed.
void DecideComputed(CSubObj* slope, Run& run, const std::vector<Section>& sections, CAttr* const* dayOuts,
                    CAttr* fractionOut) {
    MovedSegments moved(run.segments);
    for (const OutSpec& series : kSeries) moved.Daily(GetParam(series.name, slope));
    moved.PerSegment(GetParam("SEG_HORIZ", slope)).PerSegment(GetParam("SEG_STEEP", slope));
    if (moved.All()) return;
    std::vector<char> walked(run.segments, 0), computed(run.segments, 0);
    for (const Section& section : sections) {
        bool below = false;
        for (int k = 0, s = section.first; k < section.count; ++k, s += section.step) {
            if (s < 0 || s >= run.segments) break;
            if (walked[s]) return;
            walked[s] = 1;
            below = below || moved.Moved(s);
            computed[s] = below;
        }
    }
    for (DayOut k : {kStormLoad, kSedLoad, kDegradLoad, kProduction}) {
        CAttr* out = dayOuts[k];
        if (!out || out->Dims().GetSize(0) < run.days || out->Dims().GetSize(1) < run.segments) return;
        for (int s = 0; s < run.segments; ++s) run.storedDay[k].push_back(DayColumnView(out, s, run.days, kLoadUnit));
    }
    if (fractionOut && fractionOut->Dims().GetSize(1) >= run.slots)
        for (int j = 0; j < run.slots; ++j)
            run.storedFraction.push_back(ColumnRowsView(fractionOut, j, 0, run.flats, "U_FRACTION"));
    run.computed = std::move(computed);
    run.partial = true;
}

/// The soil movement; with mayKeep only the segments whose results may have moved since the
/// last run are computed, unless the walk could not take up its state (restartFailed), when
/// nothing is stored.
int MoveSoil(CSubObj* slope, bool mayKeep, bool& restartFailed) {
    CAttr* dayOuts[kDayOutCount];
    for (int k = 0; k < kDayOutCount; ++k) dayOuts[k] = SizedOutput(kDayOuts[k].name);
    CAttr* textOut = SizedOutput(kTextOut);
    CAttr* slotOuts[kSlotOutCount];
    for (int k = 0; k < kSlotOutCount; ++k) slotOuts[k] = SizedOutput(kSlotOuts[k].name);
    if (slotOuts[kFraction]) slotOuts[kFraction]->OnSizeChanged(6);

    Run run;
    run.slope = slope;
    run.approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    if (!GetParam("SEG_HORIZ", slope) || !GetParam("SEG_STEEP", slope) || !GetParam("SEG_SOIL", slope)) return 0;
    if (const char* misfit = ReadInputs(slope, run)) {
        AppMessageBox("MB_SOIL_MOVE_SIZES_MISFIT", CSubObj::GetFilename(slope).c_str(), misfit, MSG_ONCE_PER_ARGS, 0);
        return NoValues();
    }
    run.flats = slotOuts[kFraction] ? slotOuts[kFraction]->Dims().GetSize(0) : 0;
    const size_t cells = run.cells = static_cast<size_t>(run.days) * run.workSegments;
    const bool bySegment = run.approach == kBySegment;
    run.slotSize = static_cast<size_t>(run.flats) * run.slots;
    const RunBuffers buffers(cells, run.slotSize, run.byBin);
    for (int k = 0; k < kDayOutCount; ++k) {
        run.out[k] = buffers.day[k];
        if (ZeroedDayOut(k, bySegment)) std::fill_n(run.out[k], cells, 0.0);
    }
    run.cellWritten.assign(cells, 0);
    std::copy_n(buffers.slot, kSlotOutCount, run.slotOut);
    run.flatWritten.assign(run.flats, 0);
    run.text.assign(cells, std::string());

    CSegStuff state(run.slots);
    int result = SetUpBins(run, state);
    SetUpState(slope, run, state);

    const bool bySection =
        run.approach == "SLOPE_APPROACH_LINEAR_PIECE_BASED" || run.approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED";
    std::vector<Section> sections;
    CAttr* haveErosivity = nullptr;
    if (bySection) {
        sections = ReadSections(slope);
        haveErosivity = GetParam("SECTION_SIM_DAY_HAVE_EROSIVITY", slope);
    }
    run.computed.assign(run.segments, 1);
    if (mayKeep && bySection && !run.byBin) DecideComputed(slope, run, sections, dayOuts, slotOuts[kFraction]);
    // The segments not computed count as written: their buffers are never stored.
    for (int s = 0; s < run.segments; ++s) {
        if (run.computed[s]) continue;
        const size_t first = static_cast<size_t>(s) * run.days, end = first + run.days;
        std::fill(run.cellWritten.begin() + first, run.cellWritten.begin() + end, 1);
        if (first < run.flatWritten.size())
            std::fill(run.flatWritten.begin() + first, run.flatWritten.begin() + std::min(end, run.flatWritten.size()), 1);
    }
    const CInputSegs inputs(bySegment ? slope : nullptr);
    // The switch of the added strip width holds for every day of the run: read once.
    run.addedStripWidth = SlopeModelCoeffInt(slope, "ERV_COEFF_USE_ADDED_STRIP_WIDTH") != 0;
    const RepeatedDays repeats =
        RepeatedWalkDays(run, state, bySection ? haveErosivity : nullptr, static_cast<int>(sections.size()));
    // The bins' fall velocities carry from day to day: a bin that no class of the day's segments
    // falls in keeps the velocity last set. A day is copied only when it starts from the same
    // velocities as the earlier day, and ends with those the earlier day ended with.
    const int slots = state.slotCount;
    // Made without zeroing: each day's are set before any later day reads them.
    const std::unique_ptr<double[]> startVelocities(new double[static_cast<size_t>(run.days) * slots]);
    auto startOf = [&](int d) { return startVelocities.get() + static_cast<size_t>(d) * slots; };
    std::vector<char> copied(run.days, 0);
    for (int d = 0; d < run.days; ++d) {
        double* const velocities = state.binFallVelocity.GetData();
        std::copy_n(velocities, slots, startOf(d));
        const int e = repeats.Earlier(d);
        if (e >= 0 && std::equal(velocities, velocities + slots, startOf(e), SameBits)) {
            copied[d] = 1;
            std::copy_n(startOf(e + 1), slots, velocities);
            continue;
        }
        state.Reset();
        state.dayIndex = d;
        if (bySegment)
            SegmentWalkDay(run, inputs, state, d);
        else if (bySection)
            SectionWalkDay(run, sections, haveErosivity, state, d);
        if (run.restartFailed) {
            restartFailed = true;
            return 0;
        }
    }
    // No day reads another's results: the copies follow in runs of at most a period, each from
    // days already complete.
    for (int d = 0; d < run.days;) {
        int end = d;
        while (end < run.days && copied[end] && end - d < repeats.Period()) ++end;
        if (end == d) {
            ++d;
            continue;
        }
        CopyDays(run, state, d, end - d, repeats.Period());
        d = end;
    }
    // A partial run stores the segments it computed alone; a full one every value.
    const Spans spans = run.partial ? ComputedSpans(run) : Spans{{0, static_cast<int>(cells)}};
    if (run.partial)
        state.classOutputs.StoreSpans(slope, true, spans);
    else
        state.classOutputs.Store(slope, true);
    std::vector<double*> unzeroed;
    for (int k = 0; k < kDayOutCount; ++k)
        if (!ZeroedDayOut(k, bySegment)) unzeroed.push_back(run.out[k]);
    ZeroUnwritten(run.cellWritten, unzeroed, 1);
    unzeroed.clear();
    for (double* buffer : run.slotOut)
        if (buffer) unzeroed.push_back(buffer);
    ZeroUnwritten(run.flatWritten, unzeroed, run.slots);
    for (const CSedClassOutputs::Span& span : spans)
        for (int i = span.first; i < span.end; ++i)
            run.out[kNetDepos][i] = std::max(0.0, run.out[kLoadTop][i] - run.out[kStormLoad][i]);

    bool notFinite = false;
    // The slot outputs' flat indexes end at run.flats.
    Spans slotSpans;
    for (const CSedClassOutputs::Span& span : spans)
        if (span.first < run.flats) slotSpans.push_back({span.first, std::min(span.end, run.flats)});
    for (int k = 0; k < kDayOutCount; ++k)
        result |= run.partial ? StoreSpans(dayOuts[k], run.out[k], 0, run.days, spans, kDayOuts[k].unit, notFinite)
                              : StoreBuffer(dayOuts[k], run.out[k], cells, kDayOuts[k].unit, notFinite);
    for (int k = 0; k < kSlotOutCount; ++k) {
        if (run.slotOut[k] && run.slotSize > 0 && run.partial)
            for (int j = 0; j < run.slots; ++j)
                result |= StoreSpans(slotOuts[k], run.slotOut[k] + static_cast<size_t>(j) * run.flats, j, run.flats,
                                     slotSpans, kSlotOuts[k].unit, notFinite);
        else if (run.slotOut[k] && run.slotSize > 0)
            result |= StoreBuffer(slotOuts[k], run.slotOut[k], run.slotSize, kSlotOuts[k].unit, notFinite);
        else if (slotOuts[k])
            result |= WriteEvery(slotOuts[k], 0.0, nullptr);
    }
    result |= StoreTexts(textOut, run);
    if (notFinite)
        AppMessageBox("MB_SOIL_MOVE_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
    return result;
}

}  // namespace

int FnSegSimDaySoilMoveParameters(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    // By cells the cells' combinations moved the soil: their values are copied.
    if (GetParamStr("SLOPE_APPROACH", slope, 0) == kByCell) return SoilMoveFromCells(slope);
    bool restartFailed = false;
    const int result = MoveSoil(slope, true, restartFailed);
    return restartFailed ? MoveSoil(slope, false, restartFailed) : result;
}
