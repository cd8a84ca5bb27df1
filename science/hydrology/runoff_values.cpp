// The daily runoff values along a slope. Each segment is routed for all days at once from what
// enters it from above (the segment before it in its section, or the aggregate of its input
// segments), and its outputs are written as whole day columns.
#include "science/hydrology/runoff_values.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/hydrology/slope_from_cells.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/input_segs.h"
#include "science/common/model_coeffs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"
#include "science/common/veg_rows.h"

namespace {

constexpr double kUnitPlot = kUnitPlotLength;
constexpr double kManningUS = 1.49;
constexpr const char* kDischargeUnit = "U_FT3_P_FT_P_SEC";
constexpr const char* kExcessUnit = "U_RATE_FT_P_SEC";

enum Flow { kDaily, kVaried, kDesign, kFlows };

/// The segment outputs, in the order of SegOut's columns.
enum Output {
    kRunoff, kExcess, kDischarge, kVariedExcess, kVariedDischarge, kDesignDischarge, kDesignExcess,
    kTransportTop, kTransportBottom, kTransportUnitPlot, kTransportChange, kErosionLength,
    kStripWidth, kUnrestrictedWidth, kWedgeMass, kStripDepth, kOutputs
};
constexpr struct {
    const char* name;
    const char* unit;
} kOutputSpecs[kOutputs] = {
    {"SEG_SIM_DAY_RUNOFF", "U_INCH"},
    {"SEG_SIM_DAY_RAINFALL_EXCESS", kExcessUnit},
    {"SEG_SIM_DAY_DISCHARGE", kDischargeUnit},
    {"SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", kExcessUnit},
    {"SEG_SIM_DAY_VARIED_DISCHARGE", kDischargeUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", kDischargeUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", kExcessUnit},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2"},
    {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT"},
    {"SEG_SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT"},
    {"SEG_SIM_DAY_UNRESTRICT_STRIP_ADD_WIDTH", "U_FOOT"},
    {"SEG_SIM_DAY_WEDGE_DEPOS_MASS", "U_POUND_P_FT"},
    {"SEG_SIM_DAY_STRIP_FLOW_DEPTH", "U_FOOT"},
};

/// What the routing reads, looked up once per run.
struct Inputs {
    int days = 0, segments = 0;
    std::vector<double> steep, sinAngle, horiz;  ///< steepness as a fraction, feet
    CAttr *curveNumber = nullptr, *manningsN = nullptr, *transportFactor = nullptr;
    bool byRunoff = true;  ///< SLOPE_LENGTH_APPROACH_BY_RUNOFF
    double slopeLength = 0;
    double transportCoeff = 0, wedgeSlope = 0, wedgeDensity = 0;
    bool useStrip = true, stripRunOn = true, limitDeposition = true;
    StripCoeffs strip;
    std::vector<double> variedDepth;  ///< the varied storm's depth (in) of each day
};

Inputs ReadInputs(CSubObj* slope, const DesignStormRunoff& design) {
    Inputs in;
    in.days = GetParamSize("DAY_IN_SIM", slope);
    in.horiz = AttrSeries(GetParam("SEG_HORIZ", slope), "U_FOOT");
    for (double steep : AttrSeries(GetParam("SEG_STEEP", slope), "U_PERCENT_SLOPE")) {
        in.steep.push_back(std::fabs(steep) / 100);
        in.sinAngle.push_back(std::sin(std::atan(in.steep.back())));
    }
    in.segments = static_cast<int>(std::min(in.horiz.size(), in.steep.size()));
    in.curveNumber = GetParam("SEG_SIM_DAY_ADJUSTED_CN", slope);
    in.manningsN = GetParam("SEG_SIM_DAY_MANNINGS_N", slope);
    in.transportFactor = GetParam("SEG_SIM_DAY_TRANSPORT_FACTOR", slope);
    in.byRunoff = ChoiceOrDefault(GetParamIfListed("SLOPE_LENGTH_APPROACH", slope)) != "SLOPE_LENGTH_APPROACH_BY_LENGTH";
    in.slopeLength = GetParamFloat("SLOPE_HORIZ", slope, 0, 0, kVariantInterval, "U_FOOT");
    in.transportCoeff = SlopeModelCoeff(slope, "ERV_COEFF_TRANS_FACTOR_COEFF", nullptr);
    in.useStrip = !SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_ADDED_STRIP_WIDTH");
    in.stripRunOn = !SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_ADDED_STRIP_WIDTH_RUNOFF");
    in.limitDeposition = !SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_STRIP_LIMIT_DEPOS");
    in.wedgeSlope = SlopeModelCoeff(slope, "ERV_COEFF_SED_WEDGE_SLOPE", "U_GRADE_SLOPE");
    in.wedgeDensity = SlopeModelCoeff(slope, "ERV_COEFF_SED_WEDGE_BD", "U_LB_P_FT3");
    if (in.useStrip) in.strip = StripWidthCoeffs(slope);
    // The varied storm: the 10-year storm scaled by the day's share against the largest share.
    CAttr* shares = GetParam("SIM_DAY_EI", slope);
    int row = 0;
    const double largest = shares ? AttrMaxIndex(shares, row, "U_PERCENT") : 0;
    const ColumnView share = DayColumnView(shares, 0, in.days, "U_PERCENT");
    for (int d = 0; d < in.days; ++d)
        in.variedDepth.push_back(design.ScaledStormDepth(largest > kZeroBelow ? share[d] / largest : 1));
    // Read so that they are inputs of the run; their values are not used.
    for (const char* name : {"SIM_DAY_PPT", "SEG_SOIL", "SEG_ROW_GRADE", "SLOPE_SIM_HAS_CHANGED", "SECTION_LENGTH"})
        GetParamIfListed(name, slope);
    if (CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope))
        GetParamIfListed(GetParamBool("CHOOSE_FROZEN_EI", climate, 0) == 1 ? "R_EQUIV" : "R_FACTOR", climate);
    return in;
}

/// What a segment leaves for the segments below, day by day: the discharge and net excess of
/// each flow, the design flow's erosion length and the segment's Manning's n.
struct SegFlows {
    std::vector<double> q[kFlows], e[kFlows], length, n;
    explicit SegFlows(int days) : length(days, 0.0), n(days, 0.0) {
        for (int f = 0; f < kFlows; ++f) {
            q[f].assign(days, 0.0);
            e[f].assign(days, 0.0);
        }
    }
};

/// What enters a segment from above: the flows day by day, the steepness (fraction) and length.
struct Upslope {
    SegFlows flows;
    double steep = 0, length = 0;
    explicit Upslope(int days) : flows(days) {}
};




/// The outputs of one segment, a column of days each, every day set by RouteSegment.
struct SegOut {
    int days;
    std::unique_ptr<double[]> column[kOutputs];
    explicit SegOut(int count) : days(std::max(count, 0)) {
        for (auto& values : column) values.reset(new double[static_cast<std::size_t>(days)]);
    }
};

/// The Manning flow depth's divisor on a segment of the sine: 1.49 sqrt(sin).
double ManningDivisor(double sinAngle) {
    return kManningUS * std::sqrt(sinAngle);
}

/// StripAddedWidth with the Manning divisors of the segment and of the one above.
StripWidth AddedWidth(double q, double n, const StripCoeffs& coeffs, double nUp, double steepUp, double sinAngle,
                      double divisor, double divisorUp) {
    StripWidth result;
    if (!(q > kZeroBelow) || !(steepUp > kZeroBelow) || !(sinAngle > kZeroBelow)) return result;
    result.depth = std::pow(q * n / divisor, 0.6);
    const double depthUp = std::pow(q * nUp / divisorUp, 0.6);
    const double difference = result.depth - depthUp;
    result.unrestricted = difference > kZeroBelow ? difference * coeffs.coeff / steepUp : 0;
    result.width = std::min(coeffs.maximum, result.unrestricted);
    if (coeffs.largestRetard > kZeroBelow && difference > kZeroBelow) {
        const double ratio = (n - nUp) / coeffs.largestRetard;
        const double smallest = ratio < 0 ? 0 : coeffs.minimum * std::min(1.0, std::pow(ratio, 0.6));
        if (result.width < smallest) result.width = result.unrestricted = smallest;
    }
    return result;
}

/// StripAddedWidth ahead of one segment below its upslope, with the last width of each flow
/// kept: the flows often share an inflow, and days of the same inflow and roughness repeat.
class SegStrip {
public:
    SegStrip(const StripCoeffs& coeffs, double steepUp, double sinAngle)
        : m_coeffs(coeffs), m_steepUp(steepUp), m_sinAngle(sinAngle), m_divisor(ManningDivisor(sinAngle)),
          m_divisorUp(ManningDivisor(std::sin(std::atan(steepUp)))) {}

