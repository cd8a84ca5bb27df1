// Flow-path routing: the sections are collected into the flow paths below them (contributing
// lengths, summed discharges and loads, class loads weighted by fall velocity, by segment or
// by bin), then each flow path is routed day by day through its hydraulic elements.
#include "science/slope/flow_routing.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/seg_day_series.h"
#include "science/slope/flow_paths.h"
#include "science/common/particles.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

/// Pounds per foot of width over feet of length to US tons per acre (43560 / 2000).
constexpr double kTonsPerAcre = 21.78;
constexpr double kSecondsPerHour = 3600;
constexpr const char* kVelocityUnit = "U_FT_P_SEC";

/// The per-path outputs, day x flow path, with the unit each is written in.
enum PathOutput { kRunoffIn, kRunoffOut, kLoadIn, kLoadOut, kDelIn, kDelOut, kDegradOut, kPathOutputs };
constexpr const char* kPathOutputNames[kPathOutputs] = {
    "FLOW_PATH_RUNOFF_IN_P_WIDTH",   "FLOW_PATH_RUNOFF_OUT_P_WIDTH", "FLOW_PATH_SED_LOAD_IN_P_WIDTH",
    "FLOW_PATH_SED_LOAD_OUT_P_WIDTH", "FLOW_PATH_SED_DEL_IN_P_WIDTH", "FLOW_PATH_SED_DEL_OUT_P_WIDTH",
    "FLOW_PATH_DEGRAD_LOAD_OUT"};
constexpr const char* kPathOutputUnits[kPathOutputs] = {"U_FT3_P_FT",   "U_FT3_P_FT", "U_POUND_P_FT", "U_POUND_P_FT",
                                                        "U_TON_P_AC",   "U_TON_P_AC", "U_POUND_P_FT"};
/// The class compositions of the bin approach: the segments' inputs and the paths' outputs.
constexpr int kParts = 4;
constexpr const char* kSegComposition[kParts] = {"SEG_SIM_DAY_SED_CLASS_CLAY_FRAC", "SEG_SIM_DAY_SED_CLASS_SILT_FRAC",
                                                 "SEG_SIM_DAY_SED_CLASS_SAND_FRAC", "SEG_SIM_DAY_SED_CLASS_OM_FRAC"};
constexpr const char* kPathComposition[kParts] = {"FLOW_PATH_SED_CLASS_CLAY_FRAC", "FLOW_PATH_SED_CLASS_SILT_FRAC",
                                                  "FLOW_PATH_SED_CLASS_SAND_FRAC", "FLOW_PATH_SED_CLASS_OM_FRAC"};

double Share(double part, double whole) {
    return whole > kZeroBelow ? part / whole : 0;
}

/// A flow path's working sums over the days (classes at day x C + class). The class sums are
/// made without zeroing: a day's are set to 0 when a section first erodes on it, and only the
/// days that erode are read.
struct PathSums {
    double length = 0;
    std::vector<char> erodes, loaded;  ///< a section erodes; one brings a load with a value
    std::vector<double> designDischarge, designLoad, discharge, load, degrad, weightedDegrad;
    std::unique_ptr<double[]> classLoad, weightedClassLoad;

    PathSums(int days, int classes)
        : erodes(days, 0), loaded(days, 0), designDischarge(days), designLoad(days), discharge(days), load(days), degrad(days),
          weightedDegrad(days), classLoad(new double[static_cast<size_t>(days) * classes]),
          weightedClassLoad(new double[static_cast<size_t>(days) * classes]) {}
};

/// The run's sizes, approach and the inputs of the segments, looked up once.
struct RoutingRun {
    CSubObj* slope = nullptr;
    int days = 0, paths = 0, classes = 0, nativeClasses = 0;
    bool bySegment = false, byBin = false;
    CAttr *discharge = nullptr, *designDischarge = nullptr, *load = nullptr, *designLoad = nullptr;
    CAttr *degrad = nullptr, *particleFrac = nullptr, *binFallVel = nullptr;
    CAttr* composition[kParts] = {};
    std::vector<double> nativeFallVel;  ///< per class, the segment approach's velocity
    bool noNativeClasses = false;       ///< a load needed a velocity from no native classes

