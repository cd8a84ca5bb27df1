// Net values of segments and of the slope, weighted by the daily share of yearly erosivity.
#include "science/erosion/net_vals.h"
#include "science/common/constants.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/net_sed.h"
#include "science/hydrology/single_storm.h"
#include "science/common/day_columns.h"

namespace {

// Condenses daily series of the segments into single numbers, each day weighted by its SIM_DAY_EI
// value. One entry point works per segment: it averages six daily series through WeightedDayMean
// and turns event runoff into yearly depths. The other reduces six daily factors to one number
// each for the whole slope, first over the days of a segment, then over the segments by length.
// Both are driven by parallel name tables, so an index k must mean the same quantity in the
// inputs, outputs and units. A result that cannot be formed is still written, as the no value.
constexpr int kAverages = 6;
constexpr const char* kAverageOutputs[kAverages] = {
    "SEG_AVG_ANN_SLOPE_LENGTH_EXPON",   "SEG_AVG_ANN_SURF_COVER",    "SEG_AVG_ANN_SURF_COV_EFF",
    "SEG_AVG_ANN_RILL_INTERRILL_RATIO", "SEG_AVG_ANN_RILL_RATIO_A2", "SEG_AVG_ANN_RILL_RATIO_A4"};
// Entry k feeds entry k of kAverageOutputs, so the two lists must be reordered or extended
// together with kAverages.
constexpr const char* kAverageInputs[kAverages] = {
    "SEG_SIM_DAY_SLOPE_LENGTH_EXPON",   "SEG_SIM_DAY_NET_SURF_COV",  "SEG_SIM_DAY_SURF_COVER_EFF",
    "SEG_SIM_DAY_RILL_INTERRILL_RATIO", "SEG_SIM_DAY_RILL_RATIO_A2", "SEG_SIM_DAY_RILL_RATIO_A4"};

// The order indexes the four tables below, and kNets stays last because it is their size. Two
// entries get their own treatment in the day loop: kContour is adjusted for the critical length
// and kLS is taken from the last segment alone.
enum Net { kRidge, kContour, kC, kCPlus, kLS, kK, kNets };
constexpr const char* kNetOutputs[kNets] = {"NET_RIDGE_EFFECT", "NET_CONTOUR_EFFECT", "NET_C_FACTOR",
                                            "NET_C_PLUS_FACTOR", "NET_LS_FACTOR",     "NET_K_FACTOR"};
constexpr const char* kNetInputs[kNets] = {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_CONTOUR_FACTOR",
                                           "SEG_SIM_DAY_C_FACTOR",     "SEG_SIM_DAY_C_PLUS",
                                           "SEG_SIM_DAY_LS_BOTTOM_VAL", "SEG_SIM_DAY_ERODIBILITY"};
// Input and output units differ on purpose: the C values are read with a unit but written without
// one, while K keeps the same unit on both sides.
constexpr const char* kNetInputUnits[kNets] = {nullptr, nullptr, "U_FRACTION", "U_FRACTION", nullptr, "U_ENGLISH_EROD"};
constexpr const char* kNetOutputUnits[kNets] = {nullptr, nullptr, nullptr, nullptr, nullptr, "U_ENGLISH_EROD"};

/// The contour value of a day: the factor, or where it acts (at most 0.99999) and the critical
/// length ends above the segment's bottom, the factor up to the critical length and none below.
double ContourValue(double factor, double critical, double bottom) {
    // The factor is returned as it stands when contouring has no effect to lose, when the critical
    // length reaches the bottom or has no value, or when the bottom lies at zero, which would
    // otherwise be a zero divisor below. The negated comparisons also catch a NaN.
    if (factor > 0.99999 || !(critical < bottom) || !(bottom > kZeroBelow) || critical == kNoValueFloat) return factor;
    // A length-weighted mean with 1 for the stretch below the critical length. A factor of 0.6
    // with a critical length of 100 ft and a bottom at 150 ft gives (60 + 50) / 150 = 0.733.
    return (critical * factor + (bottom - critical)) / bottom;
}

// Writes each value to the first slot of its own output and joins the results by OR. An output
// that SizedOutput does not give is passed over, and an infinite or NaN value becomes the no
// value.
int WriteAll(const char* const* names, const char* const* units, const double* values, int count) {
    int result = 0;
    for (int k = 0; k < count; ++k)
        if (CAttr* out = SizedOutput(names[k]))
            result |= out->SetFloat(std::isfinite(values[k]) ? values[k] : kNoValueFloat, 0, 0, kVariantInterval,
                                    units ? units[k] : nullptr);
    return result;
}

}  // namespace