    StripWidth At(int flow, double q, double n, double nUp) {
        for (const Kept& kept : m_kept)
            if (kept.valid && kept.q == q && kept.n == n && kept.nUp == nUp) return kept.width;
        m_kept[flow] = {true, q, n, nUp,
                        AddedWidth(q, n, m_coeffs, nUp, m_steepUp, m_sinAngle, m_divisor, m_divisorUp)};
        return m_kept[flow].width;
    }

private:
    struct Kept {
        bool valid = false;
        double q = 0, n = 0, nUp = 0;
        StripWidth width;
    };
    const StripCoeffs& m_coeffs;
    double m_steepUp, m_sinAngle, m_divisor, m_divisorUp;
    Kept m_kept[kFlows];
};

/// Routes the three flows of every day through segment s from what enters it. bySegment stores
/// the segment's own clamped daily runoff rather than the routed one. The varied flow's runoff
/// depth times the segment's length goes to the day's slope sum.
void RouteSegment(const Inputs& in, const DesignStormRunoff& design, int s, const Upslope& up, bool bySegment,
                  SegFlows& flows, SegOut& out, std::vector<double>& variedSum) {
    const ColumnView cn = DayColumnView(in.curveNumber, s, in.days, "U_NONE");
    const ColumnView n = DayColumnView(in.manningsN, s, in.days, "U_NONE");
    const ColumnView factor = DayColumnView(in.transportFactor, s, in.days, "U_NONE");
    const ColumnView gate = design.Gate(s, in.days);
    const double stormDepth = design.StormDepth(FLT_MAX);
    const double l = in.horiz[s], sinAngle = in.sinAngle[s];
    const double lambda = design.Abstraction();
    auto transport = [&](double q, int d) { return q * in.transportCoeff * factor[d] * sinAngle; };
    SegStrip strips(in.strip, up.steep, sinAngle);
    auto stripWidth = [&](int flow, double qIn, int d) {
        return qIn > kZeroBelow && in.useStrip ? strips.At(flow, qIn, n[d], up.flows.n[d]) : StripWidth();
    };
    auto runOnWidth = [&](int flow, double qIn, int d) {
        return in.stripRunOn && qIn > kZeroBelow && in.useStrip ? std::min(up.length, stripWidth(flow, qIn, d).width)
                                                             : 0.0;
    };
    auto& col = out.column;
    // A day whose inputs and inflows repeat an earlier day's takes that day's outputs.
    const RepeatedDays repeats(
        in.days, {gate.data(), cn.data(), in.variedDepth.data(), n.data(), factor.data(), up.flows.q[kDaily].data(),
                  up.flows.q[kVaried].data(), up.flows.q[kDesign].data(), up.flows.e[kDaily].data(),
                  up.flows.e[kVaried].data(), up.flows.e[kDesign].data(), up.flows.length.data(), up.flows.n.data()});
    for (int d = 0; d < in.days; ++d) {
        if (repeats.Earlier(d) >= 0) continue;
        const double runoff = design.DayDepth(gate[d], stormDepth, cn[d], false);
        // The daily flow, from the unclamped design-storm runoff.
        const double e = std::max(0.0, runoff) * kExcessPerInch;
        double qIn = up.flows.q[kDaily][d];
        const Routed daily = Route(e, l, qIn, up.flows.e[kDaily][d], runOnWidth(kDaily, qIn, d));
        col[kRunoff][d] = bySegment ? std::max(0.0, runoff) : daily.e / kExcessPerInch;
        col[kDischarge][d] = daily.q;
        col[kExcess][d] = daily.e;
        flows.q[kDaily][d] = daily.q;
        flows.e[kDaily][d] = daily.e;
        // The varied flow, from the 10-year storm scaled by the day's share of the erosivity.
        const double variedRunoff =
            in.variedDepth[d] > 0 && cn[d] >= kZeroBelow ? CurveNumberRunoff(in.variedDepth[d], lambda, cn[d]) : 0;
        const double ev = std::max(0.0, variedRunoff) * kExcessPerInch;
        qIn = up.flows.q[kVaried][d];
        const Routed varied = Route(ev, l, qIn, up.flows.e[kVaried][d], runOnWidth(kVaried, qIn, d));
        col[kVariedDischarge][d] = varied.q;
        col[kVariedExcess][d] = varied.e;
        flows.q[kVaried][d] = varied.q;
        flows.e[kVaried][d] = varied.e;
        // The design-storm flow, from the clamped runoff, with the strip ahead of the segment.
        const double ed = std::max(0.0, runoff) * kExcessPerInch;
        qIn = up.flows.q[kDesign][d];
        StripWidth strip = stripWidth(kDesign, qIn, d);
        strip.width = std::min(up.length, strip.width);
        double wedge = 0;
        if (in.limitDeposition && strip.unrestricted > kZeroBelow) {
            double wedgeSlope = in.wedgeSlope;
            if (up.steep < wedgeSlope + 0.05) wedgeSlope = up.steep < 0 ? 0 : up.steep / (wedgeSlope + 0.05) * wedgeSlope;
            wedge = strip.unrestricted * 0.5 * ((up.steep - wedgeSlope) * strip.unrestricted) * in.wedgeDensity;
        }
        const Routed storm = Route(ed, l, qIn, up.flows.e[kDesign][d], in.stripRunOn ? strip.width : 0);
        col[kDesignDischarge][d] = storm.q;
        col[kDesignExcess][d] = storm.e;
        col[kTransportTop][d] = transport(qIn, d);
        col[kTransportBottom][d] = transport(storm.q, d);
        col[kTransportUnitPlot][d] = transport(ed * kUnitPlot, d);
        col[kTransportChange][d] = transport(storm.e, d);
        const double added = storm.q - qIn;
        const double above = in.byRunoff && added > kZeroBelow ? qIn * l / added : up.flows.length[d];
        col[kErosionLength][d] = above + l;
        col[kStripWidth][d] = strip.width;
        col[kUnrestrictedWidth][d] = strip.unrestricted;
        col[kWedgeMass][d] = wedge;
        col[kStripDepth][d] = strip.depth;
        flows.q[kDesign][d] = storm.q;
        flows.e[kDesign][d] = storm.e;
        flows.length[d] = col[kErosionLength][d];
        flows.n[d] = n[d];
    }
    std::vector<double*> columns;
    for (auto& values : col) columns.push_back(values.get());
    for (int f = 0; f < kFlows; ++f) {
        columns.push_back(flows.q[f].data());
        columns.push_back(flows.e[f].data());
    }
    columns.push_back(flows.length.data());
    columns.push_back(flows.n.data());
    for (double* column : columns) repeats.CopyRuns(column);
    for (int d = 0; d < in.days; ++d) variedSum[d] += flows.e[kVaried][d] / kExcessPerInch * l;
}

/// The outputs of the run, sized; false when one can be neither found nor created.
bool FindOutputs(CAttr* (&outputs)[kOutputs], CAttr*& slopeOut) {
    for (int k = 0; k < kOutputs; ++k)
        if (!(outputs[k] = SizedOutput(kOutputSpecs[k].name))) return false;
    slopeOut = SizedOutput("SLOPE_SIM_DAY_VARIED_RUNOFF");
    return slopeOut != nullptr;
}

/// The bulk writes of the segment outputs, stored once every segment is put.
using OutputWrites = std::vector<CBulkWrite>;

OutputWrites WritesOf(CAttr* const (&outputs)[kOutputs]) {
    OutputWrites writes;
    for (int k = 0; k < kOutputs; ++k) writes.emplace_back(outputs[k], kOutputSpecs[k].unit);
    return writes;
}

void PutSegment(OutputWrites& writes, const SegOut& out, int s) {
    for (int k = 0; k < kOutputs; ++k) writes[k].Column(s, out.column[k].get(), out.days);
}

/// Each section a flow path of its own, its segments from its top down (in decreasing index on
/// a frontslope section), each entered by the one before it.
void ByLinearSections(CSubObj* slope, const Inputs& in, const DesignStormRunoff& design, OutputWrites& writes,
                      std::vector<double>& variedSum) {
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    const int sections = GetParamSize("NUM_SECTIONS", slope);
    SegOut out(in.days);
    // RouteSegment sets every day of the flows it leaves, so the two buffers take turns.
    SegFlows flows(in.days);
    for (int k = 0; k < sections; ++k) {
        const int top = WholeNumberAt(tops, k), bottom = WholeNumberAt(bottoms, k);
        const int step = fronts && k < fronts->GetCount() && fronts->GetInt(k, 0) == 1 ? -1 : 1;
        Upslope up(in.days);
        for (int c = 0, count = std::abs(bottom - top) + 1, s = top; c < count; ++c, s += step) {
            if (s < 0 || s >= in.segments) break;
            RouteSegment(in, design, s, up, false, flows, out, variedSum);
            PutSegment(writes, out, s);
            std::swap(up.flows, flows);
            up.steep = in.steep[s];
            up.length = in.horiz[s];
        }
    }
}

/// The network of input segments, in index order: each segment entered by the aggregates of
/// its input segments, the table tidied first so that every input lies above its segment.
void ByInputSegments(CSubObj* slope, const Inputs& in, const DesignStormRunoff& design, OutputWrites& writes,
                     std::vector<double>& variedSum) {
    SegInputNumsTidy(slope, in.segments);
    const CInputSegs inputs(slope);
    std::vector<SegFlows> routed;
    std::vector<double> steepPercent;
    for (double steep : in.steep) steepPercent.push_back(steep * 100);
    routed.reserve(in.segments);
    SegOut out(in.days);
    Upslope up(in.days);
    for (int s = 0; s < in.segments; ++s) {
        const int above = static_cast<int>(routed.size());
        up.steep = inputs.Aggregate(s, steepPercent.data(), above, InputSegMode::AvgAbs) / 100;
        up.length = inputs.Aggregate(s, in.horiz.data(), above, InputSegMode::Min);
        for (int d = 0; d < in.days; ++d) {
            auto over = [&](InputSegMode mode, const auto& value) {
                return inputs.AggregateBy(s, mode, [&](int input) { return input < above ? value(routed[input]) : kNoValueFloat; });
            };
            for (int f = 0; f < kFlows; ++f) {
                up.flows.q[f][d] = over(InputSegMode::Sum, [&](const SegFlows& g) { return g.q[f][d]; });
                up.flows.e[f][d] = over(InputSegMode::Avg, [&](const SegFlows& g) { return g.e[f][d]; });
            }
            up.flows.n[d] = over(InputSegMode::Avg, [&](const SegFlows& g) { return g.n[d]; });
            up.flows.length[d] = over(InputSegMode::Sum, [&](const SegFlows& g) { return g.length[d]; });
        }
        routed.emplace_back(in.days);
        RouteSegment(in, design, s, up, true, routed.back(), out, variedSum);
        PutSegment(writes, out, s);
    }
}

}  // namespace

