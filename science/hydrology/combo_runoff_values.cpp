// The daily runoff values of a combination: the three flows of each simulation day (daily,
// varied, design storm) routed through the combination from the sums of its uphill
// combinations, with the design storm's strip width, transports, erosion lengths and drained
// area; a channel or external combination passes its uphill flows on.
#include "science/hydrology/combo_runoff_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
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
#include "science/common/model_coeffs.h"
#include "science/common/outputs.h"
#include "science/common/particles.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/hydrology/runoff_values.h"
#include "science/simulation/combo_links.h"
#include "science/simulation/sim_cells.h"

namespace {

// Excess in ft/s times a length in ft gives ft2/s, the same as ft3 per ft of width per second. The
// routing therefore adds e * length to a discharge without a conversion factor.
constexpr const char* kDischargeUnit = "U_FT3_P_FT_P_SEC";
constexpr const char* kExcessUnit = "U_RATE_FT_P_SEC";

/// The outputs, in the order of the columns of a run.
enum Output {
    // These values index the columns of a run, kSpecs and the output attributes alike, so a new
    // output needs its enumerator and its kSpecs row at the same position. kOutputs stays last
    // because it serves as the count.
    kRunoff, kExcess, kDischarge, kVariedExcess, kVariedDischarge, kDesignTop, kDesignBottom, kDesignExcess,
    kTransportTop, kTransportBottom, kTransportUnitPlot, kTransportChange, kLengthTop, kLengthBottom, kArea,
    kStripWidth, kStripDepth, kOutputs
};
constexpr struct {
    const char* name;
    const char* unit;
} kSpecs[kOutputs] = {
    {"SIM_DAY_RUNOFF", "U_INCH"},
    {"SIM_DAY_RAINFALL_EXCESS", kExcessUnit},
    {"SIM_DAY_DISCHARGE", kDischargeUnit},
    {"SIM_DAY_VARIED_RAINFALL_EXCESS", kExcessUnit},
    {"SIM_DAY_VARIED_DISCHARGE", kDischargeUnit},
    {"SIM_DAY_DESIGN_STORM_DISCHARGE_TOP", kDischargeUnit},
    {"SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", kDischargeUnit},
    {"SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", kExcessUnit},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_TOP", "U_POUND_P_FT"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_BOTTOM", "U_POUND_P_FT"},
    {"SIM_DAY_DESIGN_STORM_TRANSPORT_UNIT_PLOT", "U_POUND_P_FT"},
    {"SIM_DAY_DESIGN_STORM_DTCDX", "U_LB_P_FT2"},
    {"SIM_DAY_EROSION_LENGTH_TO_TOP", "U_FOOT"},
    {"SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT"},
    {"SIM_DAY_AREA_TO_BOTTOM", "U_FT2"},
    {"SIM_DAY_STRIP_ADD_WIDTH", "U_FOOT"},
    {"SIM_DAY_STRIP_FLOW_DEPTH", "U_FOOT"},
};

/// The uphill values of one run, read through the combination's incoming lists.
class Uphill {
public:
    // Keeps a reference to the incoming lists, not a copy. The lists must outlive this object, and
    // entries added to them after construction are seen by later reads.
    Uphill(CSubObj* combo, CIncomingInfoPtrArray& infos) : m_combo(combo), m_infos(infos) {}
    /// The "SUM" or "AVG" of the uphill combinations' value at the day (at least 0, and 0
    /// without an uphill combination).
    double Of(const char* how, const char* name, int day, const char* unit, const char* mode = "SIM") const {
        // With 0.0 as the first argument, std::max also turns a NaN into 0, so neither a negative
        // nor a NaN uphill value gets into the routing.
        return std::max(0.0, ComboIncomingValue(how, m_infos, mode, m_combo, name, day, 0, unit));
    }

private:
    CSubObj* m_combo;
    CIncomingInfoPtrArray& m_infos;
};

/// Every output of a run, a column of days each.
using Columns = std::vector<std::vector<double>>;

int WriteAll(CAttr* const (&outputs)[kOutputs], const Columns& out) {
    int result = 0;
    // The results are combined with OR, so a nonzero result of one output is kept whatever the
    // later writes return, and the remaining outputs are still written.
    for (int k = 0; k < kOutputs; ++k) result |= WriteValues(outputs[k], out[k], kSpecs[k].unit);
    return result;
}

