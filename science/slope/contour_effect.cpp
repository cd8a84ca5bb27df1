// The daily contour effect: for each segment its management's operations walked day by day over
// the simulation (a rotation spun up over its cycle first), the ridges they build worn by the
// day's rainfall, and the contouring factor and ridge effect of each day.
#include "science/slope/contour_effect.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/float_attr.h"
#include "framework/catalog/fn.h"
#include "framework/catalog/param_access.h"
#include "framework/core/engine.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/slope/contour_days.h"
#include "science/slope/ridge_state.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/slope/flow_paths.h"
#include "science/common/model_coeffs.h"
#include "science/slope/profile_geometry.h"
#include "science/slope/ridge_formulas.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/slope/slope_cells.h"
#include "science/common/slope_params.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

constexpr int kSegStuffSlots = 5;

/// What every segment's walk reads, looked up once per run.
struct ContourInputs {
    CSubObj* slope = nullptr;
    CSubObj* climate = nullptr;
    std::string approach;
    int days = 0;              ///< D, the simulation days
    int firstDayFirstMan = 0;  ///< JULIAN_DAY_FIRST_OP_FIRST_MAN
    double slopeLength = 0;
    CAttr *segHoriz = nullptr, *segSteep = nullptr, *rowGrade = nullptr, *segMan = nullptr, *segManLayer = nullptr;
    CAttr *lengthToTop = nullptr, *lengthToBottom = nullptr;
    CAttr *topSeg = nullptr, *bottomSeg = nullptr, *sectionLength = nullptr;
    CAttr *rotation = nullptr, *mergeMan = nullptr, *daysInMan = nullptr, *firstOpDay = nullptr;
    CAttr *yearsOffset = nullptr, *simDayStart = nullptr;
    CAttr *cover = nullptr, *cc = nullptr, *vegRidge = nullptr, *resRidge = nullptr, *critical = nullptr;
    CAttr *excess = nullptr, *discharge = nullptr, *curveNumber = nullptr;
    std::vector<double> precip, erosivity;  ///< the climate year: mm, and the day's erosivity
    std::vector<double> rainKept;           ///< the share of the ridges the day's rain leaves
    bool tenYearStorm = false;  ///< the 10-year storm's runoff replaces the design storm's
    double minContour = 0, baseDischarge = 0, abstraction = 0;
    bool ridgeEffect = true;
};

/// One segment's daily inputs over the simulation, read where they are stored when they can be.
struct SegDays {
    std::vector<double> coverWear;  ///< the share of the wear that cover and canopy let through
    ColumnView veg, res, critical, excess, curveNumber;
};

/// One segment's daily outputs, filled before they are written a column at a time.
struct SegOut {
    std::vector<double> effect, contour, effective, factor;
    explicit SegOut(int days) : effect(days), contour(days), effective(days), factor(days) {}
    /// Every day without ridges.
    SegOut& Reset() {
        std::fill(effect.begin(), effect.end(), 1.0);
        std::fill(contour.begin(), contour.end(), 0.0);
        std::fill(effective.begin(), effective.end(), 0.0);
        std::fill(factor.begin(), factor.end(), 1.0);
        return *this;
    }
};

/// A management's operations by day: the date of its first operation and its days.
struct ManOps {
    int firstDate = 0;
    std::vector<ContourOpDay> days;
};