Routed Route(double excess, double length, double qIn, double excessUp, double runOn) {
    const double q = std::max(0.0, excess * length + qIn - std::max(0.0, excessUp - excess) * runOn);
    return {q, length > kZeroBelow ? std::max(0.0, q - qIn) / length : 0};
}

namespace {

/// The strip coefficients through the reader of the object's coefficient object.
StripCoeffs StripCoeffsOf(CSubObj* object, double (*coeff)(CSubObj*, const char*, const char*)) {
    StripCoeffs coeffs;
    coeffs.coeff = coeff(object, "ERV_COEFF_ADD_STRIP_WIDTH_COEFF", nullptr);
    coeffs.maximum = coeff(object, "ERV_COEFF_ADD_STRIP_WIDTH_MAX", nullptr);
    coeffs.minimum = coeff(object, "ERV_COEFF_ADD_STRIP_WIDTH_MIN", nullptr);
    const double k = std::clamp(RetardClassIndex("EXTREME_RETARD"), 0, 7);
    coeffs.largestRetard = std::pow(k, coeff(object, "ERV_COEFF_VEG_RETARD_POWER_EXPON", nullptr)) *
                               coeff(object, "ERV_COEFF_VEG_RETARD_POWER_COEFF", nullptr) +
                           k * coeff(object, "ERV_COEFF_VEG_RETARD_LINEAR_COEFF", nullptr);
    return coeffs;
}

}  // namespace

