// The design-storm detachment of a profile's segments, walked segment by segment through the
// input segments or section by section down each section, or copied from the cells.
#include "science/erosion/design_storm_detach.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/finite_guard.h"
#include "science/common/input_segs.h"
#include "science/common/moved_segments.h"
#include "science/common/values.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/erosion/combo_cells.h"
#include "science/slope/slope_cells.h"

namespace {

constexpr double kUnitPlot = 72.6;  // ft
constexpr double kWidthPerLength = 2000.0 / 43560.0;
constexpr const char* kRateUnit = "U_POUND_P_FT";
constexpr const char* kByLength = "SLOPE_LENGTH_APPROACH_BY_LENGTH";
constexpr const char* kByRunoff = "SLOPE_LENGTH_APPROACH_BY_RUNOFF";

constexpr const char* kRateOutputs[] = {
    "SEG_SIM_DAY_DESIGN_STORM_DETACHMENT_RATE_AVG", "SEG_SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE",
    "SEG_SIM_DAY_DESIGN_STORM_INTERRILL_RATE", "SEG_SIM_DAY_UNIT_PLOT_DESIGN_STORM_DETACHMENT_RATE_AVG"};
constexpr const char* kPortionOutputs[] = {"SEG_DETACH_INTERRILL_PORTION", "SEG_DETACH_RILL_PORTION",
                                           "SEG_DETACH_UNIT_PLOT_INTERRILL_PORTION",
                                           "SEG_DETACH_UNIT_PLOT_RILL_PORTION"};

/// The inputs of one run, each daily series read once as one column per segment.
struct Inputs {
    int segments = 0, days = 0;
    double erosivity10 = 0;  ///< EI of the ten-year storm
    bool sorting = true;     ///< the new-sorting switch, on when missing
    bool byLength = false, byRunoff = false;  ///< SLOPE_LENGTH_APPROACH
    std::vector<double> horiz;
    std::vector<StormSlope> slopes;
    std::vector<ColumnView> erosivity, erodibility, cover, exponent, discharge, lengthToBottom;
    /// Each computed segment's days whose erosivity, erodibility, cover and exponent repeat.
    std::vector<RepeatedDays> repeats;
    /// The segments whose inputs moved since the last run.
    MovedSegments moved{0};
};

Inputs ReadInputs(CSubObj* slope) {
    Inputs in;
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    CAttr* steep = GetParam("SEG_STEEP", slope);
    in.segments = horiz ? horiz->GetSize() : 0;
    CSubObj* climate = GetParamPtr("CLIMATE_PTR", slope);
    in.erosivity10 = climate ? GetParamFloat("EI_10_YEAR", climate, 0, 0, kVariantInterval, nullptr) : 0;
    in.days = GetParamSize("DAY_IN_SIM", slope);
    for (int s = 0; s < in.segments; ++s) {
        in.horiz.push_back(ValueAt(horiz, s, "U_FOOT", 0));
        in.slopes.push_back(StormSlopeOf(std::fabs(ValueAt(steep, s, nullptr, 0))));
    }
    const struct {
        const char* name;
        const char* unit;
        std::vector<ColumnView> Inputs::*series;
    } daily[] = {
        {"SEG_SIM_DAY_EROSIVITY", nullptr, &Inputs::erosivity},
        {"SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD", &Inputs::erodibility},
        {"SEG_SIM_DAY_C_PLUS", "U_FRACTION", &Inputs::cover},
        {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr, &Inputs::exponent},
        {"SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", "U_FT3_P_FT_P_SEC", &Inputs::discharge},
        {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", "U_FOOT", &Inputs::lengthToBottom},
    };
    in.moved = MovedSegments(in.segments);
    in.moved.PerSegment(horiz).PerSegment(steep);
    for (const auto& series : daily) {
        CAttr* attr = GetParam(series.name, slope);
        in.moved.Daily(attr);
        for (int s = 0; s < in.segments; ++s) (in.*series.series).push_back(DayColumnView(attr, s, in.days, series.unit));
    }
    const std::string lengthApproach = GetParamStr("SLOPE_LENGTH_APPROACH", slope, 0);
    in.byLength = lengthApproach == kByLength;
    in.byRunoff = lengthApproach == kByRunoff;
    in.sorting = GetParamBool("SLOPE_USE_NEW_SED_SORTING", slope, 0) != 0;
    for (const char* term : {"SLOPE_SIM_HAS_CHANGED", "SEG_ROW_GRADE", "MAN_JULIAN_DAY_FIRST_OP", "SECTION_LENGTH"})
        in.moved.Trigger(GetParam(term, slope));
    return in;
}

/// What a run writes: four rates at day + days x segment, four portions per segment, and the
/// segments whose portions are done. The walks set the rates of every day of the computed
/// segments they reach, NoRatesOfUnwalked those of the others; the segments not computed keep
/// what the last run wrote.
struct Results {
    size_t size;
    std::unique_ptr<double[]> rates[4];
    std::vector<double> portions[4];
    std::unique_ptr<double[]> tops;  ///< the erosion length to the top of each eroding day's segment
    std::vector<bool> portionsDone, walked, computed;
    Results(int days, int segments)
        : size(static_cast<size_t>(std::max(days, 0)) * std::max(segments, 0)), tops(new double[size]),
          portionsDone(segments, false), walked(segments, false), computed(segments, false) {
        for (auto& rate : rates) rate.reset(new double[size]);
        for (auto& portion : portions) portion.assign(segments, 0.0);
    }
    /// No rates at index at (a day that does not erode).
    void NoRates(size_t at) {
        for (auto& rate : rates) rate[at] = 0;
    }
    /// No rates on any day of the segments no walk reached.
    void NoRatesOfUnwalked(int days) {
        for (size_t s = 0; s < walked.size(); ++s)
            if (!walked[s])
                for (auto& rate : rates) std::fill_n(rate.get() + s * days, days, 0.0);
    }
};

bool Erodes(const Inputs& in, int d, int s) {
    return in.erosivity[s][d] > kZeroBelow;
}

/// The days that repeat of each computed segment (none of the others).
void FindRepeats(Inputs& in, const Results& out) {
    for (int s = 0; s < in.segments; ++s)
        in.repeats.emplace_back(out.computed[s] ? in.days : 0,
                                std::vector<const double*>{in.erosivity[s].data(), in.erodibility[s].data(),
                                                           in.cover[s].data(), in.exponent[s].data()});
}

/// The rates of segment s on an eroding day d from the erosion length to its top (those of an
/// earlier day of the same inputs and top when there is one), and with the switch on the
/// portions of its first eroding day.
void ErodingStep(const Inputs& in, int d, int s, double top, Results& out) {
    const StormSlope& slope = in.slopes[s];
    const double length = in.horiz[s];
    const size_t first = static_cast<size_t>(s) * in.days, at = first + d;
    out.tops[at] = top;
    if (const int e = in.repeats[s].Earlier(d); e >= 0 && SameBits(out.tops[first + e], top)) {
        for (auto& rate : out.rates) rate[at] = rate[first + e];
    } else {
        const StormRates rates = DesignStormRates(slope, in.erodibility[s][d], in.erosivity10, in.cover[s][d],
                                                  in.exponent[s][d], top, length);
        out.rates[0][at] = rates.average;
        out.rates[1][at] = rates.point;
        out.rates[2][at] = rates.interrill;
        out.rates[3][at] = rates.unitPlot;
    }
    const double bottom = top + length;
    if (in.sorting && !out.portionsDone[s]) {
        const DetachPortions own = DetachPortionsOf(slope, bottom), plot = DetachPortionsOf(slope, kUnitPlot);
        out.portions[0][s] = own.interrill;
        out.portions[1][s] = own.rill;
        out.portions[2][s] = plot.interrill;
        out.portions[3][s] = plot.rill;
        out.portionsDone[s] = true;
    }
}

/// Segment walk: the top length of each segment from the lengths (or by runoff the discharges)
/// of the segments that drain into it. A segment is computed when its inputs or those of a
/// segment that drains into it moved.
void SegmentWalk(CSubObj* slope, Inputs& in, Results& out) {
    const CInputSegs inputs(slope);
    for (int s = 0; s < in.segments; ++s) {
        bool computed = in.moved.Moved(s);
        inputs.ForEachInput(s, [&](int e, double) { computed = computed || in.moved.Moved(e); });
        out.computed[s] = computed;
    }
    FindRepeats(in, out);
    for (int s = 0; s < in.segments; ++s) {
        out.walked[s] = true;
        if (!out.computed[s]) continue;
        for (int d = 0; d < in.days; ++d) {
            if (!Erodes(in, d, s)) {
                out.NoRates(static_cast<size_t>(s) * in.days + d);
                continue;
            }
            auto sumOf = [&](const std::vector<ColumnView>& series) {
                return inputs.AggregateBy(s, InputSegMode::Sum, [&](int e) {
                    return e < in.segments ? series[e][d] : kNoValueFloat;
                });
            };
            double top = 0;
            if (in.byLength || in.byRunoff) top = sumOf(in.lengthToBottom);
            if (in.byRunoff) {
                const double inflow = sumOf(in.discharge), outflow = in.discharge[s][d];
                if (outflow - inflow > kZeroBelow) top = inflow * in.horiz[s] / (outflow - inflow);
            }
            ErodingStep(in, d, s, top, out);
        }
    }
}

/// Section walk: down each section (a frontslope from its bottom segment up), the running
/// length of its eroding segments, or by runoff the length that the discharge implies. A
/// segment is computed when its inputs or those of a segment above it in a section moved.
void SectionWalk(CSubObj* slope, Inputs& in, Results& out) {
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    struct Walk {
        int first, count, step;
    };
    std::vector<Walk> walks;
    for (int t = 0, sections = GetParamSize("NUM_SECTIONS", slope); t < sections; ++t) {
        const int first = static_cast<int>(ValueAt(tops, t, nullptr, 0));
        const int count = std::abs(static_cast<int>(ValueAt(bottoms, t, nullptr, 0)) - first) + 1;
        walks.push_back({first, count, fronts && t < fronts->GetCount() && fronts->GetInt(t, 0) == 1 ? -1 : 1});
    }
    for (int s = 0; s < in.segments; ++s) out.computed[s] = in.moved.Moved(s);
    for (const Walk& walk : walks) {
        bool above = false;
        for (int k = 0, s = walk.first; k < walk.count; ++k, s += walk.step) {
            if (s < 0 || s >= in.segments) continue;
            above = above || in.moved.Moved(s);
            if (above) out.computed[s] = true;
        }
    }
    FindRepeats(in, out);
    for (const Walk& walk : walks) {
        for (int d = 0; d < in.days; ++d) {
            double running = 0, inflow = 0;
            for (int k = 0, s = walk.first; k < walk.count; ++k, s += walk.step) {
                if (s < 0 || s >= in.segments) continue;
                out.walked[s] = true;
                if (!Erodes(in, d, s)) {
                    out.NoRates(static_cast<size_t>(s) * in.days + d);
                    continue;
                }
                double top = 0;
                if (in.byLength) {
                    top = running;
                } else if (in.byRunoff) {
                    const double outflow = in.discharge[s][d];
                    top = outflow - inflow > kZeroBelow ? in.horiz[s] * inflow / (outflow - inflow) : running;
                    inflow = outflow;
                }
                if (out.computed[s]) ErodingStep(in, d, s, top, out);
                running = top + in.horiz[s];
            }
        }
    }
}

/// The slope by cells: the four daily rates and the four portions of each segment from its
/// cell's combination.
int DetachFromCells(CSubObj* slope) {
    SlopeCellCombos cells = SlopeCellCombosOf(slope);
    if (!cells.simulation) return -1;
    if (!cells.ready) return SlopeCellsNotReady(cells);
    const char* sources[] = {"SIM_DAY_DESIGN_STORM_DETACH_RATE_AVG", "SIM_DAY_DESIGN_STORM_POINT_DETACH_RATE_BOTTOM",
                             "SIM_DAY_DESIGN_STORM_INTERRILL_RATE",
                             "SIM_DAY_DESIGN_STORM_UNIT_PLOT_DETACHMENT_RATE_AVG"};
    const char* portionSources[] = {"COMBO_DETACH_INTERRILL_PORTION", "COMBO_DETACH_RILL_PORTION",
                                    "COMBO_DETACH_UNIT_PLOT_INTERRILL_PORTION", "COMBO_DETACH_UNIT_PLOT_RILL_PORTION"};
    int result = 0;
    for (int k = 0; k < 4; ++k) {
        const int copied =
            SlopeCellsSetDaily(sources[k], SizedOutput(kRateOutputs[k]), kRateUnit, kRateUnit, 0, 1.0, cells.outputs, slope);
        if (copied < 0) return -1;
        result |= copied;
    }
    for (int k = 0; k < 4; ++k) {
        CAttr* output = SizedOutput(kPortionOutputs[k]);
        const int segments = static_cast<int>(cells.combos.size());
        std::vector<double> values(segments, kNoValueFloat);
        for (int s = 0; s < segments; ++s)
            if (CSubObj* combo = cells.combos[s]) values[s] = ValueOr(GetParam(portionSources[k], combo), 0, nullptr, 0);
        result |= WriteValues(output, values, nullptr);
        PtrArrayRemove(cells.outputs, output);
    }
    AttrsSetNoValue(cells.outputs, result);
    return result;
}

}  // namespace

StormSlope StormSlopeOf(double steepness) {
    StormSlope slope;
    slope.sine = std::sin(std::atan(std::fabs(steepness) / 100));
    slope.steep = slope.sine < 0.0896377 ? 10.8 * slope.sine + 0.0319128 : 16.8 * slope.sine - 0.505913;
    slope.interrill = 3 * std::pow(slope.sine, 0.8) + 0.564374;
    return slope;
}

StormRates StormRatesBeforeWidth(const StormSlope& slope, double erodibility, double erosivity, double cover,
                                 double exponent, double top, double length) {
    const double base = erodibility * erosivity * cover;
    const double detach = base * slope.steep;
    const double perLength = detach / std::pow(kUnitPlot, exponent);
    const double bottom = top + length;
    StormRates rates;
    const double bottomTerm = length > kZeroBelow || bottom > kZeroBelow ? std::pow(bottom, exponent + 1) : 0;
    if (length > kZeroBelow) rates.average = (bottomTerm - std::pow(top, exponent + 1)) * perLength / length;
    rates.point = StormPointRateBeforeWidth(slope, erodibility, erosivity, cover, exponent, bottom);
    rates.interrill = base * 0.5 * slope.interrill;
    rates.unitPlot = detach * kUnitPlot;
    return rates;
}

double StormPointRateBeforeWidth(const StormSlope& slope, double erodibility, double erosivity, double cover,
                                 double exponent, double at) {
    if (!(at > kZeroBelow)) return 0;
    const double perLength = erodibility * erosivity * cover * slope.steep / std::pow(kUnitPlot, exponent);
    return std::pow(at, exponent + 1) * perLength / at;
}

double StormWidthFactor(double length) { return length * kWidthPerLength; }

StormRates DesignStormRates(const StormSlope& slope, double erodibility, double erosivity, double cover,
                            double exponent, double top, double length) {
    StormRates rates = StormRatesBeforeWidth(slope, erodibility, erosivity, cover, exponent, top, length);
    const double width = StormWidthFactor(length);
    rates.average *= width;
    rates.point *= width;
    rates.interrill *= width;
    rates.unitPlot *= width;
    return rates;
}

DetachPortions DetachPortionsOf(const StormSlope& slope, double length) {
    const double interrill = 0.5 * slope.interrill * length;
    const double total = std::pow(length, 1.5) * slope.steep / std::sqrt(kUnitPlot);
    DetachPortions portions;
    if (total > kZeroBelow) {
        portions.interrill = interrill / total;
        portions.rill = (total - interrill) / total;
    }
    return portions;
}

int FnSegSimDayDetachmentRateAvg(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const std::string approach = GetParamStr("SLOPE_APPROACH", slope, 0);
    if (approach == "SLOPE_APPROACH_BY_CELL") return DetachFromCells(slope);
    const bool bySegment = approach == "SLOPE_APPROACH_BY_SEGMENT";
    if (!bySegment && approach != "SLOPE_APPROACH_LINEAR_PIECE_BASED" &&
        approach != "SLOPE_APPROACH_LINEAR_SEGMENT_BASED")
        return 0;
    Inputs in = ReadInputs(slope);
    Results out(in.days, in.segments);
    if (bySegment)
        SegmentWalk(slope, in, out);
    else
        SectionWalk(slope, in, out);
    out.NoRatesOfUnwalked(in.days);
    std::vector<CBulkWrite> rates, portions;
    for (int k = 0; k < 4; ++k) {
        rates.emplace_back(SizedOutput(kRateOutputs[k]), kRateUnit);
        portions.emplace_back(SizedOutput(kPortionOutputs[k]), nullptr);
    }
    CFiniteGuard guard;
    for (int s = 0; s < in.segments; ++s) {
        if (!out.computed[s]) continue;
        for (int k = 0; k < 4; ++k) {
            double* days = out.rates[k].get() + static_cast<size_t>(s) * in.days;
            guard.Values(days, in.days);
            guard.Values(&out.portions[k][s], 1);
            rates[k].Column(s, days, in.days);
            portions[k].Values(&out.portions[k][s], 1, s);
        }
    }
    guard.Report("MB_DESIGN_STORM_DETACH_NOT_FINITE", CSubObj::GetFilename(slope).c_str(), nullptr,
                 MSG_ONCE_PER_ARGS);
    int result = 0;
    for (int k = 0; k < 4; ++k) result |= rates[k].Done() | portions[k].Done();
    return result;
}
