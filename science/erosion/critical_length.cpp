// The daily critical slope length of a profile's segments, walked section by section (or over
// the network of input segments) and, for each segment, over its management's cycle day by day;
// or copied from the cells' combinations.
#include "science/erosion/critical_length.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_array.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/hydrology/design_storm_runoff.h"
#include "science/erosion/combo_cells.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/slope/flow_paths.h"
#include "science/common/input_segs.h"
#include "science/common/model_coeffs.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr double kSecondsPerHalfDay = 43200;  ///< 12 x 3600: the discharge as the shear reads it
constexpr double kRoughnessDecay = 0.065;     ///< per foot below the segment's top
constexpr double kStormErosivity = 200;       ///< the storm whose runoff caps the excess
// Ten halvings bring the last midpoint to within 1/1024 of the interval's length of the crossing:
// about 0.1 ft in a 100 ft segment.
constexpr int kHalvings = 10;
constexpr int kInputSlots = 8;
constexpr const char* kNetwork = "SLOPE_APPROACH_BY_SEGMENT";

void ReportOnce(const char* key, CSubObj* slope) {
    AppMessageBox(key, CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
}

/// Ten halvings of [lower, upper] on f: a positive value moves the upper bound to the midpoint,
/// another the lower one; with stop at 0 or more the search ends once |f| is at most stop. The
/// last midpoint, and in upperBound the last upper bound. Not entered: the start midpoint, as
/// both.
template <class F>
double Bisect(double lower, double upper, const F& f, double stop, bool enter, double* upperBound = nullptr) {
    // The search assumes that f is positive above the crossing. For a function falling through
    // zero the bounds would close on an end instead.
    double mid = (lower + upper) / 2;
    if (enter) {
        for (int i = 0; i < kHalvings; ++i) {
            mid = (lower + upper) / 2;
            const double value = f(mid);
            // The break comes before a bound is moved, so upperBound then reports the bound from
            // before the accepted midpoint. A negative stop turns this test off and all halvings
            // run.
            if (stop >= 0 && std::fabs(value) <= stop) break;
            (value > 0 ? upper : lower) = mid;
        }
    } else {
        upper = mid;
    }
    if (upperBound) *upperBound = upper;
    return mid;
}

/// The peak of the shear inside a segment of falling discharge whose ends both hold: the
/// position from the three halvings on the slope function D, or the bottom.
double PeakCandidate(const CritShear& shear, const CritSegment& seg, const CritDay& day, double dn, bool enter) {
    const double t = seg.top, b = seg.bottom, n = day.roughness, v = day.excess;
    // A flat segment holds to its bottom, and the division by the sine below needs a slope above
    // zero.
    if (!(seg.sinAngle > kZeroBelow)) return b;
    const double r = shear.critical / seg.sinAngle;
    // Discharge changes linearly from the inflow at the top by the day's excess per foot, while
    // the roughness brought in from above fades exponentially towards the segment's own.
    const auto q = [&](double x) { return day.dischargeIn + v * (x - t); };
    const auto e = [&](double x) { return dn * std::exp(-kRoughnessDecay * (x - t)); };
    const auto slope = [&](double x) {
        const double qx = q(x), ex = e(x);
        // A discharge at or near zero cannot take the negative power, so the largest float stands
        // in for the unbounded result.
        const double flow = qx > kZeroBelow ? std::pow(qx, -0.14286) : FLT_MAX;
        // This is the derivative along the slope of D = r (n + e)^1.2857 - q^0.85714. D is zero
        // where the shear equals the critical shear and negative where the shear exceeds it.
        return 1.2857 * r * std::pow(n + ex, 0.28570000000000007) * (-kRoughnessDecay * ex) - 0.85714 * v * flow;
    };
    // With the same sign at both ends no turning point of D is bracketed, so there is nothing to
    // search for.
    if (slope(t) * slope(b) > 0) return b;
    const double x1 = Bisect(t, b, slope, -1, enter);
    const double qx1 = q(x1);
    if (r * std::pow(n + e(x1), 1.2857) - (qx1 > 0 ? std::pow(qx1, 0.85714) : 0) <= shear.critical) return b;
    double u2 = 0;
    Bisect(t, x1, slope, -1, enter, &u2);
    const double x3 = Bisect(x1, b, slope, -1, enter);
    return b - x3 + u2;
}

/// The operation days of a management (days after its first operation, in stored order), each
/// whether one of its processes disturbs the surface.
std::vector<std::pair<int, bool>> ManagementOps(CSubObj* management) {
    std::vector<std::pair<int, bool>> ops;
    CAttr* dates = management ? GetParam("OP_DATE", management) : nullptr;
    CAttr* operations = management ? GetParam("OP_PTR", management) : nullptr;
    // A date without an operation, or an operation without a date, is dropped. A missing
    // management gives an empty list, so its segments are never disturbed.
    const int count = dates && operations ? std::min(dates->GetCount(), operations->GetCount()) : 0;
    const int first = count > 0 ? dates->GetIntAt(0, 0) : 0;
    for (int k = 0; k < count; ++k) {
        CSubObj* operation = operations->GetObj(k);
        CAttr* processes = operation ? GetParam("OP_PROCESS_PTR", operation) : nullptr;
        bool disturbs = false;
        for (int j = 0, n = processes ? processes->GetCount() : 0; j < n && !disturbs; ++j)
            disturbs = processes->GetStr(j) == "OP_PROCESS_DISTURB_SURF";
        // Days count from the first stored operation: dates 100 and 145 become 0 and 45.
        // SegCriticalLengthCycle compares them with its own day count, which also starts at 0.
        ops.emplace_back(dates->GetIntAt(k, 0) - first, disturbs);
    }
    return ops;
}

/// How the slope approach walks the segments: by the network of input segments, down the
/// linear sections, or another way.
enum class Walk { Network, Linear, Other };

Walk WalkOf(const std::string& approach) {
    if (approach == kNetwork) return Walk::Network;
    if (approach == "SLOPE_APPROACH_LINEAR_PIECE_BASED" || approach == "SLOPE_APPROACH_LINEAR_SEGMENT_BASED")
        return Walk::Linear;
    // Such an approach still walks the segments of each section in order, but Incoming hands no
    // discharge or roughness from one segment to the next.
    return Walk::Other;
}

/// A surface disturbance on day d: the running position back to the bottom, and the section's
/// position when it lay inside the segment or, by the approach, at its top or below inputs
/// that all held.
void Disturb(CritLengthRun& run, Walk walk, int d, double& p) {
    const CritSegment& seg = run.seg;
    // The disturbance renews the cover for this segment, so the loss starts again from the bottom,
    // and an earlier failure from the top must not pull the section back to the top on later days.
    p = seg.bottom;
    run.failedFromTop = false;
    double& sec = run.section[d];
    const bool inside = seg.top < sec && sec < seg.bottom;
    bool reset = inside;
    if (walk == Walk::Network) {
        // A segment without inputs passes this test, so its disturbance resets the section
        // position. A flag of 1 means held; the starting -1 of an input not yet walked counts as
        // not held.
        bool allHeld = true;
        for (int input : run.inputs[run.segment])
            allHeld = allHeld && FloatEqualTol(1.0, run.flags[d + static_cast<size_t>(run.days) * input], -1);
        reset = reset || allHeld;
    } else {
        // The tolerance takes in a position just above the top: for a segment from 50 to 100, a
        // section position of 49.95 is also reset to 100.
        reset = reset || std::fabs(sec - seg.top) <= 0.1;
    }
    // A position at or beyond the bottom, or well above the top, is left alone, as it does not
    // belong to this segment.
    if (reset) sec = seg.bottom;
}

/// The incoming discharge (x 43200) and roughness of the segment in hand on day d.
void Incoming(const CritLengthRun& run, Walk walk, int d, double& q, double& n) {
    q = 0;
    n = 0;
    // The first segment of the section has nothing uphill, whichever way the slope is walked.
    if (run.segment == run.firstSegment) return;
    if (walk == Walk::Network) {
        if (!run.inputAggregates) return;
        const auto at = [&](const std::vector<std::vector<double>>& values) {
            // The aggregate can ask for an input number beyond the segments, for which there is no
            // column to read.
            return [&](int input) { return input < run.segments ? values[input][d] : kNoValueFloat; };
        };
        q = run.inputAggregates->AggregateBy(run.segment, InputSegMode::Sum, at(run.discharge));
        n = run.inputAggregates->AggregateBy(run.segment, InputSegMode::Sum, at(run.roughness));
    } else if (walk == Walk::Linear && run.previous >= 0) {
        // The previous segment is the one walked just before in the same section; its outflow is
        // this segment's inflow.
        q = run.discharge[run.previous][d];
        n = run.roughness[run.previous][d];
    }
}

/// CritDayCandidate of the segment in hand on day d into the day's carried roughness, or the
/// candidate kept for the same segment and inputs on that day or one period before.
double Candidate(CritLengthRun& run, int d, const CritDay& day) {
    const CritSegment& seg = run.seg;
    // The comparison is bit for bit, so a kept result is used only where a new calculation would
    // get exactly the same inputs. The shear coefficients are not compared because they stay the
    // same for the whole run.
    const auto same = [&](const CritLengthRun::KeptCandidate& kept) {
        return SameBits(kept.seg.top, seg.top) && SameBits(kept.seg.bottom, seg.bottom) &&
               SameBits(kept.seg.sinAngle, seg.sinAngle) && SameBits(kept.day.excess, day.excess) &&
               SameBits(kept.day.dischargeIn, day.dischargeIn) && SameBits(kept.day.dischargeOut, day.dischargeOut) &&
               SameBits(kept.day.roughness, day.roughness) && SameBits(kept.day.roughnessUp, day.roughnessUp);
    };
    // The day itself is found again on the second pass of a rotation, the other day where the
    // inputs repeat. With a period of 365, day 400 looks at 400 and then at 35; day 35 has no
    // earlier one and the negative index is skipped.
    for (const int k : {d, run.period > 0 ? d - run.period : -1}) {
        if (k < 0 || k >= static_cast<int>(run.kept.size())) continue;
        const CritLengthRun::KeptCandidate& kept = run.kept[k];
        if (kept.valid && same(kept)) {
            // CritDayCandidate also sets the carried roughness, so reusing the candidate without
            // restoring it would give the next segment a stale value.
            run.carried[d] = kept.carried;
            return kept.candidate;
        }
    }
    const double candidate = CritDayCandidate(run.shear, seg, day, run.carried[d]);
    if (d < static_cast<int>(run.kept.size())) run.kept[d] = {true, seg, day, candidate, run.carried[d]};
    return candidate;
}

/// The day step of the segment in hand on simulation day d.
void DayStep(CritLengthRun& run, Walk walk, int d, double& p) {
    const CritSegment& seg = run.seg;
    double& sec = run.section[d];
    // Once both the segment's and the section's positions are at or above the top, this day cannot
    // move either of them further up.
    if (p <= seg.top && sec <= seg.top) return;
    const int s = run.segment;
    // A day without excess keeps the current position, so the later steps change the segment's
    // position only where a candidate was found.
    double c = p;
    const double v = run.excess[s][d];
    if (v > kZeroBelow) {
        CritDay day;
        day.excess = v;
        day.roughness = run.roughness[s][d];
        day.dischargeOut = run.discharge[s][d];
        double nIn = 0;
        Incoming(run, walk, d, day.dischargeIn, nIn);
        const bool first = s == run.firstSegment;
        // The roughness entering at the top is the larger of the carried and the incoming one,
        // with a margin of 0.001 percent before the carried one wins. The first segment leaves the
        // carried value out, since it is not cleared between sections and may come from another
        // one.
        day.roughnessUp = !first && run.carried[d] > 1.00001 * nIn ? run.carried[d] : nIn;
        c = Candidate(run, d, day);
        // A candidate that is not finite is dropped for the day and noted, so one message can be
        // given at the end of the run.
        if (!std::isfinite(c)) {
            run.nonFinite = true;
            c = p;
        } else if (c <= seg.top) {
            run.failedFromTop = true;
        }
    }
    // The lower limit is the smaller of the two ends because std::clamp is undefined when its
    // limits are reversed, as they are for a segment whose top lies below its bottom.
    c = std::clamp(c, std::min(seg.top, seg.bottom), seg.bottom);
    // The position only moves uphill from day to day; Disturb is what brings it back to the
    // bottom.
    if (p > c) p = c;
    // The section follows only a failure clearly inside the segment: between 100 and 200 ft,
    // positions from just above 101 to just below 198. It too only moves uphill here.
    if (p > 1.01 * seg.top && p < 0.99 * seg.bottom && p < sec) sec = p;
    // A failure from the top is a failure of the section there too, as one inside is.
    if (run.failedFromTop && p <= seg.top && seg.top < sec) sec = seg.top;
    // The flag tells the segments fed by this one whether it held to within 0.1 of its bottom that
    // day; Disturb reads it through their input lists.
    if (walk == Walk::Network)
        run.flags[d + static_cast<size_t>(run.days) * s] = std::fabs(p - seg.bottom) <= 0.1 ? 1 : 0;
}

/// The slope's inputs, looked up once per run.
struct Inputs {
    CAttr *tops = nullptr, *bottoms = nullptr, *steep = nullptr, *segMan = nullptr, *segLayer = nullptr;
    CAttr *rotation = nullptr, *daysInMan = nullptr, *firstOpDay = nullptr, *yearsOffset = nullptr;
    CAttr* simDayStart = nullptr;
    int firstDayFirstMan = 0;
    double slopeLength = 0;
};

Inputs ReadInputs(CSubObj* slope) {
    Inputs in;
    in.tops = GetParam("SEG_LENGTH_TO_TOP", slope);
    in.bottoms = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    in.steep = GetParam("SEG_STEEP", slope);
    GetParam("SEG_ROW_GRADE", slope);
    in.segMan = GetParam("SEG_MAN", slope);
    in.segLayer = GetParam("SEG_MAN_LAYER", slope);
    in.rotation = GetParam("MAN_ROTATION_CHOICE", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    in.simDayStart = GetParam("SIM_DAY_START_MAN", slope);
    in.firstDayFirstMan = WholeNumberAt(GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope), 0);
    in.slopeLength = GetParamFloat("SLOPE_HORIZ", slope, 0, 0, kVariantInterval, kLengthUnit);
    return in;
}

/// The input segments of each segment of the network: the slots of SEG_INPUT_SEG_NUM that
/// NUM_INPUT_SEGS holds (at most eight), negative numbers and numbers beyond the segments
/// (reported once) left out.
std::vector<std::vector<int>> NetworkInputs(CSubObj* slope, int segments) {
    std::vector<std::vector<int>> inputs(segments);
    CAttr* numbers = GetParam("SEG_INPUT_SEG_NUM", slope);
    // The size of NUM_INPUT_SEGS is the number of slots in use, and the column count limits it
    // again in the loop.
    const int slots = std::min(kInputSlots, GetParamSize("NUM_INPUT_SEGS", slope));
    if (!numbers) return inputs;
    const int rows = numbers->Dims().GetSize(0), cols = numbers->Dims().GetSize(1);
    bool beyond = false;
    for (int s = 0; s < segments && s < rows; ++s)
        for (int slot = 0; slot < slots && slot < cols; ++slot) {
            const int input = static_cast<int>(numbers->GetFloat(s, slot, kVariantInterval, nullptr));
            if (input < 0) continue;
            // NetworkWalk and Disturb index their arrays with these numbers unchecked, so one
            // beyond the segments must not enter the lists.
            if (input >= segments) {
                beyond = true;
                continue;
            }
            inputs[s].push_back(input);
        }
    if (beyond) ReportOnce("MB_SEG_INPUT_BEYOND_SEGMENTS", slope);
    return inputs;
}

/// The network's walk: the lowest segment not done, or its first input not done.
std::vector<int> NetworkWalk(const std::vector<std::vector<int>>& inputs) {
    const int segments = static_cast<int>(inputs.size());
    std::vector<bool> done(segments, false);
    std::vector<int> walk;
    // Each round marks exactly one segment that was not yet done, so the inner search always finds
    // one and the walk ends even where inputs form a loop. For segment 0 fed by 1 and 2, the
    // rounds take 1, 2 and then 0.
    for (int c = 0; c < segments; ++c) {
        int s = 0;
        while (s < segments && done[s]) ++s;
        for (int input : inputs[s])
            if (!done[input]) {
                s = input;
                break;
            }
        done[s] = true;
        walk.push_back(s);
    }
    return walk;
}

/// One segment's place in the management: whether it rotates, its cycle and first day.
struct SegCycle {
    bool rotates = true;
    int length = 0, start = 0;
};

SegCycle CycleOf(CSubObj* slope, const Inputs& in, int layer, int days) {
    SegCycle cycle;
    const bool layered = in.rotation && layer >= 0 && layer < in.rotation->GetCount();
    // A layer out of range, or a missing choice attribute, is treated as a rotation.
    const std::string choice = layered ? ChoiceOrDefault(in.rotation, layer) : "YES";
    cycle.rotates = choice == "YES";
    if (cycle.rotates) {
        const bool known = in.daysInMan && layer >= 0 && layer < in.daysInMan->GetCount();
        // A shorter or unknown duration is raised to a full year, so a rotation never cycles in
        // less than kYearDays.
        cycle.length = std::max(kYearDays, known ? WholeNumberAt(in.daysInMan, layer) : kYearDays);
        cycle.start = LayerCycleStartDay(in.firstOpDay, in.yearsOffset, in.firstDayFirstMan, layer, days);
    } else {
        if (choice == "NO_WITH_MERGE") GetParamStrAt("MERGE_MAN_PTR", slope, layer, 0, 1);
        // Without rotation the single cycle covers the whole simulation, starting on the
        // management's own day and wrapping at the end. The modulus needs days above 0, which the
        // caller has checked before it gets here.
        cycle.length = days;
        cycle.start = PositiveMod(WholeNumberAt(in.simDayStart, layer), days);
    }
    return cycle;
}

/// The slope by cells: each segment's days from its cell's combination, placed from the
/// combination's top (its length to the bottom less its length): the combination's -1 (the
/// practice holds over it) at its bottom, a position above 0 from its top, else its top.
int CriticalLengthFromCells(CSubObj* slope, CAttr* dayOut, CAttr* initOut, CAttr* minOut) {
    SlopeCellCombos cells = SlopeCellCombosOf(slope);
    if (!cells.simulation) return -1;
    if (!cells.ready) return SlopeCellsNotReady(cells);
    const int days = dayOut ? dayOut->Dims().GetSize(0) : 0;
    const int segments = static_cast<int>(cells.combos.size());
    // A cell that cannot be resolved keeps the no value here, while the other segments are still
    // written.
    std::vector<double> init(segments, kNoValueFloat);
    double lowest = FLT_MAX;
    bool any = false;
    int result = 0;
    CBulkWrite write(dayOut, kLengthUnit);
    for (int s = 0; s < segments; ++s) {
        CSubObj* combo = cells.combos[s];
        CAttr* critical = combo ? GetParam("SIM_DAY_CRITICAL_LENGTH", combo) : nullptr;
        if (!critical) {
            result |= SlopeCellUnresolved(dayOut, s, slope);
            continue;
        }
        const double length = ValueOr(GetParam("COMBO_LENGTH", combo), 0, kLengthUnit, 0);
        const double top = ValueOr(GetParam("COMBO_LENGTH_TO_BOTTOM", combo), 0, kLengthUnit, 0) - length;
        std::vector<double> column(days, kNoValueFloat);
        for (int i = 0; i < days; ++i) {
            const double c = ValueAt(critical, i, kLengthUnit, kNoValueFloat);
            // A day without a value stays without one and takes no part in the minimum.
            if (c == kNoValueFloat) continue;
            // For a combination 50 ft long with its bottom at 150 ft, the top is at 100: -1 gives
            // 150, 20 gives 120 and 0 gives 100.
            column[i] = FloatEqualTol(-1.0, c, -0.01) ? top + length : c > kZeroBelow ? top + c : top;
            lowest = std::min(lowest, column[i]);
            any = true;
        }
        if (days > 0) init[s] = column[days - 1];
        write.Column(s, column);
    }
    result |= write.Done();
    if (initOut) result |= WriteValues(initOut, init, kLengthUnit);
    if (minOut) result |= WriteValues(minOut, {any ? lowest : kNoValueFloat}, kLengthUnit);
    // The outputs handled above must leave the list first, or the next call would overwrite them
    // with the no value.
    for (CAttr* output : {dayOut, initOut, minOut}) PtrArrayRemove(cells.outputs, output);
    AttrsSetNoValue(cells.outputs, result);
    return result;
}

}  // namespace