    /// The fall velocity of each class under the segment approach: SED_NATIVE_FALL_VEL at
    /// (c mod N, c div N); 0 without native classes.
    void ReadNativeFallVelocities() {
        nativeFallVel.assign(classes, 0.0);
        if (!bySegment || nativeClasses <= 0) return;
        CAttr* vel = GetParam("SED_NATIVE_FALL_VEL", slope);
        if (!vel) return;
        const int rows = vel->Dims().GetSize(0), cols = vel->Dims().GetSize(1);
        for (int c = 0; c < classes; ++c) {
            const int native = c % nativeClasses, segment = c / nativeClasses;
            if (native < rows && segment < cols)
                nativeFallVel[c] = vel->GetFloat(native, segment, kVariantInterval, kVelocityUnit);
        }
    }
};

/// What the bottom segment of a section brings its flow path, read where it is stored: five
/// day columns, then by class the fraction and, by bin, the fall velocity and the four parts.
struct SectionInputs {
    enum Column { kDischarge, kDesignDischarge, kLoad, kDesignLoad, kDegrad, kDayColumns };
    int path = 0;
    double weight = 0;
    std::vector<double> erosivity;
    std::vector<ColumnView> columns;

    SectionInputs(const RoutingRun& run, int path, int bottom, double weight, std::vector<double> erosivity)
        : path(path), weight(weight), erosivity(std::move(erosivity)) {
        const int D = run.days, firstRow = bottom * D;
        columns.push_back(DayColumnView(run.discharge, bottom, D, "U_FT3_P_FT_P_SEC"));
        columns.push_back(DayColumnView(run.designDischarge, bottom, D, "U_FT3_P_FT_P_SEC"));
        columns.push_back(DayColumnView(run.load, bottom, D, "U_POUND_P_FT"));
        columns.push_back(DayColumnView(run.designLoad, bottom, D, "U_POUND_P_FT"));
        columns.push_back(DayColumnView(run.degrad, bottom, D, "U_POUND_P_FT"));
        for (int c = 0; c < run.classes; ++c) {
            columns.push_back(ColumnRowsView(run.particleFrac, c, firstRow, D, "U_FRACTION"));
            if (!run.byBin) continue;
            columns.push_back(ColumnRowsView(run.binFallVel, c, firstRow, D, kVelocityUnit));
            for (int j = 0; j < kParts; ++j)
                columns.push_back(ColumnRowsView(run.composition[j], c, firstRow, D, "U_FRACTION"));
        }
    }
    const double* At(int column) const { return columns[column].data(); }
};