StripCoeffs StripWidthCoeffs(CSubObj* slope) { return StripCoeffsOf(slope, SlopeModelCoeff); }

StripCoeffs ComboStripWidthCoeffs(CSubObj* combo) { return StripCoeffsOf(combo, ComboModelCoeff); }

StripWidth StripAddedWidth(double q, double n, const StripCoeffs& coeffs, double nUp, double steepUp,
                           double sinAngle) {
    return AddedWidth(q, n, coeffs, nUp, steepUp, sinAngle, ManningDivisor(sinAngle),
                      ManningDivisor(std::sin(std::atan(steepUp))));
}

int FnSegSimDayRunoffValues(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    const bool bySegment = approach == "SLOPE_APPROACH_BY_SEGMENT";
    if (approach == "SLOPE_APPROACH_BY_CELL")
        return SlopeDailyFromCells(
            slope, {{"SIM_DAY_RUNOFF", "SEG_SIM_DAY_RUNOFF", "U_INCH", 0},
                    {"SIM_DAY_RAINFALL_EXCESS", "SEG_SIM_DAY_RAINFALL_EXCESS", kExcessUnit, 0},
                    {"SIM_DAY_VARIED_RAINFALL_EXCESS", "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS", kExcessUnit, 0},
                    {"SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", kExcessUnit, 0},
                    {"SIM_DAY_DISCHARGE", "SEG_SIM_DAY_DISCHARGE", kDischargeUnit, 0},
                    {"SIM_DAY_VARIED_DISCHARGE", "SEG_SIM_DAY_VARIED_DISCHARGE", kDischargeUnit, 0},
                    {"SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", kDischargeUnit, 0},
                    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT", 0},
                    {"SIM_DAY_STRIP_ADD_WIDTH", "SEG_SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT", 0},
                    {"SIM_DAY_STRIP_FLOW_DEPTH", "SEG_SIM_DAY_STRIP_FLOW_DEPTH", "U_FOOT", 0},
                    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT", 0},
                    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT", 0},
                    {"SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "SEG_SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "U_POUND_P_FT",
                     0},
                    {"SIM_DAY_DESIGN_STORM_DTCDX", "SEG_SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2", 0}});
    if (!bySegment && approach != "SLOPE_APPROACH_LINEAR_PIECE_BASED" && approach != "SLOPE_APPROACH_LINEAR_SEGMENT_BASED")
        return 0;
    CAttr* outputs[kOutputs];
    CAttr* slopeOut = nullptr;
    if (!FindOutputs(outputs, slopeOut)) return -1;
    const DesignStormRunoff design(slope);
    const Inputs in = ReadInputs(slope, design);
    std::vector<double> variedSum(in.days, 0.0);
    OutputWrites writes = WritesOf(outputs);
    if (bySegment)
        ByInputSegments(slope, in, design, writes, variedSum);
    else
        ByLinearSections(slope, in, design, writes, variedSum);
    int result = 0;
    for (CBulkWrite& write : writes) result |= write.Done();
    // The slope's varied runoff: the varied flow's depth averaged over the slope by length.
    for (double& sum : variedSum) sum = in.slopeLength > kZeroBelow ? sum / in.slopeLength : 0;
    return result | WriteValues(slopeOut, variedSum, "U_INCH");
}