double CritShear::Shear(double q, double n, double sinAngle) const {
    // The flow is tested before the roughness, so a dry surface without roughness has no shear
    // rather than an unbounded one.
    if (!(q > 0)) return 0;
    if (!(n > kZeroBelow)) return FLT_MAX;
    return ShearOfTerm(q, std::pow(n, 1.2857), sinAngle);
}

// The roughness term is the roughness already raised to 1.2857, so a caller with one roughness for
// the whole segment computes the power once. It must be above zero, as it is the divisor.
double CritShear::ShearOfTerm(double q, double roughnessTerm, double sinAngle) const {
    return q > 0 ? std::pow(q, 0.85714) * sinAngle / roughnessTerm : 0;
}

// The exponents are those of the shear equation solved for q: 1.2857 / 0.85714 = 1.5 for the
// roughness and 1 / 0.85714 = 1.1667 for the slope. A flat segment gets a discharge that no flow
// reaches.
double CritShear::Discharge(double n, double sinAngle) const {
    if (!(sinAngle > kZeroBelow)) return FLT_MAX;
    return coefficient * std::pow(std::max(0.0, n), 1.5) / std::pow(sinAngle, 1.1667);
}

// The case is chosen by whether discharge rises or falls down the segment and whether the segment
// is rougher than what lies above it. The shear at the two ends then settles it or leads to a
// formula or a search. Every path sets the carried roughness, which DayStep uses for the next
// segment.
double CritDayCandidate(const CritShear& shear, const CritSegment& seg, const CritDay& day, double& carried) {
    const double t = seg.top, b = seg.bottom, lambda = b - t, sinA = seg.sinAngle, tc = shear.critical;
    const double n = day.roughness, nUp = day.roughnessUp, qIn = day.dischargeIn, qOut = day.dischargeOut;
    const double dn = nUp - n;
    // The difference from the roughness above fades with distance: at 50 ft below the top,
    // e^-3.25, or about 4 percent of it, is left.
    const auto roughnessAt = [&](double x) { return n + dn * std::exp(-kRoughnessDecay * (x - t)); };
    // Without roughness the shear of any flow is unbounded: the practice fails from the top.
    if (!(n > kZeroBelow)) {
        carried = roughnessAt(b);
        return t;
    }
    // For a critical shear of 99900 or more the halvings are skipped and Bisect returns the middle
    // of the segment.
    const bool enter = 0.01 * tc < 999;
    const auto linear = [&] {
        const double qStar = shear.Discharge(n, sinA);
        if (qStar > qOut) return b;
        const double rise = qOut - qIn;
        // With equal discharge at both ends there is nothing to interpolate, and the division
        // below would be by zero: the whole segment either fails or holds.
        if (!(std::fabs(rise) > kZeroBelow)) return qStar <= qIn ? t : b;
        // With discharge rising from 2 to 6 over 50 ft below a top at 100, a critical discharge of
        // 3 is reached at 100 + 1 x 50 / 4 = 112.5.
        return t + (qStar - qIn) * lambda / rise;
    };
    const auto excessShear = [&](double x) {
        // A segment without length has no gradient to follow, so the outflow stands for the flow
        // at any position.
        const double q = lambda > kZeroBelow ? qIn + (qOut - qIn) * (x - t) / lambda : qOut;
        return shear.Shear(q, roughnessAt(x), sinA) - tc;
    };
    // The search stops once the shear is within 1 percent of the critical value: for a critical
    // shear of 2, within 0.02.
    const auto bisection = [&] { return Bisect(t, b, excessShear, 0.01 * tc, enter); };
    if (qOut > qIn) {
        // A segment rougher than the one above uses its own roughness over its full length, so the
        // shear follows the discharge alone and is lowest at the top. Failing there means failing
        // everywhere; holding at the bottom means holding everywhere.
        if (n > nUp) {
            carried = n;
            const double term = std::pow(n, 1.2857);
            if (shear.ShearOfTerm(qIn, term, sinA) > tc) return t;
            if (shear.ShearOfTerm(qOut, term, sinA) < tc) return b;
            return linear();
        }
        // Here the flow grows while the roughness fades, so the shear rises all the way down. That
        // gives the bisection the single upward crossing it needs.
        carried = roughnessAt(b);
        if (shear.Shear(qIn, nUp, sinA) > tc) return t;
        if (shear.Shear(qOut, carried, sinA) < tc) return b;
        return bisection();
    }
    // With falling discharge over one roughness the shear is greatest at the top: if the top
    // holds, all of it does, and if the bottom fails, all of it does.
    if (n > nUp) {
        carried = n;
        const double term = std::pow(n, 1.2857);
        if (shear.ShearOfTerm(qIn, term, sinA) < tc) return b;
        if (shear.ShearOfTerm(qOut, term, sinA) > tc) return t;
        return linear();
    }
    // Falling discharge lowers the shear while fading roughness raises it, so the shear may peak
    // between the ends. Both ends holding is therefore no proof that the segment holds, and
    // PeakCandidate looks inside.
    carried = roughnessAt(b);
    if (shear.Shear(qIn, nUp, sinA) > tc) return t;
    if (shear.Shear(qOut, carried, sinA) > tc) return bisection();
    return PeakCandidate(shear, seg, day, dn, enter);
}