/// Adds what the bottom segment of a section brings to its flow path on each day it erodes,
/// but the days whose inputs repeat an earlier day's; under the bin approach its class
/// compositions go into the paths' composition buffers.
void CollectSection(RoutingRun& run, const SectionInputs& section, const RepeatedDays& repeats, PathSums& sums,
                    std::vector<double> (&composition)[kParts]) {
    const int D = run.days, p = section.path;
    const double weight = section.weight;
    const std::vector<double>& erosivity = section.erosivity;
    const double* discharge = section.At(SectionInputs::kDischarge);
    const double* designDischarge = section.At(SectionInputs::kDesignDischarge);
    const double* load = section.At(SectionInputs::kLoad);
    const double* designLoad = section.At(SectionInputs::kDesignLoad);
    const double* degrad = section.At(SectionInputs::kDegrad);
    const int perClass = run.byBin ? 2 + kParts : 1;
    std::vector<const double*> fractions, velocities, parts[kParts];
    for (int c = 0; c < run.classes; ++c) {
        const int at = SectionInputs::kDayColumns + c * perClass;
        fractions.push_back(section.At(at));
        if (!run.byBin) continue;
        velocities.push_back(section.At(at + 1));
        for (int j = 0; j < kParts; ++j) parts[j].push_back(section.At(at + 2 + j));
    }
    for (int k = 0; k < D; ++k) {
        if (!(erosivity[k] > 0.5) || repeats.Earlier(k) >= 0) continue;
        if (!sums.erodes[k]) {
            const size_t day = static_cast<size_t>(k) * run.classes;
            std::fill_n(sums.classLoad.get() + day, run.classes, 0.0);
            std::fill_n(sums.weightedClassLoad.get() + day, run.classes, 0.0);
        }
        sums.erodes[k] = 1;
        // A load without a value brings nothing: the path's day has none unless another
        // section brings one.
        const double q = load[k];
        if (!HasValue(q)) continue;
        sums.loaded[k] = 1;
        const double m = HasValue(degrad[k]) ? std::max(q, degrad[k]) : q;
        if (HasValue(designDischarge[k])) sums.designDischarge[k] += designDischarge[k];
        if (HasValue(designLoad[k])) sums.designLoad[k] += designLoad[k];
        if (HasValue(discharge[k])) sums.discharge[k] += discharge[k];
        sums.load[k] += q;
        sums.degrad[k] += m;
        sums.weightedDegrad[k] += weight * m;
        for (int c = 0; c < run.classes; ++c) {
            const double classLoad = fractions[c][k] * q;
            double v = 0;
            if (run.bySegment) {
                v = run.nativeFallVel[c];
                if (run.nativeClasses <= 0 && classLoad != 0) run.noNativeClasses = true;
            } else if (run.byBin) {
                v = velocities[c][k];
            }
            const size_t at = static_cast<size_t>(k) * run.classes + c;
            sums.classLoad[at] += classLoad;
            sums.weightedClassLoad[at] += v * classLoad;
            if (run.byBin)
                for (int j = 0; j < kParts; ++j)
                    composition[j][k + static_cast<size_t>(p + c * run.paths) * D] = parts[j][c][k];
        }
    }
}

/// In each of rows rows of days values, the days that repeat an earlier day's inputs as that
/// day (each from days already complete).
void CopyRepeatedDays(const RepeatedDays& repeats, int days, double* values, size_t rows) {
    for (size_t r = 0; r < rows; ++r) repeats.CopyRuns(values + r * days);
}

/// 0 at the first count indexes of an output, in one fill when they are all its indexes.
int WriteZeros(CAttr* output, size_t count) {
    if (output && static_cast<size_t>(output->GetSize()) == count) return WriteEvery(output, 0.0, nullptr);
    return WriteValues(output, std::vector<double>(count, 0.0), nullptr);
}

/// A value that can be stored: a non-finite one becomes the no value and is noted.
double Finite(double value, bool& bad) {
    if (std::isfinite(value)) return value;
    bad = true;
    return kNoValueFloat;
}

}  // namespace

double SectionDegradWeight(double length) {
    return length < 100 ? 0.45 : 0.45 * std::exp(-0.011 * (length - 100));
}

FlowPathDayOut RouteFlowPathDay(const FlowPathDayIn& in, const std::vector<HydElement>& elements) {
    return FlowPathRouter(elements).Day(in);
}