/// A channel or an external combination: the uphill flows, lengths and area passed on, every
/// other output 0.
void PassOn(const Uphill& up, int days, Columns& out) {
    for (int d = 0; d < days; ++d) {
        out[kDischarge][d] = up.Of("SUM", "SIM_DAY_DISCHARGE", d, kDischargeUnit);
        out[kVariedDischarge][d] = up.Of("SUM", "SIM_DAY_VARIED_DISCHARGE", d, kDischargeUnit);
        // Nothing is added between the top and the bottom here, so both take the uphill bottom
        // discharge. The erosion lengths below are treated the same way.
        out[kDesignTop][d] = out[kDesignBottom][d] = up.Of("SUM", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", d, kDischargeUnit);
        // Flows, lengths and areas accumulate from several uphill combinations and are summed. The
        // excess is a rate per unit of surface, so it is averaged instead.
        out[kExcess][d] = up.Of("AVG", "SIM_DAY_RAINFALL_EXCESS", d, kExcessUnit);
        out[kVariedExcess][d] = up.Of("AVG", "SIM_DAY_VARIED_RAINFALL_EXCESS", d, kExcessUnit);
        out[kDesignExcess][d] = up.Of("AVG", "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", d, kExcessUnit);
        out[kLengthTop][d] = out[kLengthBottom][d] = up.Of("SUM", "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d, "U_FOOT");
        out[kArea][d] = up.Of("SUM", "SIM_DAY_AREA_TO_BOTTOM", d, "U_FT2");
    }
}

/// What the routing of a hillslope combination reads, looked up once.
struct ComboInputs {
    double length = 0, width = 0;  ///< ft
    bool byRunoff = true;          ///< the simulation control's length approach
    double transportCoeff = 0;
    bool useStrip = true, stripRunOn = true;
    StripCoeffs strip;
    std::vector<double> curveNumber, steep;  ///< by simulation day
    std::vector<double> manningsN, transportFactor;  ///< by management day
    std::vector<double> shares;  ///< EI_DAILY_IN_USE by day of the year, percent
    double largestShare = 0;
};

ComboInputs ReadComboInputs(CSubObj* combo) {
    ComboInputs in;
    in.length = ValueOr(GetParamIfListed("COMBO_LENGTH", combo), 0, "U_FOOT", 0);
    in.width = ValueOr(GetParamIfListed("COMBO_INITIAL_WIDTH", combo), 0, "U_FOOT", 0);
    CSubObj* control = GetParamPtr("COMBO_SIM_CNTRL_PTR", combo);
    // By runoff is the default: it holds without a simulation control and for every choice except
    // SLOPE_LENGTH_APPROACH_BY_LENGTH.
    in.byRunoff = !control || ChoiceOrDefault(GetParamIfListed("SIM_CNTRL_SLOPE_LENGTH_APPROACH", control)) !=
                                  "SLOPE_LENGTH_APPROACH_BY_LENGTH";
    in.transportCoeff = ComboModelCoeff(combo, "ERV_COEFF_TRANS_FACTOR_COEFF", nullptr);
    in.useStrip = !ComboModelCoeffIsFalse(combo, "ERV_COEFF_USE_ADDED_STRIP_WIDTH");
    in.stripRunOn = !ComboModelCoeffIsFalse(combo, "ERV_COEFF_USE_ADDED_STRIP_WIDTH_RUNOFF");
    // The coefficients are looked up just when the strip is in use. Otherwise they keep their
    // defaults, and the strip lambda in RouteDays tests useStrip before it passes them on.
    if (in.useStrip) in.strip = ComboStripWidthCoeffs(combo);
    in.curveNumber = AttrSeries(GetParamIfListed("SIM_DAY_ADJUSTED_CN", combo), "U_NONE");
    in.steep = AttrSeries(GetParamIfListed("SIM_DAY_STEEP", combo), "U_PERCENT_SLOPE");
    in.manningsN = AttrSeries(GetParamIfListed("MAN_DAY_MANNINGS_N", combo), "U_NONE");
    in.transportFactor = AttrSeries(GetParamIfListed("MAN_DAY_TRANSPORT_FACTOR", combo), "U_NONE");
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    CAttr* shares = climate ? GetParamIfListed("EI_DAILY_IN_USE", climate) : nullptr;
    in.shares = AttrSeries(shares, "U_PERCENT");
    int row = 0;
    // Only the returned maximum matters; row is there to satisfy the call. A maximum of 0, as
    // without a climate, makes RouteDays use a share of 1.
    in.largestShare = shares ? AttrMaxIndex(shares, row, "U_PERCENT") : 0;
    // Read so that they are inputs of the run; their values are not used.
    for (const char* name : {"COMBO_CELL_NAME", "MAN_DAY_SOIL_PTR", "COMBO_INITIAL_ROW_GRADE"}) GetParamIfListed(name, combo);
    if (climate) {
        GetParamIfListed("DAILY_PRECIP", climate);
        if (GetParamIfListed("DAILY_RAINFALL_TO_USE", climate) &&
            GetParamStr("DAILY_RAINFALL_TO_USE", climate, 0) == "DAILY_RAINFALL_TO_USE_SNOW_ADJUSTED_RAIN")
            GetParamIfListed("DAILY_SNOW_ADJUSTED_PRECIP", climate);
    }
    return in;
}

double At(const std::vector<double>& values, int i, double missing = 0) {
    // An index out of range, negative ones included, and a stored no value both give the fallback,
    // so callers need no bounds check of their own.
    return i >= 0 && i < static_cast<int>(values.size()) && values[i] != kNoValueFloat ? values[i] : missing;
}

/// A one-day simulation: the 10-year storm on the mean curve number at index 0 of the flows.
void OneDay(CSubObj* combo, const Uphill& up, const ComboInputs& in, double lambda, Columns& out) {
    // All columns have the same number of days, so testing the first one protects every write to
    // index 0 below.
    if (out[0].empty()) return;
    double sum = 0;
    int count = 0;
    // The comma keeps both the sum and the count under the one condition, so days with the no
    // value do not pull the mean down. Values of 70, no value and 80 give 150 / 2 = 75.
    for (double cn : in.curveNumber)
        if (cn != kNoValueFloat) sum += cn, ++count;
    const double cn = count > 0 ? sum / count : 0;
    CSubObj* climate = GetParamPtr("COMBO_CLIMATE_PTR", combo);
    const double tenYear = ValueOr(climate ? GetParamIfListed("EI_10_YEAR", climate) : nullptr, 0, nullptr, 0);
    const double e = StormRunoffDepthCN(tenYear, lambda, cn) * kExcessPerInch;
    const double qIn = up.Of("SUM", "SIM_DAY_DISCHARGE", 0, kDischargeUnit);
    // For example, an excess of 0.00001 ft/s over 200 ft adds 0.002 to an inflow of 0.001, which
    // gives 0.003 ft3 per ft per second.
    const double qOut = std::max(0.0, e * in.length + qIn);
    // One storm stands for all three flows, so they share the same excess and bottom discharge.
    // Outputs not set in this function keep the zeros they were created with.
    out[kExcess][0] = out[kVariedExcess][0] = out[kDesignExcess][0] = e;
    out[kDischarge][0] = out[kVariedDischarge][0] = out[kDesignBottom][0] = qOut;
    out[kDesignTop][0] = qIn;
}

/// The days of a hillslope combination.
void RouteDays(CSubObj* combo, const Uphill& up, const ComboInputs& in, const DesignStormRunoff& design, int days,
               Columns& out) {
    const double l = in.length;
    const double stormDepth = design.StormDepth(FLT_MAX);
    CAttr* gate = GetParamIfListed("SIM_DAY_EROSIVITY_COMBO", combo);
    const std::vector<double> erosivity = AttrSeries(gate, nullptr);
    for (int d = 0; d < days; ++d) {
        // The negated comparison also skips a NaN. The zeros kept include the discharges, erosion
        // length and area that a downhill combination would take from this day.
        if (!(At(erosivity, d) >= kZeroBelow)) continue;  // a day without erosivity keeps its zeros
        // Two day indexes are in play: d counts simulation days, for slope and curve number, while
        // m is the matching management day, for Manning's n and the transport factor.
        const int m = ComboManDayIndex(combo, d);
        const double steep = At(in.steep, d);
        // The steepness is in percent, so it is divided by 100 to get the tangent. A 9 percent
        // slope gives atan(0.09), whose sine is about 0.0896.
        const double sinAngle = std::sin(std::atan(steep / 100));
        // The fallback is the no value rather than 0, so that the runoff steps below can tell a
        // missing curve number from a real one and use no runoff.
        const double cn = At(in.curveNumber, d, kNoValueFloat);
        const double n = At(in.manningsN, m);
        const double factor = At(in.transportFactor, m);
        auto transport = [&](double q) { return q * in.transportCoeff * factor * sinAngle; };
        // The strip ahead of the combination, for the inflow of a flow.
        const double steepUp = up.Of("AVG", "SIM_DAY_STEEP", d, "U_GRADE_SLOPE");
        // Manning's n is a management-day series, hence the "MAN" mode in place of the default
        // "SIM".
        const double nUp = up.Of("AVG", "MAN_DAY_MANNINGS_N", d, "U_NONE", "MAN");
        // The width depends on the inflow, so each of the three flows calls this again with its
        // own qIn. Without inflow, or with the strip switched off, the result is a default
        // StripWidth.
        auto strip = [&](double qIn) {
            return qIn > kZeroBelow && in.useStrip ? StripAddedWidth(qIn, n, in.strip, nUp, steepUp, sinAngle) : StripWidth();
        };
        // Switching the run-on off removes the strip from the routing alone; its width and depth
        // are still computed and stored as outputs.
        auto runOn = [&](const StripWidth& width) { return in.stripRunOn ? width.width : 0.0; };
        const double runoff = cn == kNoValueFloat ? 0 : design.DayDepth(1, stormDepth, cn, false);

        // This excess drives both the daily flow and the design storm; the varied flow computes
        // its own.
        const double e = std::max(0.0, runoff) * kExcessPerInch;
        double qIn = up.Of("SUM", "SIM_DAY_DISCHARGE", d, kDischargeUnit);
        StripWidth width = strip(qIn);
        const Routed daily = Route(e, l, qIn, up.Of("AVG", "SIM_DAY_RAINFALL_EXCESS", d, kExcessUnit), runOn(width));
        // The depth is converted back from the routed excess, not taken from runoff, so it agrees
        // with the excess stored on the next line.
        out[kRunoff][d] = daily.e / kExcessPerInch;
        out[kExcess][d] = daily.e;
        out[kDischarge][d] = daily.q;

        const int y = ComboDayOfYear(combo, d);
        // The share is relative to the largest day of the year. A day of 0.3 percent against a
        // largest of 0.6 scales by 0.5, and the largest day itself by 1.
        const double share = in.largestShare > kZeroBelow ? At(in.shares, y) / in.largestShare : 1;
        const double variedDepth = design.ScaledStormDepth(share);
        const double variedRunoff =
            variedDepth > 0 && cn != kNoValueFloat && cn >= kZeroBelow ? CurveNumberRunoff(variedDepth, design.Abstraction(), cn) : 0;
        qIn = up.Of("SUM", "SIM_DAY_VARIED_DISCHARGE", d, kDischargeUnit);
        width = strip(qIn);
        const Routed varied = Route(std::max(0.0, variedRunoff) * kExcessPerInch, l, qIn,
                                    up.Of("AVG", "SIM_DAY_VARIED_RAINFALL_EXCESS", d, kExcessUnit), runOn(width));
        out[kVariedExcess][d] = varied.e;
        out[kVariedDischarge][d] = varied.q;

        // The storm enters at the top with the discharge that left the uphill combinations at
        // their bottom, which chains the combinations down the slope.
        qIn = up.Of("SUM", "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", d, kDischargeUnit);
        width = strip(qIn);
        const Routed storm =
            Route(e, l, qIn, up.Of("AVG", "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", d, kExcessUnit), runOn(width));
        // What the combination itself adds to the design storm's flow, held at 0 when the flow
        // shrinks on the way down.
        const double added = std::max(0.0, storm.q - qIn);
        out[kDesignTop][d] = qIn;
        out[kDesignBottom][d] = storm.q;
        out[kDesignExcess][d] = storm.e;
        out[kTransportTop][d] = transport(qIn);
        out[kTransportBottom][d] = transport(storm.q);
        // Uses the excess before routing and no inflow, so the unit plot's transport does not
        // depend on what lies uphill.
        out[kTransportUnitPlot][d] = transport(e * kUnitPlotLength);
        // Transport is proportional to discharge, and discharge grows by the excess per foot, so
        // applying the same factors to the excess gives the change of transport per foot.
        out[kTransportChange][d] = transport(storm.e);
        double top = up.Of("SUM", "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", d, "U_FOOT");
        // Finds the length that would produce the inflow at this combination's own rate of gain.
        // With an inflow of 0.002, a gain of 0.001 and 100 ft, the top lies at 200 ft and the
        // bottom at 300 ft. Without a gain the summed uphill length stays, which also avoids
        // dividing by zero.
        if (in.byRunoff && added > kZeroBelow) top = qIn * l / added;
        out[kLengthTop][d] = top;
        out[kLengthBottom][d] = top + l;
        out[kArea][d] = up.Of("SUM", "SIM_DAY_AREA_TO_BOTTOM", d, "U_FT2") + in.width * l;
        // At this point width holds the design storm's strip, the last of the three assigned.
        // Moving these lines above that assignment would store another flow's strip.
        out[kStripWidth][d] = width.width;
        out[kStripDepth][d] = width.depth;
    }
}

}  // namespace

// Fetches the outputs, checks readiness, gathers the uphill lists, then fills zeroed columns by
// one of three paths (pass on, one day, day by day) and writes them all together. The uphill sums
// come from this same function's outputs on the combinations above.
int FnSimDayRunoffValues(CAttr*, CSubObj* combo) {
    CAttr* outputs[kOutputs];
    // The outputs are fetched before any check, so that the not-ready branch has them at hand to
    // store the no value.
    for (int k = 0; k < kOutputs; ++k) outputs[k] = SizedOutput(kSpecs[k].name, combo);
    if (!combo) return -1;
    if (!SimObjReadyToCalc(combo, 0, 0)) {
        int result = 0;
        for (CAttr* output : outputs)
            if (output) result |= SimNotReadyStore(output) > 0;
        SimNotReadyReport(combo);
        return result;
    }
    CIncomingInfoPtrArray infos;
    const std::vector<std::string> names = {"SIM_DAY_DISCHARGE",          "SIM_DAY_VARIED_DISCHARGE",
                                            "SIM_DAY_DESIGN_STORM_DISCHARGE_BOTTOM", "SIM_DAY_RAINFALL_EXCESS",
                                            "SIM_DAY_VARIED_RAINFALL_EXCESS", "SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS",
                                            "SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "SIM_DAY_AREA_TO_BOTTOM",
                                            "SIM_DAY_STRIP_ADD_WIDTH",  "SIM_DAY_STEEP"};
    // If the lists cannot be built, the function returns 0 and writes no values to the outputs.
    if (!IncomingInfoAddAll(names, combo, infos, "COMBO_DAY_IN_SIM")) return 0;
    const int days = GetParamIfListed("COMBO_DAY_IN_SIM", combo) ? GetParamSize("COMBO_DAY_IN_SIM", combo) : 0;
    // Every column starts at zero, which is what skipped days and outputs a path does not set will
    // hold. The lower bound keeps a negative size from becoming a huge vector length.
    Columns out(kOutputs, std::vector<double>(std::max(days, 0), 0.0));
    const Uphill up(combo, infos);
    const std::string type = ChoiceOrDefault(GetParamIfListed("COMBO_TYPE", combo));
    if (type == "COMBO_TYPE_CHANNEL" || type == "COMBO_TYPE_EXTERNAL") {
        PassOn(up, days, out);
        return WriteAll(outputs, out);
    }
    // Only the day-by-day routing needs the uphill Manning's n, so it is added after the pass-on
    // types have returned. The object up sees it because it refers to infos.
    if (!IncomingInfoAddAll({"MAN_DAY_MANNINGS_N"}, combo, infos, "COMBO_MAN_INSTANCE_DAY_IN_MAN")) return 0;
    const ComboInputs in = ReadComboInputs(combo);
    // The ComboInputs named here is the nested type of DesignStormRunoff, not the struct of the
    // same name defined above.
    const DesignStormRunoff design(combo, DesignStormRunoff::ComboInputs{});
    if (StrEqualNoCase(GetParamStr("COMBO_SIM_GENERAL_TYPE", combo, 0), "SIM_GENERAL_TYPE_ONE_DAY"))
        OneDay(combo, up, in, design.Abstraction(), out);
    else
        RouteDays(combo, up, in, design, days, out);
    return WriteAll(outputs, out);
}

ORVIX_REGISTER_FN(FnSimDayRunoffValues);
