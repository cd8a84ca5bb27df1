// The event runoff of a slope routed and adjusted down its segments, by section or over the
// network of input segments.
#include "science/hydrology/event_adjusted_runoff.h"
#include "science/hydrology/slope_from_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn_registry.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/layer_controls.h"
#include "science/common/input_segs.h"
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/single_storm.h"
#include "science/hydrology/storm_runoff.h"

namespace {

// Converts between ft/s and in/h: a rate in ft/s times 43200 is in/h. An event depth in inches
// divided by it is thus spread over one hour.
constexpr double kInchHourPerFtSec = 43200;  // 12 in x 3600 s
constexpr double kSecondsPerHour = 3600;
constexpr double kWaterLbPerFt3 = 62.4;
constexpr double kPpm = 1000000;

/// The net depth (in) of a discharge over the length to bottom; 0 where that length counts as zero.
double NetDepth(double discharge, double lengthToBottomFt) {
    // For example, 0.001 ft3/s per ft over 43.2 ft gives 0.001 / 43.2 x 43200 = 1 in.
    return lengthToBottomFt > kZeroBelow ? discharge / lengthToBottomFt * kInchHourPerFtSec : 0;
}

/// The inputs and outputs of one run: event days and dates, and the work tables (event x segment).
struct EventRun {
    CSubObj* slope = nullptr;
    EventAdjustCoeffs coeffs;
    std::vector<int> eventDays;  ///< the simulation day of each event; -1 for an event without a date
    int segments = 0;
    std::vector<double> horiz;
    std::vector<std::vector<double>> length, strip, load;  ///< per segment, per day
    CAttr* depth = nullptr;
    std::vector<std::vector<double>> discharge, adjusted, net;  ///< per event, per segment
    std::vector<double> slopeNet;
    int slopeBottom = 0;