int SegCriticalLengthCycle(CritLengthRun& run, int length, int& d, double& p) {
    const Walk walk = WalkOf(run.approach);
    size_t k = 0;
    // The loop runs one step past the last day so that an operation dated exactly at the cycle's
    // length still disturbs the surface; the break then leaves without a day step.
    for (int j = 0; j <= length; ++j) {
        // Disturbances come before the day's step, so that day already starts from the bottom. The
        // index only moves forward: with stored days 0, 50 and 30, the third is reached at day 50
        // and passed over without effect.
        for (; k < run.ops.size() && run.ops[k].first <= j; ++k)
            if (run.ops[k].first == j && run.ops[k].second) Disturb(run, walk, d, p);
        if (j == length) break;
        DayStep(run, walk, d, p);
        // Simulation days wrap round, so a cycle may start late in the simulation and go on from
        // its first day. The caller's d is left on the day after the cycle.
        if (++d >= run.days) d = 0;
    }
    return 1;
}

int FnSegSimDayCriticalLength(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    CAttr* dayOut = SizedOutput("SEG_SIM_DAY_CRITICAL_LENGTH");
    CAttr* initOut = SizedOutput("SEG_INIT_CRIT_LENGTH");
    CAttr* minOut = SizedOutput("MIN_CRITICAL_LENGTH");
    CritLengthRun run;
    run.approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    if (run.approach == "SLOPE_APPROACH_BY_CELL") return CriticalLengthFromCells(slope, dayOut, initOut, minOut);
    const Inputs in = ReadInputs(slope);
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    run.days = days;
    run.segments = segments;
    std::vector<double> bottoms(segments), init(segments);
    // Each segment starts as holding to its bottom; one that no section reaches keeps this value.
    for (int s = 0; s < segments; ++s) init[s] = bottoms[s] = ValueAt(in.bottoms, s, kLengthUnit, 0);
    // The minimum starts at the slope's length, which is the result when no segment fails on any
    // day.
    double lowest = in.slopeLength;
    int result = 0;
    // Without days or segments the daily output is not written. The rest of the function also
    // relies on days above zero for its moduli and last-day lookups.
    if (days <= 0 || segments <= 0) {
        if (initOut) result |= WriteValues(initOut, init, kLengthUnit);
        if (minOut) result |= WriteValues(minOut, {lowest}, kLengthUnit);
        return result;
    }
    run.shear.critical = SlopeModelCoeff(slope, "ERV_COEFF_CRITICAL_SHEAR", nullptr);
    run.shear.coefficient = SlopeModelCoeff(slope, "ERV_COEFF_CRIT_DISCH_COEFF", nullptr);
    run.shear.base = SlopeModelCoeff(slope, "ERV_COEFF_BASE_DISCHARGE_COEFF", nullptr);
    const bool varied = !SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_NEW_STORM_FOR_CRIT_LEN");
    CAttr* excess = GetParam(varied ? "SEG_SIM_DAY_VARIED_RAINFALL_EXCESS" : "SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", slope);
    CAttr* discharge = GetParam(varied ? "SEG_SIM_DAY_VARIED_DISCHARGE" : "SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", slope);
    CAttr* roughness = GetParam("SEG_SIM_DAY_MANNINGS_N", slope);
    CAttr* curveNumber = GetParam("SEG_SIM_DAY_ADJUSTED_CN", slope);
    const DesignStormRunoff design(slope);
    for (int s = 0; s < segments; ++s) {
        std::vector<double> v = DayColumn(excess, s, days, "U_RATE_IN_P_HR");
        const std::vector<double> runoff =
            design.Depths(s, DayColumnView(curveNumber, s, days, nullptr).data(), days, true, kStormErosivity);
        for (int d = 0; d < days; ++d) {
            // The excess is kept between 0 and the runoff of the fixed storm: an excess of 3
            // against a runoff of 2 counts as 2, a negative one as 0.
            v[d] = std::min(std::max(0.0, v[d]), runoff[d]);
            if (run.shear.base > kZeroBelow) v[d] /= run.shear.base;
        }
        run.excess.push_back(std::move(v));
        std::vector<double> q = DayColumn(discharge, s, days, nullptr);
        // All later uses of the discharge, in the shear and in the inflow to the next segment,
        // expect it already multiplied: 0.001 becomes 43.2.
        for (double& value : q) value *= kSecondsPerHalfDay;
        run.discharge.push_back(std::move(q));
        run.roughness.push_back(DayColumn(roughness, s, days, nullptr));
    }
    const bool network = run.approach == kNetwork;
    // The run keeps only a pointer to this object, so it has to live until the last section is
    // walked.
    const CInputSegs aggregates(network ? slope : nullptr);
    if (network) {
        run.inputs = NetworkInputs(slope, segments);
        run.inputAggregates = &aggregates;
    }
    run.carried.assign(days, 0.0);
    std::vector<double> values(static_cast<size_t>(days) * segments);
    // Values are stored one segment after another, each with all its days, and start at the
    // segment's bottom so that segments outside every section read as holding.
    for (int s = 0; s < segments; ++s) std::fill_n(values.begin() + static_cast<size_t>(days) * s, days, bottoms[s]);
    CAttr* tops = GetParam("TOP_SEG_IN_SECTION", slope);
    CAttr* lasts = GetParam("BOTTOM_SEG_IN_SECTION", slope);
    CAttr* fronts = GetParam("FRONTSLOPE_SECTION", slope);
    CAttr* lengths = GetParam("SECTION_LENGTH", slope);
    const int sections = GetParamSize("NUM_SECTIONS", slope);
    // Segments often share a management, so its operations are read once per slope and looked up
    // by pointer; the null management has an entry too.
    std::map<CSubObj*, std::vector<std::pair<int, bool>>> managements;
    bool outside = false;
    for (int k = 0; k < sections; ++k) {
        const int first = WholeNumberAt(tops, k), last = WholeNumberAt(lasts, k);
        // A front slope is walked towards lower numbers: from 4 to 2 the segments are 4, 3, 2.
        const int step = fronts && k < fronts->GetCount() && fronts->GetInt(k, 0) == 1 ? -1 : 1;
        run.firstSegment = first;
        // The section starts each day at its full length, meaning that nothing in it has failed
        // yet.
        run.section.assign(days, ValueAt(lengths, k, kLengthUnit, 0));
        std::vector<int> walk;
        if (network) {
            // The flags start afresh for each section, so that no input counts as held before it
            // is walked in this one.
            run.flags.assign(static_cast<size_t>(days) * segments, -1.0);
            walk = NetworkWalk(run.inputs);
        } else {
            for (int c = 0, count = std::abs(last - first) + 1, s = first; c < count; ++c, s += step) {
                // A number outside the slope is skipped but the count goes on, so the valid
                // segments after it are still walked.
                if (s < 0 || s >= segments) {
                    outside = true;
                    continue;
                }
                walk.push_back(s);
            }
        }
        std::vector<SegCycle> cycles;
        run.previous = -1;
        for (int s : walk) {
            run.segment = s;
            run.seg.top = ValueAt(in.tops, s, kLengthUnit, 0);
            run.seg.bottom = bottoms[s];
            // The steepness is a percentage, and its sign is dropped: 9 and -9 both give an angle
            // with a sine of about 0.0896.
            run.seg.sinAngle = std::sin(std::atan(std::fabs(ValueAt(in.steep, s, kPercentSlopeUnit, 0)) / 100));
            CSubObj* management = in.segMan && s < in.segMan->GetCount() ? in.segMan->GetObj(s) : nullptr;
            auto found = managements.find(management);
            if (found == managements.end()) found = managements.emplace(management, ManagementOps(management)).first;
            run.ops = found->second;
            const SegCycle cycle = CycleOf(slope, in, WholeNumberAt(in.segLayer, s), days);
            // Kept candidates belong to one segment; they are cleared here and then serve both
            // passes over it.
            run.kept.assign(days, {});
            // The period only tells Candidate where else to look. Candidate still compares every
            // input, so a day that does not repeat is calculated anew.
            run.period =
                RepeatedDays(days, {run.excess[s].data(), run.roughness[s].data(), run.discharge[s].data()}).Period();
            cycles.push_back(cycle);
            double p = run.seg.bottom;
            run.failedFromTop = false;
            // A rotation is walked twice from the same start day. The position and the failure
            // mark carry over, so the second pass begins with the state the end of the cycle
            // leaves instead of an undisturbed segment.
            for (int pass = 0; pass < (cycle.rotates ? 2 : 1); ++pass) {
                int d = cycle.start;
                SegCriticalLengthCycle(run, cycle.length, d, p);
            }
            run.previous = s;
        }
        // The daily values are taken only after the whole walk, because any later segment can
        // still move the section's position uphill.
        for (size_t w = 0; w < walk.size(); ++w) {
            const int s = walk[w];
            const double t = ValueAt(in.tops, s, kLengthUnit, 0), b = bottoms[s];
            double* column = values.data() + static_cast<size_t>(days) * s;
            for (int i = 0; i < days; ++i) {
                // The one section position is read within each segment's own ends. A failure at
                // 120 gives 100, 120 and 200 for segments of 0 to 100, 100 to 200 and 200 to 300,
                // so a segment below the failure reads its top.
                column[i] = std::clamp(run.section[i], std::min(t, b), b);
                // A day on which the segment holds to its bottom is not a failure and must not
                // lower the minimum.
                if (!FloatEqualTol(b, column[i], -0.01)) lowest = std::min(lowest, column[i]);
            }
            // A rotation's first cycle over the rest of the simulation, the last part too.
            const SegCycle& cycle = cycles[w];
            // With 1000 days and a cycle of 400, the first copy fills 400 days and the second the
            // last 200. A cycle as long as the simulation copies nothing.
            if (cycle.rotates)
                for (long long copied = cycle.length; copied < days; copied += cycle.length)
                    for (long long i = 0, n = std::min<long long>(cycle.length, days - copied); i < n; ++i)
                        column[PositiveMod(cycle.start + copied + i, days)] = column[PositiveMod(cycle.start + i, days)];
            // The initial value is that of the simulation's last day, so it is read after the
            // copies have filled it.
            init[s] = column[days - 1];
        }
    }
    if (outside) ReportOnce("MB_CRIT_LENGTH_SECTION_SEG_BEYOND", slope);
    if (run.nonFinite) ReportOnce("MB_CRIT_LENGTH_NOT_FINITE", slope);
    if (dayOut) result |= WriteValues(dayOut, values, kLengthUnit);
    if (initOut) result |= WriteValues(initOut, init, kLengthUnit);
    if (minOut) result |= WriteValues(minOut, {lowest}, kLengthUnit);
    return result;
}