ContourInputs ReadInputs(CSubObj* slope) {
    ContourInputs in;
    in.slope = slope;
    in.approach = ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope));
    in.days = GetParamSize("DAY_IN_SIM", slope);
    in.firstDayFirstMan = GetParamInt("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope, 0, 0, kVariantInterval, nullptr);
    in.slopeLength = ValueAt(GetParam("SLOPE_HORIZ", slope), 0, kLengthUnit, 0);
    in.segHoriz = GetParam("SEG_HORIZ", slope);
    in.segSteep = GetParam("SEG_STEEP", slope);
    in.rowGrade = GetParam("SEG_ROW_GRADE", slope);
    in.segMan = GetParam("SEG_MAN", slope);
    in.segManLayer = GetParam("SEG_MAN_LAYER", slope);
    if (in.approach == "SLOPE_APPROACH_BY_SEGMENT") {
        in.lengthToTop = GetParam("SEG_LENGTH_TO_TOP", slope);
        in.lengthToBottom = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    } else {
        in.topSeg = GetParam("TOP_SEG_IN_SECTION", slope);
        in.bottomSeg = GetParam("BOTTOM_SEG_IN_SECTION", slope);
        in.sectionLength = GetParam("SECTION_LENGTH", slope);
    }
    in.rotation = GetParam("MAN_ROTATION_CHOICE", slope);
    in.daysInMan = GetParam("DAY_IN_THIS_MAN", slope);
    in.firstOpDay = GetParam("MAN_JULIAN_DAY_FIRST_OP", slope);
    in.yearsOffset = GetParam("SLOPE_MAN_YRS_OFFSET", slope);
    in.simDayStart = GetParam("SIM_DAY_START_MAN", slope);
    in.cover = GetParam("SEG_SIM_DAY_FRAC_SURF_COVER", slope);
    in.cc = GetParam("SEG_SIM_DAY_CC", slope);
    in.vegRidge = GetParam("SEG_SIM_DAY_VEG_RIDGE_HEIGHT", slope);
    in.resRidge = GetParam("SEG_SIM_DAY_RES_RIDGE_HEIGHT", slope);
    in.critical = GetParam("SEG_SIM_DAY_CRITICAL_LENGTH", slope);
    in.excess = GetParam("SEG_SIM_DAY_DESIGN_STORM_RAINFALL_EXCESS", slope);
    in.discharge = GetParam("SEG_SIM_DAY_DESIGN_STORM_DISCHARGE", slope);
    in.curveNumber = GetParam("SEG_SIM_DAY_ADJUSTED_CN", slope);
    CAttr* pointer = GetParam("CLIMATE_PTR", slope);
    in.climate = pointer && pointer->GetCount() > 0 ? pointer->GetObj(0) : nullptr;
    if (in.climate) {
        in.precip = AttrSeries(GetParam("DAILY_PRECIP", in.climate), "U_MM");
        in.erosivity = AttrSeries(GetParam("EI_DAILY_AMOUNT", in.climate), nullptr);
        for (double p : in.precip) in.rainKept.push_back(std::exp(-0.00922 * p));
        in.tenYearStorm =
            ChoiceOrDefault(GetParam("RUNOFF_RAINFALL_CHOICE", in.climate)) == "RUNOFF_RAINFALL_CHOICE_10_YR_EI" &&
            ValueAt(GetParam("EI_10_YEAR", in.climate), 0, nullptr, 0) > 200;
    }
    in.minContour = SlopeModelCoeff(slope, "ERV_COEFF_PM_MIN_CONTOUR_COEFF", nullptr);
    in.baseDischarge = SlopeModelCoeff(slope, "ERV_COEFF_BASE_DISCHARGE_COEFF", nullptr);
    in.abstraction = SlopeModelCoeff(slope, "ERV_COEFF_CN_INITIAL_ABSTRACTION_COEFF", nullptr);
    in.ridgeEffect = !SlopeModelCoeffIsFalse(slope, "ERV_COEFF_USE_RIDGE_EFFECT");
    return in;
}

SegDays ReadSegDays(const ContourInputs& in, int segment) {
    const int d = in.days;
    std::vector<double> wear = DayColumn(in.cover, segment, d, "U_PERCENT");
    const ColumnView cc = DayColumnView(in.cc, segment, d, nullptr);
    const RepeatedDays repeats(d, {wear.data(), cc.data()});
    // A day whose cover and canopy repeat an earlier day's takes that day's share.
    for (int p = 0; p < d; ++p) {
        const int e = repeats.Earlier(p);
        wear[p] = e >= 0 ? wear[e] : std::exp(-0.025 * wear[p]) * cc[p];
    }
    return {std::move(wear),
            DayColumnView(in.vegRidge, segment, d, "U_INCH"),
            DayColumnView(in.resRidge, segment, d, "U_INCH"),
            DayColumnView(in.critical, segment, d, kLengthUnit),
            DayColumnView(in.excess, segment, d, "U_RATE_IN_P_HR"),
            DayColumnView(in.curveNumber, segment, d, nullptr)};
}