    // Reads everything the run needs once, so that Adjust works on plain arrays. The constructor
    // must therefore run after any step that changes the slope's inputs.
    explicit EventRun(CSubObj* s) : slope(s), coeffs(EventAdjustCoeffsOf(s)) {
        CAttr* dates = GetParam("SLOPE_RUNOFF_EVENT_DATE", slope);
        CAttr* days = GetParam("DAY_IN_SIM", slope);
        const int dayCount = days ? days->GetCount() : 0;
        // The -1 marks an event that the routing loops must skip, because Adjust uses this number
        // as an array index.
        for (int date : DateValues(dates)) eventDays.push_back(date > 0 ? AttrCyclicIndexOf(date, days) : -1);
        segments = GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
        horiz = DayColumn(GetParam("SEG_HORIZ", slope), 0, segments, "U_FOOT", 0);
        CAttr* lengths = GetParam("SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", slope);
        CAttr* strips = GetParam("SEG_SIM_DAY_STRIP_ADD_WIDTH", slope);
        CAttr* loads = GetParam("SEG_SIM_DAY_SED_LOAD", slope);
        for (int k = 0; k < segments; ++k) {
            length.push_back(DayColumn(lengths, k, dayCount, "U_FOOT", 0));
            // With the switch off the widths are all zero, which removes the strip term from
            // EventAdjustSegment without a separate case there.
            strip.push_back(coeffs.useStripWidth ? DayColumn(strips, k, dayCount, "U_FOOT", 0)
                                                 : std::vector<double>(static_cast<size_t>(dayCount), 0));
            load.push_back(DayColumn(loads, k, dayCount, "U_POUND_P_FT", 0));
        }
        depth = GetParam("SEG_RUNOFF_EVENT_RUNOFF_DEPTH", slope);
        // Every result starts as the no value, so the events and segments that the routing never
        // reaches are stored as having no value rather than as zero.
        const std::vector<double> none(static_cast<size_t>(segments), kNoValueFloat);
        discharge.assign(eventDays.size(), none);
        adjusted = net = discharge;
        slopeNet.assign(eventDays.size(), kNoValueFloat);
        // The slope's own net depth is taken at the bottom segment of the first section, whichever
        // way the segments are routed.
        slopeBottom = WholeNumberAt(GetParam("BOTTOM_SEG_IN_SECTION", slope), 0);
        GetParam("SECTION_LENGTH", slope);
    }
    /// Adjusts segment s on event e with the discharge coming in and keeps the results.
    double Adjust(size_t e, int s, double inflow) {
        // The caller must have checked that the event's day is not negative; -1 would become a
        // huge index here.
        const size_t k = static_cast<size_t>(s), day = static_cast<size_t>(eventDays[e]);
        EventAdjustInput in;
        in.horizFt = horiz[k];
        in.inflow = inflow;
        // The depth is looked up by event, while the lengths, widths and loads below are looked up
        // by the event's simulation day. A day past the end of a column gives 0.
        in.depthIn = depth ? depth->GetFloat(static_cast<int>(e), s, kVariantInterval, "U_INCH") : 0;
        in.lengthToBottomFt = day < length[k].size() ? length[k][day] : 0;
        in.stripWidthFt = day < strip[k].size() ? strip[k][day] : 0;
        in.sedLoadLbPerFt = day < load[k].size() ? load[k][day] : 0;
        const EventAdjusted out = EventAdjustSegment(in, coeffs);
        discharge[e][k] = out.discharge;
        adjusted[e][k] = out.adjustedIn;
        net[e][k] = out.netIn;
        if (s == slopeBottom) slopeNet[e] = out.netIn;
        return out.discharge;
    }
    /// Every output written; the discharge stored per hour.
    int Store() {
        CBulkWrite adjustedOut(SizedOutput("SEG_EVENT_ADJUST_RUNOFF_DEPTH", slope), "U_INCH");
        CBulkWrite netOut(SizedOutput("SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope), "U_INCH");
        CBulkWrite dischargeOut(SizedOutput("SEG_EVENT_ADJUST_DISCHARGE", slope), "U_FT3_P_FT");
        std::vector<double> column(eventDays.size());
        for (int s = 0; s < segments; ++s) {
            const size_t k = static_cast<size_t>(s);
            for (size_t e = 0; e < eventDays.size(); ++e) column[e] = adjusted[e][k];
            adjustedOut.Column(s, column);
            for (size_t e = 0; e < eventDays.size(); ++e) column[e] = net[e][k];
            netOut.Column(s, column);
            // The no value is a marker and not a quantity, so it is passed on unscaled; multiplied
            // by 3600 it would no longer be recognised as missing.
            for (size_t e = 0; e < eventDays.size(); ++e)
                column[e] = discharge[e][k] == kNoValueFloat ? kNoValueFloat : discharge[e][k] * kSecondsPerHour;
            dischargeOut.Column(s, column);
        }
        // The single | evaluates all four operands, so each write is finished whatever the others
        // return; || would stop at the first nonzero result.
        return adjustedOut.Done() | netOut.Done() | dischargeOut.Done() |
               WriteValues(SizedOutput("SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH", slope), slopeNet, "U_INCH");
    }
};

}  // namespace

namespace {

/// The coefficients through the object's readers: a missing strip switch counts as true, the
/// others as false or 0.
template <class IsFalse, class AsInt, class ValueOrMissing>
EventAdjustCoeffs ReadEventAdjustCoeffs(CSubObj* object, IsFalse isFalse, AsInt asInt, ValueOrMissing valueOr) {
    // The three readers are passed in, so slopes and combinations share one list of coefficient
    // names, units and defaults.
    EventAdjustCoeffs c;
    c.useStripWidth = !isFalse(object, "ERV_COEFF_USE_ADDED_STRIP_WIDTH_RUNOFF");
    c.adjustForConc = asInt(object, "ERV_COEFF_ADJ_STORM_EVENT_RUNOFF_FOR_CONC") > 0;
    c.allowNegative = asInt(object, "ERV_COEFF_ADJ_STORM_EVENT_ADJ_FOR_NEG_RUNOFF") > 0;
    c.concTargetPpm = valueOr(object, "ERV_COEFF_ADJ_STORM_EVENT_MAX_SEDIMENT_CONC_TARGET", "U_PPM", 0);
    c.maxAddedIn = valueOr(object, "ERV_COEFF_ADJ_STORM_EVENT_MAX_ADDED_RUNOFF_DEPTH", "U_INCH", 0);
    c.minDepthIn = valueOr(object, "ERV_COEFF_ADJ_STORM_EVENT_MIN_TOTAL_RUNOFF_DEPTH", "U_INCH", 0);
    return c;
}

}  // namespace

EventAdjustCoeffs EventAdjustCoeffsOf(CSubObj* slope) {
    return ReadEventAdjustCoeffs(slope, SlopeModelCoeffIsFalse, SlopeModelCoeffInt, SlopeModelCoeffOr);
}

EventAdjustCoeffs ComboEventAdjustCoeffsOf(CSubObj* combo) {
    return ReadEventAdjustCoeffs(combo, ComboModelCoeffIsFalse, ComboModelCoeffInt, ComboModelCoeffOr);
}

// Works in discharge per foot of width: adds the segment's own runoff to the inflow, takes off
// what the strip's added width absorbs, then applies the concentration target and last the minimum
// depth. Each later step starts from the discharge the earlier one left, so their order matters.
EventAdjusted EventAdjustSegment(const EventAdjustInput& in, const EventAdjustCoeffs& coeffs) {
    EventAdjusted out;
    const double s = in.horizFt, qin = in.inflow, l = in.lengthToBottomFt;
    // Also keeps the divisions by s further down from dividing by zero.
    if (!(s > kZeroBelow)) {
        // A segment without length routes its inflow unchanged.
        out.discharge = qin;
        out.netIn = NetDepth(qin, l);
        return out;
    }
    const double rate = in.depthIn / kInchHourPerFtSec;
    // The inflow spread over the length above the segment, l - s, gives the mean upslope runoff
    // rate. A segment at the top has nothing above it, so the rate is 0 there.
    double upslope = l - s > kZeroBelow ? qin / (l - s) : 0;
    // What remains is how far the upslope rate exceeds the segment's own; the strip's added width
    // absorbs this excess.
    upslope -= rate;
    if (!coeffs.allowNegative) upslope = std::max(0.0, upslope);
    // For example, s = 100 ft, l = 300 ft, a depth of 0.432 in, an inflow of 0.004 and a strip of
    // 10 ft: the rate is 0.00001, the excess 0.004 / 200 - 0.00001 = 0.00001, and q = 0.001 +
    // 0.004 - 0.0001 = 0.0049. The addition of 0.0009 is then 0.3888 in over the segment.
    double q = std::max(0.0, rate * s + qin - in.stripWidthFt * upslope);
    double added = q - qin;
    // Unless decreases are allowed, a segment hands down at least what it received, and its
    // adjusted depth is not negative at this point.
    if (!coeffs.allowNegative) {
        q = std::max(qin, q);
        added = std::max(0.0, q - qin);
    }
    double x = added / s * kInchHourPerFtSec;
    if (coeffs.adjustForConc) {
        const double load = in.sedLoadLbPerFt * kPpm;
        // The sediment weight per weight of water in ppm, with q taken as flowing for one hour. A
        // load of 1 lb/ft in 0.001 ft3/s per ft gives 1000000 / 224.64, about 4452 ppm. With no
        // discharge the concentration counts as one million.
        const double conc = q > kZeroBelow ? load / (q * kWaterLbPerFt3 * kSecondsPerHour) : kPpm;
        if (coeffs.concTargetPpm < conc) {
            // Without a target every concentration exceeds it: the largest addition applies.
            const double most = s * coeffs.maxAddedIn / kInchHourPerFtSec;
            // The discharge that would dilute the load to the target, less the present one, capped
            // by the largest added depth. In the example of 4452 ppm, a target of 2000 ppm needs q
            // = 0.002226, so 0.001226 more; with s = 100 ft and a cap of 0.5 in, only 0.001157 is
            // added.
            q += coeffs.concTargetPpm > kZeroBelow
                     ? std::min(most, load / (coeffs.concTargetPpm * kWaterLbPerFt3 * kSecondsPerHour) - q)
                     : most;
            x = (q - qin) / s * kInchHourPerFtSec;
        }
    }
    // Comes last, so the minimum holds even where the cap on added runoff kept the depth below it.
    // The discharge is rebuilt from the inflow to agree with the new depth.
    if (coeffs.minDepthIn > kZeroBelow && x < coeffs.minDepthIn) {
        q = std::max(0.0, coeffs.minDepthIn / kInchHourPerFtSec * s + qin);
        x = coeffs.minDepthIn;
    }
    out.discharge = q;
    out.adjustedIn = x;
    out.netIn = NetDepth(q, l);
    return out;
}

int SegEventAdjustedRunoffBySection(CSubObj* slope) {
    EventRun run(slope);
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    const int sections = GetParamIfListed("NUM_SECTIONS", slope) ? GetParamSize("NUM_SECTIONS", slope) : 0;
    for (int n = 0; n < sections; ++n) {
        const int top = WholeNumberAt(tops, n), bottom = WholeNumberAt(bottoms, n);
        // The direction comes from the frontslope flag, not from comparing top and bottom. A
        // frontslope section with top 7 and bottom 4 visits 7, 6, 5 and 4.
        const int step = fronts && n < fronts->GetCount() && fronts->GetInt(n, 0) == 1 ? -1 : 1;
        for (size_t e = 0; e < run.eventDays.size(); ++e) {
            if (run.eventDays[e] < 0) continue;
            // Every section starts without inflow; nothing is carried from one section into the
            // next.
            double q = 0;
            // An index outside the segments is passed over and leaves q as it was, so the next
            // valid segment still receives the last discharge.
            for (int c = 0, count = std::abs(bottom - top) + 1, s = top; c < count; ++c, s += step)
                if (s >= 0 && s < run.segments) q = run.Adjust(e, s, q);
        }
    }
    return run.Store();
}

int SegEventAdjustedRunoffBySegment(CSubObj* slope) {
    // Inputs numbered at or below their segment are tidied first, so every input is routed
    // before the segment it enters.
    const int segments = GetParamIfListed("SEGMENT", slope) ? GetParamSize("SEGMENT", slope) : 0;
    // Must come before the run and the input lists are built, since both read the slope
    // afterwards.
    SegInputNumsTidy(slope, segments);
    EventRun run(slope);
    const CInputSegs inputs(slope);
    for (size_t e = 0; e < run.eventDays.size(); ++e) {
        if (run.eventDays[e] < 0) continue;
        // A reference, not a copy: each Adjust writes its discharge into this row, and the
        // segments after it read their inputs from there.
        const std::vector<double>& routed = run.discharge[e];
        for (int s = 0; s < run.segments; ++s)
            run.Adjust(e, s, inputs.Aggregate(s, routed.data(), s, InputSegMode::Sum));
    }
    return run.Store();
}

int FnSegEventAdjustedRunoffValues(CAttr*, CSubObj* slope) {
    // The outputs are sized before the approach is known, so they have their dimensions even when
    // an unknown approach returns 0 without writing.
    for (const char* name : {"SEG_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_DISCHARGE",
                             "SLOPE_EVENT_ADJUST_NET_RUNOFF_DEPTH"})
        SizedOutput(name, slope);
    if (!slope) return -1;
    if (CSubObj* storm = GetRootSingleStormObj(slope)) GetParamIfListed("SINGLE_STORM_MODEL_CHOICE", storm);
    const std::string approach = ChoiceOrDefault(GetParamIfListed("SLOPE_APPROACH", slope));
    if (approach == "SLOPE_APPROACH_LINEAR_PIECE_BASED" || approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED")
        return SegEventAdjustedRunoffBySection(slope);
    if (approach == "SLOPE_APPROACH_BY_SEGMENT") return SegEventAdjustedRunoffBySegment(slope);
    if (approach != "SLOPE_APPROACH_BY_CELL") return 0;
    // Each segment takes its cell's combination's events; the slope's net depth is none.
    return SlopeDailyFromCells(slope, {{"COMBO_RUNOFF_EVENT_ADJUST_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_RUNOFF_DEPTH", "U_MM", 0},
                                       {"COMBO_RUNOFF_EVENT_ADJUST_NET_RUNOFF_DEPTH", "SEG_EVENT_ADJUST_NET_RUNOFF_DEPTH", "U_MM", 0},
                                       {"COMBO_RUNOFF_EVENT_ADJUST_DISCHARGE", "SEG_EVENT_ADJUST_DISCHARGE", "U_FT3_P_FT", 0}});
}

ORVIX_REGISTER_FN(FnSegEventAdjustedRunoffValues);