int FnSegNetVals(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    std::vector<double> weights = DayColumn(GetParam("SIM_DAY_EI", slope), 0, days, "U_FRACTION");
    // A day without an erosivity value gets weight 0, so that it cannot pull an average.
    for (double& w : weights)
        if (w == kNoValueFloat) w = 0;
    // A negative count is clamped before the conversion, since as an unsigned size it would turn
    // into a huge allocation.
    const size_t S = static_cast<size_t>(segments > 0 ? segments : 0);
    int result = 0;
    for (int k = 0; k < kAverages; ++k) {
        CAttr* input = GetParam(kAverageInputs[k], slope);
        // Starting from the no value means that a missing input still yields a full column to
        // write.
        std::vector<double> values(S, kNoValueFloat);
        for (int s = 0; s < segments && input; ++s)
            values[s] = WeightedDayMean(weights, DayColumn(input, s, days, nullptr, kNoValueFloat));
        if (CAttr* out = SizedOutput(kAverageOutputs[k])) result |= WriteValues(out, values, nullptr);
    }

    CSubObj* storm = GetRootSingleStormObj(slope);
    const std::string model = storm ? GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0) : std::string();
    const int years = SimYears(days);
    std::vector<double> segRunoff(S, kNoValueFloat), netRunoff(S, kNoValueFloat);
    // The test on years also protects the divisions below: by the rounding of SimYears, 182 days
    // count as 0 years and 183 days as 1.
    if (model == "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE" && years > 0) {
        const int events = GetParamSize("SLOPE_RUNOFF_EVENT_DATE", slope);
        CAttr* depth = GetParam("SEG_EVENT_ADJUST_RUNOFF_DEPTH", slope);
        CAttr* netDepth = GetParam("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope);
        for (int s = 0; s < segments; ++s) {
            // Events without a value are passed over, so a segment with no valid event gets 0 and
            // not the no value. Events of 0.5, 1.0 and 0.75 inches in 730 days give 2.25 / 2 =
            // 1.125 inches a year.
            double sum = 0, netSum = 0;
            for (double v : DayColumn(depth, s, events, "U_INCH"))
                if (v != kNoValueFloat) sum += v;
            for (double v : DayColumn(netDepth, s, events, "U_INCH"))
                if (v != kNoValueFloat) netSum += v;
            segRunoff[s] = sum / years;
            netRunoff[s] = netSum / years;
        }
    }
    if (CAttr* out = SizedOutput("SEG_AVG_ANN_STORM_SEQUENCE_SEG_RUNOFF")) result |= WriteValues(out, segRunoff, "U_INCH");
    if (CAttr* out = SizedOutput("SEG_AVG_ANN_STORM_SEQUENCE_RUNOFF")) result |= WriteValues(out, netRunoff, "U_INCH");
    return result;
}

int FnSegSimDayNetStuff(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const std::string approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    const int allow = GetParamBool("ALLOW_NET_VALS_FOR_SEGMENTS", slope, 0);
    CAttr* lengths = GetParam("SEG_HORIZ", slope);
    CAttr* ei = GetParam("SIM_DAY_EI", slope);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    GetParam("SEG_MAN", slope);
    GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    GetParam("SEG_SOIL", slope);
    const int segments = lengths ? lengths->GetSize() : 0;

    double nets[kNets];
    // Set before the first return, so that a slope without net values overwrites all six outputs
    // with the no value.
    for (double& v : nets) v = kNoValueFloat;
    // A single segment passes whatever ALLOW_NET_VALS_FOR_SEGMENTS says. The last test keeps the
    // index segments - 1 valid further down.
    if (approach == "SLOPE_APPROACH_BY_CELL" || !(allow != 0 || segments == 1) || segments < 1)
        return WriteAll(kNetOutputs, kNetOutputUnits, nets, kNets);

    CAttr* inputs[kNets];
    for (int k = 0; k < kNets; ++k) inputs[k] = GetParam(kNetInputs[k], slope);
    CAttr* critical = GetParam("SEG_SIM_DAY_CRITICAL_LENGTH", slope);
    // Unlike in FnSegNetVals, days without erosivity keep the no value here and are dropped in the
    // day loop.
    std::vector<double> weights = DayColumn(ei, 0, days, nullptr);
    double slopeSums[kNets] = {};
    for (int s = 0; s < segments; ++s) {
        const double length = lengths->GetFloat(s, 0, kVariantInterval, "U_FOOT");
        // The cumulative reading gives the distance from the top to this segment's bottom, which
        // is what the critical length is compared with; the interval reading above is the
        // segment's own length.
        const double bottom = lengths->GetFloat(s, 0, kVariantCumulative, "U_FOOT");
        const std::vector<double> lc = DayColumn(critical, s, days, "U_FOOT", kNoValueFloat);
        const bool last = s == segments - 1;
        for (int k = 0; k < kNets; ++k) {
            if (k == kLS && !last) continue;
            const std::vector<double> values = DayColumn(inputs[k], s, days, kNetInputUnits[k], kNoValueFloat);
            double weight = 0, sum = 0;
            for (int d = 0; d < days; ++d) {
                const double w = weights[d];
                double value = values[d];
                // A day lacking either number leaves both the weight and the sum, so the mean runs
                // over the remaining days. Weights 0.2, 0.3 and 0.5 with values 0.1, none and 0.4
                // give 0.22 / 0.7 = 0.314.
                if (w == kNoValueFloat || value == kNoValueFloat) continue;
                if (k == kContour) value = ContourValue(value, lc[d], bottom);
                weight += w;
                sum += w * value;
            }
            if (!(weight > kZeroBelow)) continue;
            if (k == kLS)
                nets[kLS] = sum / weight;
            else if (length != kNoValueFloat)
                slopeSums[k] += sum / weight * length;
        }
    }
    const double total = lengths->GetFloat(segments - 1, 0, kVariantCumulative, "U_FOOT");
    // Dividing by the whole length completes the mean over the segments: 100 ft with a C of 0.1
    // and 50 ft with 0.4 give (10 + 20) / 150 = 0.2. LS was already set in the loop and must not
    // be overwritten.
    for (int k = 0; k < kNets; ++k)
        if (k != kLS) nets[k] = total > kZeroBelow && total != kNoValueFloat ? slopeSums[k] / total : kNoValueFloat;
    return WriteAll(kNetOutputs, kNetOutputUnits, nets, kNets);
}