ManOps ReadManOps(CSubObj* management) {
    ManOps ops;
    ops.days = ContourOpDaysOf(management, &ops.firstDate);
    return ops;
}

/// The length above the segment within its section (seg.top), to its bottom, and the
/// section's length: by segment from the slope's lengths, else from the first section that
/// holds it (a frontslope walked from its top); a segment in no section has the whole slope.
void SegmentLengths(const ContourInputs& in, int i, CSegStuff& seg) {
    const double horiz = ValueAt(in.segHoriz, i, kLengthUnit, 0);
    if (in.lengthToTop) {
        seg.top = ValueAt(in.lengthToTop, i, kLengthUnit, 0);
        seg.bottom = ValueAt(in.lengthToBottom, i, kLengthUnit, 0);
        seg.sectionLength = in.slopeLength;
        return;
    }
    for (int k = 0, n = in.topSeg ? in.topSeg->GetCount() : 0; k < n; ++k) {
        const int t = WholeNumberAt(in.topSeg, k), b = WholeNumberAt(in.bottomSeg, k);
        double above = 0;
        if (t <= i && i <= b) {
            for (int j = t; j < i; ++j) above += ValueAt(in.segHoriz, j, kLengthUnit, 0);
        } else if (t > b && b <= i && i <= t) {
            for (int j = i + 1; j <= t; ++j) above += ValueAt(in.segHoriz, j, kLengthUnit, 0);
        } else {
            continue;
        }
        seg.section = k;
        seg.sectionLength = ValueAt(in.sectionLength, k, kLengthUnit, 0);
        seg.top = above;
        seg.bottom = above + horiz;
        return;
    }
    double above = 0;
    for (int j = 0; j < i; ++j) above += ValueAt(in.segHoriz, j, kLengthUnit, 0);
    seg.section = -1;
    seg.sectionLength = in.slopeLength;
    seg.top = above;
    seg.bottom = above + horiz;
}

/// The storm runoff measure of the contouring factor on day p.
double StormRunoff(const ContourInputs& in, const SegDays& days, int p) {
    return ContourStormRunoff(days.excess[p], in.tenYearStorm, days.curveNumber[p], in.abstraction, in.baseDischarge);
}

/// Stores day p of the segment: ridge heights, contouring factor and ridge effect.
void StoreDay(const ContourInputs& in, const CSegStuff& seg, const CRidgeStuff& ridges, const SegDays& days, int p,
              SegOut& out) {
    const double s = seg.steepness, g = seg.rowGrade;
    const double contour = ridges.Contour();
    const double effective = days.veg[p] + contour + days.res[p];
    double factor = 1;
    const bool beyondCritical =
        seg.top > days.critical[p] || std::fabs(seg.top - days.critical[p]) <= kSamePositionFt;
    if (std::fabs(g - s) >= kZeroBelow && contour > kZeroBelow && !beyondCritical)
        factor = ContourEffectCalc(effective, StormRunoff(in, days, p), in.minContour, seg.sinAngle, g, s);
    const double effect = RidgeDayEffect(in.ridgeEffect, ridges.Roughness(), s, seg.sinAngle, g, factor);
    out.effective[p] = effective;
    out.contour[p] = contour;
    out.factor[p] = factor;
    out.effect[p] = effect;
}