const FlowPathDayOut& FlowPathRouter::Day(const FlowPathDayIn& in) {
    FlowPathDayOut& out = m_out;
    CFloatArray &shares = m_shares, &velocities = m_velocities;
    const int classes = static_cast<int>(in.classLoad.size());
    out.runoffIn = out.runoffOut = in.discharge * kSecondsPerHour;
    if (!HasValue(in.load)) {
        // A load without a value passes on as none: every sediment value of the day.
        out.loadIn = out.loadOut = out.deliveryIn = out.deliveryOut = out.degradOut = kNoValueFloat;
        out.degradRatio = 1;
        out.sharesIn.assign(classes, kNoValueFloat);
        out.sharesOut.assign(classes, kNoValueFloat);
        return out;
    }
    out.loadIn = in.load;
    out.deliveryIn = in.length > kZeroBelow ? in.load / in.length * kTonsPerAcre : 0;
    out.degradRatio = in.degrad > kZeroBelow ? in.weightedDegrad / in.degrad : 1;
    double total = 0;
    for (double classLoad : in.classLoad) total += classLoad;
    shares.SetSize(classes);
    velocities.SetSize(classes);
    double* const share = shares.GetData();
    double* const velocity = velocities.GetData();
    const double* const load = in.classLoad.data();
    const double* const weighted = in.weightedClassLoad.data();
    for (int c = 0; c < classes; ++c) share[c] = Share(load[c], total);
    // Each class's fall velocity, its weighted load over its load (Share); the division by 1
    // where the load does not count lets the loop vectorize.
    for (int c = 0; c < classes; ++c) {
        const bool counts = load[c] > kZeroBelow;
        const double ratio = weighted[c] / (counts ? load[c] : 1.0);
        velocity[c] = counts ? ratio : 0;
    }
    out.sharesIn.assign(shares.GetData(), shares.GetData() + classes);
    double channels = 1, running = in.load;
    for (const HydElement& element : m_elements) {
        double ratio = 1;
        if (in.designLoad > kZeroBelow && element.kind == HydElement::kChannel) {
            ratio = ChannelDepositionRatio(in.designLoad, shares, velocities, element.grade, in.designDischarge);
            channels *= ratio;
        } else if (in.designLoad > kZeroBelow && element.kind == HydElement::kImpoundment) {
            ratio = ImpoundmentTrapClasses(shares, velocities, in.designLoad, element.trapEff);
        }
        running *= ratio;
    }
    if (!(in.position == m_position)) {
        m_position = in.position;
        m_positionTerm = 1 - std::pow(in.position, 1.5);
    }
    const double a = m_positionTerm;
    out.loadOut = running;
    out.deliveryOut = in.length > kZeroBelow ? running / in.length * kTonsPerAcre : 0;
    out.degradOut = (1 - (0.2 * a + out.degradRatio) * (1 - channels)) * in.degrad;
    out.sharesOut.assign(shares.GetData(), shares.GetData() + classes);
    return out;
}

std::vector<HydElement> ReadHydElements(CSubObj* flowPath) {
    std::vector<HydElement> elements;
    CAttr* types = flowPath ? GetParam("HYD_ELEMENT_TYPE_IN_PATH", flowPath) : nullptr;
    if (!types) return elements;
    CAttr* grades = GetParam("HYD_ELEMENT_GRADE_IN_PATH", flowPath);
    CAttr* efficiencies = GetParam("HYD_ELEMENT_TRAP_EFF", flowPath);
    for (int i = 0, n = types->GetCount(); i < n; ++i) {
        const std::string type = ChoiceOrDefault(types, i);
        HydElement element;
        element.kind = type == "HYD_ELEMENT_TYPE_CHANNEL"       ? HydElement::kChannel
                       : type == "HYD_ELEMENT_TYPE_IMPOUNDMENT" ? HydElement::kImpoundment
                                                                : HydElement::kOther;
        element.grade = ValueAt(grades, i, kPercentSlopeUnit, 0);
        element.trapEff = ValueAt(efficiencies, i, "U_PERCENT", 0);
        elements.push_back(element);
    }
    return elements;
}

