// Tillage translocation: the daily soil mass each segment's tillage moves across its lower
// boundary, combined into the net mass of each segment and of the slope, and the gully-reset
// flag of each segment's management that decides whether that mass leaves the segment.
#include "science/slope/till_trans.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/containers.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/single_storm.h"
#include "science/simulation/sim_cells.h"
#include "science/common/day_columns.h"
#include "science/slope/flow_paths.h"
#include "science/common/input_segs.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/slope/slope_cells.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr const char* kDisturbSurf = "OP_PROCESS_DISTURB_SURF";
constexpr const char* kMassUnit = "U_POUND_P_FT";
constexpr const char* kPerAreaUnit = "U_TON_P_AC_YR";

/// What the day walk of every segment reads, looked up once per run.
struct WalkInputs {
    int days = 0;
    int firstDayFirstMan = 0;
    CAttr *rowGrade = nullptr, *steep = nullptr, *segMan = nullptr, *segManLayer = nullptr;
    CAttr *rotation = nullptr, *daysInMan = nullptr, *firstOpDay = nullptr, *yearsOffset = nullptr;
    CAttr *simDayStart = nullptr, *mergeMan = nullptr;
};

WalkInputs ReadWalkInputs(CSubObj* slope) {
    // Every read is made here, before the caller can return early on an empty simulation, so the
    // function's inputs do not depend on that outcome.
    WalkInputs in;
    in.days = GetParamSize("DAY_IN_SIM", slope);
    in.firstDayFirstMan = GetParamInt("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope, 0, 0, kVariantInterval, nullptr);
    in.rowGrade = GetParam("SEG_ROW_GRADE", slope);
    in.steep = GetParam("SEG_STEEP", slope);
    in.segMan = GetParam("SEG_MAN", slope);
    in.segManLayer = GetParam("SEG_MAN_LAYER", slope);
    in.rotation = GetParam("MAN_ROTATION_CHOICE", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    in.simDayStart = GetParam("SIM_DAY_START_MAN", slope);
    in.mergeMan = GetParam("MERGE_MAN_PTR", slope);
    return in;
}

int DailyFromCells(CSubObj* slope) {
    CFn* fn = GetCurrentCalcFn();
    RArray<CAttr*> outputs;
    if (fn) fn->GetAffectedAttrs(outputs);
    const int copied = SlopeCellsSetDaily("MAN_DAY_TILL_TRANS", SizedOutput("SEG_SIM_DAY_TILL_TRANS"), kMassUnit,
                                          kMassUnit, -1, 1.0, outputs, slope);
    // A failed copy returns before any output is given the no value.
    if (copied < 0) return -1;
    int result = copied;
    AttrsSetNoValue(outputs, result);
    return result;
}

int StoreCombined(const TillTransNet& c, const std::vector<double>& segLength, int years) {
    CAttr* segOut = SizedOutput("SEG_TILL_TRANS");
    CAttr* segArea = SizedOutput("SEG_TILL_TRANS_PER_AREA");
    CAttr* slopeOut = SizedOutput("SLOPE_TILL_TRANS");
    CAttr* slopeArea = SizedOutput("SLOPE_TILL_TRANS_PER_AREA");
    int result = 0;
    // Missing or shorter outputs are skipped, but segLength must have an entry for each segment in
    // c. Comparing each store with 0 keeps a negative result from setting bits in the combined
    // one.
    for (int i = 0, n = static_cast<int>(c.seg.size()); i < n; ++i) {
        if (segOut && i < segOut->GetCount()) result |= segOut->SetFloat(c.seg[i], i, 0, kVariantInterval, kMassUnit) > 0;
        if (segArea && i < segArea->GetCount())
            result |= segArea->SetFloat(TillTransPerArea(c.seg[i], segLength[i], years), i, 0, kVariantInterval,
                                        kPerAreaUnit) > 0;
    }
    if (slopeOut) result |= slopeOut->SetFloat(c.slope, 0, 0, kVariantInterval, kMassUnit) > 0;
    if (slopeArea)
        result |= slopeArea->SetFloat(TillTransPerArea(c.slope, c.slopeLength, years), 0, 0, kVariantInterval,
                                      kPerAreaUnit) > 0;
    return result;
}

/// By cells: each segment's cell's net mass and the cells' outgoing masses; false when the
/// slope's simulation is not a simulation object.
bool CombineFromCells(CSubObj* slope, TillTransNet& c) {
    CSubObj* simulation = SlopeSimulationObj(slope);
    // On false the caller returns -1 and stores nothing.
    if (!simulation || !CSubObj::IsType(simulation, "SIMULATION_OBJ")) return false;
    CAttr* cellNames = GetParam("HILLSLOPE_SEG_CELL_NAMES", slope);
    for (int i = 0, n = static_cast<int>(c.seg.size()); i < n; ++i) {
        CSubObj* cell = cellNames && i < cellNames->GetCount()
                            ? SimFindCellByName(simulation, cellNames->GetStr(i).c_str(), true)
                            : nullptr;
        // A segment without a matching cell keeps the 0 the caller filled in and adds nothing to
        // the slope's mass.
        if (!cell) continue;
        c.seg[i] = ValueAt(GetParam("CELL_NET_TILL_TRANS", cell), 0, kMassUnit, 0);
        // The slope's mass is the sum of the outgoing masses, not of the net ones, as in the other
        // two approaches.
        c.slope += ValueAt(GetParam("CELL_NET_TILL_TRANS_OUTGOING", cell), 0, kMassUnit, 0);
    }
    c.slopeLength = ValueAt(GetParam("SLOPE_HORIZ", slope), 0, kLengthUnit, 0);
    return true;
}

/// Each segment's daily masses summed over the simulation, pounds per foot.
std::vector<double> DailySums(CAttr* daily, int segments, int days) {
    // Days that hold the no value are skipped, since the marker would otherwise be added as if it
    // were a mass.
    std::vector<double> sums(segments, 0.0);
    for (int i = 0; i < segments; ++i)
        for (double value : DayColumn(daily, i, days, kMassUnit))
            if (value != kNoValueFloat) sums[i] += value;
    return sums;
}


/// By segment: each segment's first downstream segment and the mass its input segments send it.
TillTransNet CombineBySegment(CSubObj* slope, CAttr* daily, const std::vector<bool>& resets, int days) {
    const int n = static_cast<int>(resets.size());
    CAttr* numbers = GetParam("SEG_INPUT_SEG_NUM", slope);
    const int slots = GetParamSize("NUM_INPUT_SEGS", slope);
    const CInputSegs inputs(slope);
    std::vector<int> downstream(n, -1);
    std::vector<double> inflow(n, 0.0);
    for (int i = 0; i < n; ++i) {
        // The input lists name the segments above, so the search runs backwards: j is downstream
        // of i when one of j's slots holds i, and the first such j is kept. If segment 2 lists 0
        // and 1, both get 2. A segment that no other lists keeps -1, and none of its mass leaves.
        for (int j = 0; j < n && downstream[i] < 0 && numbers; ++j)
            for (int slot = 0; slot < slots && j != i; ++slot)
                if (static_cast<int>(numbers->GetFloat(j, slot, kVariantInterval, nullptr)) == i) {
                    downstream[i] = j;
                    break;
                }
        for (int d = 0; d < days; ++d) inflow[i] += inputs.Aggregate(i, daily, d, InputSegMode::Sum, kMassUnit);
    }
    return TillTransBySegment(DailySums(daily, n, days), inflow, downstream, resets,
                              ValueAt(GetParam("SLOPE_HORIZ", slope), 0, kLengthUnit, 0));
}

/// The slope's sections as their three lists give them.
std::vector<TillTransSection> ReadSections(CSubObj* slope) {
    // The list of tops sets the number of sections; the bottom and the frontslope flag are read at
    // the same index.
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* bottoms = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    std::vector<TillTransSection> sections;
    for (int k = 0, n = tops ? tops->GetCount() : 0; k < n; ++k)
        sections.push_back({WholeNumberAt(tops, k), WholeNumberAt(bottoms, k), WholeNumberAt(fronts, k) != 0});
    return sections;
}

/// Whether an operation of the management disturbs the surface with an incorporation depth
/// above kZeroBelow and over more than the threshold's percent of the surface.
bool ResetsGullies(CSubObj* management, double threshold) {
    CAttr* operations = GetParam("OP_PTR", management);
    for (int k = 0, n = operations ? operations->GetCount() : 0; k < n; ++k) {
        CSubObj* operation = operations->GetObj(k);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        for (int j = 0, m = processes ? processes->GetCount() : 0; j < m; ++j) {
            // The process name is compared first, so only surface-disturbing processes are fetched
            // as objects. Both limits are strict: a process that disturbs exactly the threshold's
            // percent does not count.
            CSubObj* process = processes->GetStr(j) == kDisturbSurf ? processes->GetObj(j) : nullptr;
            if (process && ValueAt(GetParam("OP_INCORP_DEPTH", process), 0, "U_INCH", 0) > kZeroBelow &&
                ValueAt(GetParam("OP_PERC_SURF_DIST", process), 0, "U_PERCENT", 0) > threshold)
                return true;
        }
    }
    return false;
}

}  // namespace

// Writes a repeating management's daily totals over the simulation days, beginning at day start
// and wrapping from the last day to the first. The totals are keyed by day offset from the
// management's start; the offsets must not be negative, because they index the cycle directly.
void TillTransWalkRotation(const std::map<int, double>& totals, int start, int period, std::vector<double>& out) {
    const int n = static_cast<int>(out.size());
    // A period below one day (the duration of 0 a duration function can write) counts as a
    // year, as the duration search counts any duration below a year.
    if (period < 1) period = kYearDays;
    if (n == 0) return;
    // The start is brought into 0 to n - 1, so a start before the first day counts back from the
    // end.
    start = PositiveMod(start, n);
    std::fill(out.begin(), out.end(), 0.0);
    // The rotation is at least as long as the simulation, so not all its days fit. With n = 10,
    // period = 12 and start = 3, offsets 2 to 11 are used: 2 falls on day 5 and 11 on day 4. These
    // are n consecutive offsets, so no day is written twice.
    if (period >= n) {
        // Walked days past the first n overwrite earlier ones: the last n offsets stand.
        for (auto it = totals.lower_bound(period - n); it != totals.end() && it->first < period; ++it)
            out[PositiveMod(static_cast<long long>(start) + it->first, n)] = it->second;
        return;
    }
    // The totals are spread into one full cycle, with 0 on days without tillage; offsets at or
    // past the period are left out.
    std::vector<double> cycle(period, 0.0);
    for (auto it = totals.begin(); it != totals.end() && it->first < period; ++it) cycle[it->first] = it->second;
    // The cycle repeats until all days are filled. With n = 10, period = 4 and start = 3, the
    // total at offset 0 falls on days 3 and 7 and, wrapped, on day 1.
    for (int j = 0; j < n; ++j) out[PositiveMod(static_cast<long long>(start) + j, n)] = cycle[j % period];
}

// Unlike the rotation, a management that runs once does not wrap: with n = 10 and start = 7,
// offsets 0 to 2 fall on days 7 to 9 and later ones are dropped.
void TillTransWalkOnce(const std::map<int, double>& totals, int start, std::vector<double>& out) {
    const int n = static_cast<int>(out.size());
    if (n == 0) return;
    start = PositiveMod(start, n);
    std::fill(out.begin(), out.end(), 0.0);
    for (const auto& [offset, total] : totals)
        if (offset < n - start) out[start + offset] = total;
}

TillTransNet TillTransBySegment(const std::vector<double>& sums, const std::vector<double>& inflow,
                                const std::vector<int>& downstream, const std::vector<bool>& resets,
                                double slopeLength) {
    const int n = static_cast<int>(sums.size());
    TillTransNet net;
    net.seg.assign(n, 0.0);
    net.slopeLength = slopeLength;
    for (int i = 0; i < n; ++i) {
        const int j = downstream[i];
        // Mass leaves a segment only when it has a downstream segment and that segment's
        // management resets gullies; otherwise the segment's own tillage moves nothing out.
        const double out = j >= 0 && j < n && resets[j] ? sums[i] : 0;
        // A positive net is a loss and a negative one a gain: 5 out and 2 in gives 3.
        net.seg[i] = out - inflow[i];
        net.slope += out;
    }
    return net;
}

// Walks each section from its top segment to its bottom one, handing each segment's outgoing mass
// to the next. With sums 5, 8 and 3 in one section where every segment resets, the outgoing masses
// are 5, 8 and 0, the nets 5, 3 and -8, and the slope's mass 13.
TillTransNet TillTransAlongSections(const std::vector<double>& sums, const std::vector<bool>& resets,
                                    const std::vector<double>& lengths,
                                    const std::vector<TillTransSection>& sections) {
    const int n = static_cast<int>(sums.size());
    TillTransNet net;
    net.seg.assign(n, 0.0);
    for (const TillTransSection& section : sections) {
        // A frontslope section runs toward lower segment numbers, so its top has the higher
        // number.
        const int step = section.frontslope ? -1 : 1;
        double carried = 0;
        // The bounds end the walk even if the section's bottom is never met.
        for (int g = section.top; g >= 0 && g < n; g += step) {
            const bool last = g == section.bottom;
            const int next = g + step;
            // The bottom segment passes nothing on, so mass stays within its section. Elsewhere
            // the reset flag of the receiving segment decides, not that of the segment the mass
            // comes from.
            const double out = !last && next >= 0 && next < n && resets[next] ? sums[g] : 0;
            net.seg[g] = out - carried;
            carried = out;
            net.slope += out;
            // The slope length is built up from the segments walked, so segments outside all
            // sections do not count in the per-area value.
            net.slopeLength += lengths[g];
            if (last) break;
        }
    }
    return net;
}

int TillTransYears(int days) {
    // Only full years count. The half day keeps an exact multiple of kYearDays from falling just
    // short in the division, and one day less than a full year still rounds down.
    return static_cast<int>((days + 0.5) / kYearDays);
}

double TillTransPerArea(double poundsPerFoot, double lengthFeet, int years) {
    // Without a full year there is no annual value, so the no value is returned, even for a zero
    // length.
    if (years <= 0) return kNoValueFloat;
    if (!(lengthFeet > kZeroBelow)) return 0;
    // Pounds per foot of width over the length give pounds per square foot; 43560 square feet make
    // an acre and 2000 pounds a ton. For 100 lb/ft over 150 ft in 10 years this is 1.452 tons per
    // acre and year.
    return poundsPerFoot / lengthFeet * 43560.0 / 2000.0 / years;
}

int FnSegSimDayTillTrans(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL") return DailyFromCells(slope);
    CAttr* output = SizedOutput("SEG_SIM_DAY_TILL_TRANS");
    if (!output) return -1;
    const WalkInputs in = ReadWalkInputs(slope);
    const int segments = output->Dims().GetSize(1);
    if (in.days <= 0 || segments <= 0) return 0;
    // Segments often share a management, so its operations are read once per run and kept by
    // pointer; the null management gets an entry as well.
    std::map<CSubObj*, TillTransOps> managements;
    std::vector<double> column(in.days);
    // The columns are written in kilograms per metre, while the combining step reads the same
    // parameter in pounds per foot, so both must name their unit.
    CBulkWrite write(output, "U_KG_P_M");
    for (int s = 0; s < segments; ++s) {
        const double rowGrade = ValueAt(in.rowGrade, s, kPercentSlopeUnit, 0);
        // Only the size of the steepness matters here, so its sign is dropped.
        const double steep = std::fabs(ValueAt(in.steep, s, kPercentSlopeUnit, 0));
        const int layer = WholeNumberAt(in.segManLayer, s);
        // A layer without a rotation choice counts as rotating.
        const std::string choice =
            in.rotation && layer < in.rotation->GetCount() ? ChoiceOrDefault(in.rotation, layer) : "YES";
        CSubObj* management = in.segMan && s < in.segMan->GetCount() ? in.segMan->GetObj(s) : nullptr;
        // A merged management replaces the segment's own one, and a layer without a merge entry
        // then has none.
        if (choice == "NO_WITH_MERGE")
            management = in.mergeMan && layer < in.mergeMan->GetCount() ? in.mergeMan->GetObj(layer) : nullptr;
        auto found = managements.find(management);
        if (found == managements.end()) found = managements.emplace(management, ReadTillTransOps(management)).first;
        // The operations are shared, but the totals depend on the row grade and steepness and are
        // worked out anew for each segment.
        const std::map<int, double> totals = TillTransDayTotals(found->second, rowGrade, steep);
        if (choice == "YES") {
            const int period = WholeNumberAt(in.daysInMan, layer);
            // Day 0 is the first operation of the first management, so a layer starts at its own
            // first operation relative to that, plus its offset in whole years. With offset 1,
            // first operation on day 100 and the first management's on day 120, the start is
            // kYearDays - 20. The 64-bit type keeps a large offset from overflowing.
            const long long start = static_cast<long long>(std::max(0, WholeNumberAt(in.yearsOffset, layer))) *
                                        kYearDays +
                                    WholeNumberAt(in.firstOpDay, layer) - in.firstDayFirstMan;
            // Without a year offset the start can be negative: -20 wraps to 20 days before the end
            // of the simulation.
            TillTransWalkRotation(totals, PositiveMod(start, in.days), period, column);
        } else {
            // A management that runs once already has its start as a simulation day, so no year
            // offset is applied.
            TillTransWalkOnce(totals, WholeNumberAt(in.simDayStart, layer), column);
        }
        write.Column(s, column);
    }
    return write.Done();
}

int FnTillTransCombine(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* segHoriz = GetParam("SEG_HORIZ", slope);
    const int segments = segHoriz ? segHoriz->GetCount() : 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    std::vector<double> lengths(segments);
    for (int i = 0; i < segments; ++i) lengths[i] = ValueAt(segHoriz, i, kLengthUnit, 0);
    TillTransNet net;
    const std::string approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    // The cells supply net masses directly, so this branch reads neither the daily masses nor the
    // reset flags.
    if (approach == "SLOPE_APPROACH_BY_CELL") {
        net.seg.assign(segments, 0.0);
        if (!CombineFromCells(slope, net)) return -1;
    } else {
        CAttr* daily = GetParam("SEG_SIM_DAY_TILL_TRANS", slope);
        CAttr* reset = GetParam("SEG_MAN_HAS_GULLY_RESET", slope);
        std::vector<bool> resets(segments, false);
        // Segments past the end of the flags, or all of them when the parameter is missing, count
        // as not resetting.
        for (int i = 0; i < segments && reset && i < reset->GetCount(); ++i) resets[i] = WholeNumberAt(reset, i) != 0;
        // By segment, the flow follows the input links between segments; any other approach left
        // here follows the sections from top to bottom.
        if (approach == "SLOPE_APPROACH_BY_SEGMENT")
            net = CombineBySegment(slope, daily, resets, days);
        else
            net = TillTransAlongSections(DailySums(daily, segments, days), resets, lengths, ReadSections(slope));
    }
    return StoreCombined(net, lengths, TillTransYears(days));
}

int FnSegManHasGullyReset(CAttr*, CSubObj* slope) {
    CSubObj* storm = slope ? GetRootSingleStormObj(slope) : nullptr;
    if (!storm) return -1;
    const double threshold = ValueAt(GetParam("SINGLE_STORM_TILLAGE_RESET_PORTION", storm), 0, "U_PERCENT", 0);
    // These three values are dropped: the reads make the parameters inputs of this function, so it
    // depends on them as well as on SEG_MAN.
    GetParam("MAN_PTR", slope);
    GetParam("MAN_LAYER", slope);
    GetParam("SEGMENT", slope);
    CAttr* segMan = GetParam("SEG_MAN", slope);
    CAttr* output = SizedOutput("SEG_MAN_HAS_GULLY_RESET");
    if (!segMan || !output) return -1;
    std::vector<CSubObj*> managements;
    // All managements are collected before the first store, so a segment without one returns -1
    // with the output untouched.
    for (int i = 0; i < segMan->GetCount(); ++i) {
        CSubObj* management = segMan->GetObj(i);
        if (!management) return -1;
        managements.push_back(management);
    }
    // The answer depends only on the management and the threshold, so the search through its
    // operations runs once for each distinct management.
    std::map<CSubObj*, bool> resets;
    int result = 0;
    for (int i = 0; i < static_cast<int>(managements.size()) && i < output->GetCount(); ++i) {
        auto found = resets.find(managements[i]);
        if (found == resets.end()) found = resets.emplace(managements[i], ResetsGullies(managements[i], threshold)).first;
        result |= CAttr::SetIntAt(output, found->second ? 1 : 0, i, 0) > 0;
    }
    return result;
}