/// One walk of count days from simulation day start, day counter 0 at the management's first
/// operation: the day's operations reset the ridges, the day's rain wears them, and with an
/// output the day is stored (only its first D days). On a rotation the simulation day wraps
/// at D; otherwise the walk ends there. The simulation day after the walk.
int DayWalk(const ContourInputs& in, CSegStuff& seg, CRidgeStuff& ridges, const SegDays& days, const ManOps& ops,
            int start, int count, bool rotation, SegOut* out) {
    size_t next = 0;
    int p = start;
    for (int o = 0; o < count; ++o) {
        for (; next < ops.days.size() && ops.days[next].day <= o; ++next) {
            if (ops.days[next].day < o) continue;
            for (CSubObj* process : ops.days[next].processes) {
                seg.operation = process;
                OpRidgeHeightAfter(seg, ridges);
            }
        }
        seg.operation = nullptr;
        const int d = PositiveMod(static_cast<long long>(ops.firstDate) + o - 1, kYearDays);
        RidgeDayWear(ridges, days.coverWear[p], in.erosivity[d], in.rainKept[d]);
        if (out && o < in.days) StoreDay(in, seg, ridges, days, p, *out);
        if (++p >= in.days) {
            if (!rotation) break;
            p = 0;
        }
    }
    return p;
}

/// A rotation: spun up over its cycle until the roughness ridge settles (or the pass bound),
/// one storing pass from its start day, and the cycle copied over the rest of the simulation.
void WalkRotation(const ContourInputs& in, int layer, CSegStuff& seg, CRidgeStuff& ridges, const SegDays& days,
                  const ManOps& ops, SegOut& out) {
    const int cycle = std::max(kYearDays, WholeNumberAt(in.daysInMan, layer));
    const int a = LayerCycleStartDay(in.firstOpDay, in.yearsOffset, in.firstDayFirstMan, layer, in.days);
    double previous = 1;
    int p = a;
    bool settled = false;
    for (int pass = 0; pass < kContourSpinUpPasses && !settled; ++pass) {
        p = DayWalk(in, seg, ridges, days, ops, p, cycle, true, nullptr);
        const double current = ridges.Roughness(), change = std::fabs(current - previous);
        settled = change <= 0.01 || change <= 0.05 * previous;
        previous = current;
    }
    if (!settled)
        AppMessageBox("MB_CONTOUR_SPIN_UP_BOUND", CSubObj::GetFilename(in.slope).c_str(),
                      std::to_string(kContourSpinUpPasses).c_str(), MSG_ONCE_PER_ARGS, 0);
    DayWalk(in, seg, ridges, days, ops, a, cycle, true, &out);
    for (long long copied = cycle; copied < in.days; copied += cycle) {
        const long long count = std::min<long long>(cycle, in.days - copied);
        for (long long j = 0; j < count; ++j) {
            const int from = PositiveMod(a + j, in.days), to = PositiveMod(a + copied + j, in.days);
            out.effect[to] = out.effect[from];
            out.contour[to] = out.contour[from];
            out.effective[to] = out.effective[from];
            out.factor[to] = out.factor[from];
        }
    }
}

/// A management without rotation: no effect before its start day, one storing pass from it.
void WalkOnce(const ContourInputs& in, int layer, CSegStuff& seg, CRidgeStuff& ridges, const SegDays& days,
              const ManOps& ops, SegOut& out) {
    const int a = PositiveMod(WholeNumberAt(in.simDayStart, layer), in.days);
    DayWalk(in, seg, ridges, days, ops, a, in.days - a, false, &out);
}



constexpr const char* kOutputs[] = {"SEG_SIM_DAY_RIDGE_EFFECT", "SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT",
                                    "SEG_SIM_DAY_EFF_RIDGE_HEIGHT", "SEG_SIM_DAY_CONTOUR_FACTOR"};