int FnFlowPathRouting(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    GetParam("FLOW_PATH_BY_SED_SIZE_CLASS", slope);
    CAttr* pathOut[kPathOutputs];
    for (int o = 0; o < kPathOutputs; ++o) pathOut[o] = SizedOutput(kPathOutputNames[o]);
    CAttr* sizeIn = SizedOutput("FLOW_PATH_SIZE_CLASS_IN");
    CAttr* sizeOut = SizedOutput("FLOW_PATH_SIZE_CLASS_OUT");
    CAttr* compositionOut[kParts];
    for (int j = 0; j < kParts; ++j) compositionOut[j] = SizedOutput(kPathComposition[j]);

    RoutingRun run;
    run.slope = slope;
    const double slopeLength = GetParamFloat("SLOPE_HORIZ", slope, 0, 0, kVariantInterval, kLengthUnit);
    run.paths = GetParamSize("NUM_FLOW_PATHS", slope);
    run.days = GetParamSize("DAY_IN_SIM", slope);
    run.classes = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
    const int sections = GetParamSize("NUM_SECTIONS", slope);
    run.nativeClasses = WholeNumberAt(GetParam("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope), 0);
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_SEDIMENT_APPROACH", slope));
    run.bySegment = approach == "SEDIMENT_APPROACH_BY_SEGMENT";
    run.byBin = approach == "SEDIMENT_APPROACH_BY_BIN";
    CAttr* below = GetParam("NUM_FLOW_PATH_BELOW_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* lengths = GetParam("SECTION_LENGTH", slope);
    CAttr* erosivity = GetParam("SECTION_SIM_DAY_HAVE_EROSIVITY", slope);
    run.discharge = GetParam("SEG_SIM_DAY_DISCHARGE", slope);
    run.designDischarge = GetParam("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", slope);
    run.load = GetParam("SEG_SIM_DAY_SED_LOAD", slope);
    run.designLoad = GetParam("SEG_SIM_DAY_DESIGN_STORM_SED_LOAD", slope);
    run.degrad = GetParam("SEG_SIM_DAY_DEGRAD_LOAD", slope);
    GetParam("SIM_DAY_BY_SEG", slope);
    run.particleFrac = GetParam("SEG_SIM_DAY_PARTICLE_FRAC", slope);
    if (run.byBin) {
        run.binFallVel = GetParam("SEG_SIM_DAY_SED_CLASS_FALL_VEL", slope);
        for (int j = 0; j < kParts; ++j) run.composition[j] = GetParam(kSegComposition[j], slope);
    }
    run.ReadNativeFallVelocities();

    const int D = run.days, P = run.paths, C = run.classes;
    const size_t pathValues = static_cast<size_t>(D) * P, classValues = pathValues * C;
    // Only the bin approach fills the compositions; otherwise they are 0 at every index.
    std::vector<double> composition[kParts];
    if (run.byBin)
        for (auto& values : composition) values.assign(classValues, 0.0);
    std::vector<PathSums> sums;
    sums.reserve(P);
    for (int p = 0; p < P; ++p) sums.emplace_back(D, C);
    std::vector<SectionInputs> inputs;
    for (int s = 0; s < sections; ++s) {
        const int p = WholeNumberAt(below, s) - 1;
        if (p < 0 || p >= P) continue;
        const double length = ValueAt(lengths, s, kLengthUnit, 0);
        sums[p].length += length;
        inputs.emplace_back(run, p, WholeNumberAt(bottoms, s), SectionDegradWeight(length),
                            DayColumn(erosivity, s, D, nullptr));
    }
    // A day whose every input repeats, bit for bit, the day a period earlier routes as that day.
    std::vector<const double*> columns;
    for (const SectionInputs& section : inputs) {
        columns.push_back(section.erosivity.data());
        for (const ColumnView& column : section.columns) columns.push_back(column.data());
    }
    const RepeatedDays repeats(D, columns);
    for (const SectionInputs& section : inputs) CollectSection(run, section, repeats, sums[section.path], composition);

    // Every value of the outputs is written below: a day repeated, routed, or without erosion.
    std::vector<double> paths[kPathOutputs];
    for (auto& values : paths) values.resize(pathValues);
    std::unique_ptr<double[]> shareIn(new double[classValues]), shareOut(new double[classValues]);
    CAttr* positions = GetParam("FLOW_PATH_HORIZ", slope);
    bool bad = false;
    for (int p = 0; p < P; ++p) {
        const std::vector<HydElement> elements = ReadHydElements(GetParamPtrAt("HYD_ELEM_FLOW_PATH_PTR", slope, p));
        FlowPathDayIn in;
        in.length = sums[p].length;
        in.position = slopeLength > kZeroBelow ? ValueAt(positions, p, kLengthUnit, 0) / slopeLength : 1;
        in.classLoad.resize(C);
        in.weightedClassLoad.resize(C);
        FlowPathRouter router(elements);
        for (int k = 0; k < D; ++k) {
            const size_t at = k + static_cast<size_t>(p) * D;
            if (repeats.Earlier(k) >= 0) continue;  // copied below
            if (!sums[p].erodes[k]) {
                for (auto& values : paths) values[at] = 0;
                for (int c = 0; c < C; ++c) shareIn[at + static_cast<size_t>(c) * P * D] = 0;
                for (int c = 0; c < C; ++c) shareOut[at + static_cast<size_t>(c) * P * D] = 0;
                continue;
            }
            in.discharge = sums[p].discharge[k];
            in.designDischarge = sums[p].designDischarge[k];
            in.load = sums[p].loaded[k] ? sums[p].load[k] : kNoValueFloat;
            in.designLoad = sums[p].designLoad[k];
            in.degrad = sums[p].degrad[k];
            in.weightedDegrad = sums[p].weightedDegrad[k];
            const size_t day = static_cast<size_t>(k) * C;
            std::copy_n(sums[p].classLoad.get() + day, C, in.classLoad.begin());
            std::copy_n(sums[p].weightedClassLoad.get() + day, C, in.weightedClassLoad.begin());
            const FlowPathDayOut& out = router.Day(in);
            const double values[kPathOutputs] = {out.runoffIn,    out.runoffOut,   out.loadIn,   out.loadOut,
                                                 out.deliveryIn, out.deliveryOut, out.degradOut};
            for (int o = 0; o < kPathOutputs; ++o) paths[o][at] = Finite(values[o], bad);
            for (int c = 0; c < C; ++c) {
                const size_t classAt = at + static_cast<size_t>(c) * P * D;
                shareIn[classAt] = Finite(out.sharesIn[c], bad);
                shareOut[classAt] = Finite(out.sharesOut[c], bad);
            }
        }
    }
    for (auto& values : paths) CopyRepeatedDays(repeats, D, values.data(), P);
    CopyRepeatedDays(repeats, D, shareIn.get(), static_cast<size_t>(P) * C);
    CopyRepeatedDays(repeats, D, shareOut.get(), static_cast<size_t>(P) * C);
    if (run.byBin)
        for (auto& values : composition) CopyRepeatedDays(repeats, D, values.data(), static_cast<size_t>(P) * C);
    if (run.noNativeClasses)
        AppMessageBox("MB_FLOW_ROUTING_NO_NATIVE_CLASSES", CSubObj::GetFilename(slope).c_str());
    if (bad) AppMessageBox("MB_FLOW_ROUTING_NOT_FINITE", CSubObj::GetFilename(slope).c_str());

    int result = 0;
    for (int o = 0; o < kPathOutputs; ++o) result |= WriteValues(pathOut[o], paths[o], kPathOutputUnits[o]);
    result |= WriteValues(sizeIn, shareIn.get(), static_cast<int>(classValues), "U_FRACTION");
    result |= WriteValues(sizeOut, shareOut.get(), static_cast<int>(classValues), "U_FRACTION");
    for (int j = 0; j < kParts; ++j)
        result |= run.byBin ? WriteValues(compositionOut[j], composition[j], "U_FRACTION")
                            : WriteZeros(compositionOut[j], classValues);
    return result;
}