/// The cell branch: the four outputs from the combinations of the slope's simulation.
int ContourFromCells(CSubObj* slope) {
    CFn* fn = GetCurrentCalcFn();
    RArray<CAttr*> outputs;
    if (fn) fn->GetAffectedAttrs(outputs);
    const struct {
        const char* source;
        const char* target;
        const char* unit;
    } copies[] = {
        {"SIM_DAY_RIDGE_EFFECT", kOutputs[0], "U_NONE"},
        {"SIM_DAY_CONTOUR_RIDGE_HEIGHT", kOutputs[1], "U_INCH"},
        {"SIM_DAY_CONTOUR_FACTOR", kOutputs[3], "U_FRACTION"},
        {"SIM_DAY_EFFECTIVE_RIDGE_HEIGHT", kOutputs[2], "U_INCH"},
    };
    int result = 0;
    for (const auto& copy : copies) {
        const int copied = SlopeCellsSetDaily(copy.source, SizedOutput(copy.target), copy.unit, copy.unit, 0, 1.0, outputs, slope);
        if (copied < 0) return -1;
        result |= copied;
    }
    AttrsSetNoValue(outputs, result);
    return result;
}

}  // namespace

int FnSegSimDayContourEffect(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL") return ContourFromCells(slope);
    CAttr* outputs[4];
    for (int k = 0; k < 4; ++k)
        if (!(outputs[k] = SizedOutput(kOutputs[k]))) return -1;
    const ContourInputs in = ReadInputs(slope);
    const int segments = in.segHoriz ? in.segHoriz->GetCount() : 0;
    if (segments == 0 || in.days == 0) return 0;
    if (static_cast<int>(in.precip.size()) < kYearDays || static_cast<int>(in.erosivity.size()) < kYearDays) {
        AppMessageBox("MB_CONTOUR_NO_CLIMATE_DAYS", CSubObj::GetFilename(slope).c_str(), nullptr, MSG_ONCE_PER_ARGS, 0);
        RArray<CAttr*> list;
        for (CAttr* output : outputs) list.Add(output);
        int flags = 0;
        AttrsSetNoValue(list, flags);
        return -1;
    }
    CSegStuff seg(kSegStuffSlots);
    seg.approach = in.approach;
    seg.owner = slope;
    seg.climate = in.climate;
    seg.slopeLength = in.slopeLength;
    seg.minContourCoeff = in.minContour;
    seg.segmentCount = segments;
    seg.designStormRainfallExcess = in.excess;
    seg.designStormDischarge = in.discharge;
    std::map<CSubObj*, ManOps> managements;
    SegOut out(in.days);
    CBulkWrite effect(outputs[0], nullptr), contour(outputs[1], "U_INCH"), effective(outputs[2], "U_INCH"),
        factor(outputs[3], "U_FRACTION");
    for (int i = 0; i < segments; ++i) {
        seg.segment = i;
        SegmentLengths(in, i, seg);
        seg.steepness = std::fabs(ValueAt(in.segSteep, i, kPercentSlopeUnit, 0));
        seg.rowGrade = ValueAt(in.rowGrade, i, kPercentSlopeUnit, 0);
        seg.sinAngle = std::sin(std::atan(seg.steepness / 100));
        const int layer = WholeNumberAt(in.segManLayer, i);
        CSubObj* management = in.segMan && i < in.segMan->GetCount() ? in.segMan->GetObj(i) : nullptr;
        auto found = managements.find(management);
        if (found == managements.end()) found = managements.emplace(management, ReadManOps(management)).first;
        const std::string choice = in.rotation && layer < in.rotation->GetCount() ? ChoiceOrDefault(in.rotation, layer) : "YES";
        if (choice == "NO_WITH_MERGE") GetParamStrAt("MERGE_MAN_PTR", slope, layer, 0, 1);
        const SegDays days = ReadSegDays(in, i);
        CRidgeStuff ridges;
        // A rotation stores every day; a management without one leaves its days before its start.
        if (choice == "YES")
            WalkRotation(in, layer, seg, ridges, days, found->second, out);
        else
            WalkOnce(in, layer, seg, ridges, days, found->second, out.Reset());
        effect.Column(i, out.effect);
        contour.Column(i, out.contour);
        effective.Column(i, out.effective);
        factor.Column(i, out.factor);
    }
    return effect.Done() | contour.Done() | effective.Done() | factor.Done();
}
