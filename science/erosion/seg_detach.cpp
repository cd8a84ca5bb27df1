// The daily detachment of the segments: the base of erosivity, erodibility, ridging, ponding
// and tile drainage times the cover and topographic factors over the segment, in the
// whole-segment form or split at the critical length where contouring stops working.
#include "science/erosion/seg_detach.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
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
#include "science/erosion/soil_loss_summaries.h"
#include "science/slope/steepness.h"
#include "science/hydrology/single_storm.h"
#include "science/simulation/sim_cells.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/moved_segments.h"
#include "science/slope/profile_geometry.h"
#include "science/common/seg_day_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/slope_params.h"
#include "science/slope/topo_factor.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"
#include "science/common/constants.h"

namespace {

// Works out the soil detached on each segment and day, with its average annual rate, and stores
// both. FnSegSimDayDetach either has the daily values copied from the slope's simulation cells or
// evaluates DetachOfDay on columns of daily factors, which the factor table ties to the DetachDay
// fields they fill. On the second path only segments whose inputs moved are computed again, and a
// day that repeats an earlier one takes over its result. SlopeSimulationCells is the general copy
// from cells, which also serves callers with other units, factors and divisors.
constexpr const char* kDayUnit = "U_TON_P_AC";
constexpr const char* kRateUnit = "U_TON_P_AC_YR";

/// Within 0.01 % of x.
bool Near(double lc, double x) {
    // The tolerance scales with lc, the first argument: at lc = 200 ft a difference of up to 0.02
    // ft counts as near, and at lc = 0 only x = 0 does.
    return std::fabs(lc - x) * 100 <= std::fabs(lc) * 0.01;
}

/// A daily factor: its parameter, the unit it is read in (null: the catalog unit) and its place
/// in the day.
struct DayFactor {
    const char* name;
    const char* unit;
    double DetachDay::*field;
};

// The loops of FnSegSimDayDetach run over this table, so a row added here is read, watched for
// changes, compared between days and put into the day without further code.
constexpr DayFactor kDayFactors[] = {
    {"SEG_SIM_DAY_EROSIVITY", "U_ENGLISH_EROS_STORM", &DetachDay::erosivity},
    {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kLengthUnit, &DetachDay::lengthBottom},
    {"SEG_SIM_DAY_PONDING_ADJUSTMENT", nullptr, &DetachDay::ponding},
    {"SEG_SIM_DAY_ERODIBILITY", "U_ENGLISH_EROD", &DetachDay::erodibility},
    {"SEG_SIM_DAY_C_FACTOR_TOP", "U_FRACTION", &DetachDay::cTop},
    {"SEG_SIM_DAY_C_FACTOR_BOTTOM", "U_FRACTION", &DetachDay::cBottom},
    {"SEG_SIM_DAY_C_FACTOR_CRIT", nullptr, &DetachDay::cCrit},
    {"SEG_SIM_DAY_CONTOUR_FACTOR", nullptr, &DetachDay::contour},
    {"SEG_SIM_DAY_RIDGE_EFFECT", nullptr, &DetachDay::ridge},
    {"SEG_SIM_DAY_CRITICAL_LENGTH", kLengthUnit, &DetachDay::critical},
    {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr, &DetachDay::exponent},
    {"SEG_SIM_DAY_LS_TOP_VAL", nullptr, &DetachDay::lsTop},
    {"SEG_SIM_DAY_LS_BOTTOM_VAL", nullptr, &DetachDay::lsBottom},
};
constexpr int kFactorCount = static_cast<int>(std::size(kDayFactors));

/// The inputs that are read only so that their change reruns the function.
void ReadTerms(CSubObj* slope) {
    GetParam("SLOPE_SIM_HAS_CHANGED", slope);
    GetParam("SEG_MAN", slope);
    GetParam("SEG_SOIL", slope);
    GetParam("JULIAN_DAY_FIRST_OP_FIRST_MAN", slope);
    CSubObj* storm = GetRootSingleStormObj(slope);
    if (storm && GetParamStr("SINGLE_STORM_MODEL_CHOICE", storm, 0) == "SINGLE_STORM_MODEL_CHOICE_STORM_SEQUENCE") {
        // The runoff events exist only where the catalog lists them; elsewhere there is nothing to read.
        GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_RUNOFF", slope);
        GetParamIfListed("SEG_RUNOFF_EVENT_RET_PERIOD_SEG_INDEX", slope);
    }
}

/// The cell branch: the day detachment from the cells, the rate from it, every other output of
/// the function the no value.
int DetachFromCells(CSubObj* slope, CAttr* detach, CAttr* rate, int days, int segments) {
    // Collects every output of the running function, so that those not filled below can be set to
    // the no value at the end.
    RArray<CAttr*> outputs;
    if (CFn* fn = GetCurrentCalcFn()) fn->GetAffectedAttrs(outputs);
    const int copied = SlopeSimulationCells(slope, days, segments, "CELL_SIM_DAY_DETACH", detach, kDayUnit, 1.0);
    if (copied < 0) return -1;
    int result = copied;
    // Must follow the copy, because the sums are read back from the detach output just stored.
    // Scaling by kYearDays / days makes a yearly average: a run of twice kYearDays days gives half
    // its sum.
    std::vector<double> rates(segments);
    for (int s = 0; s < segments; ++s)
        rates[s] = days > 0 ? SegSimDayDetachPortion(s, days, detach, kDayUnit) * kYearDays / days : kNoValueFloat;
    result |= WriteValues(rate, rates, nullptr);
    // The two outputs filled above leave the list first; otherwise AttrsSetNoValue would wipe
    // them.
    PtrArrayRemove(outputs, static_cast<const CAttr*>(detach));
    PtrArrayRemove(outputs, static_cast<const CAttr*>(rate));
    AttrsSetNoValue(outputs, result);
    return result;
}

}  // namespace

bool DetachWholeSegment(double contour, double critical, double top, double bottom) {
    // For a segment from 100 to 200 ft with a contour factor of 0.6, a critical length of 150 ft
    // splits the day, while 199.99 ft counts as the bottom and takes the whole-segment form.
    return contour > 0.99999 || Near(critical, bottom) || critical > bottom || Near(critical, top) || critical < top;
}

double DetachOfDay(const DetachDay& d, CSubObj* climate) {
    return DetachOfDay(d, TopographyColdRegion(climate));
}

// Soil loss is built from LS x C x base x length at the ends of the segment: the bottom's product
// less the top's is what the segment itself adds, and dividing by its horizontal length gives the
// loss per area. With base and contour 1, C 0.1, LS 2 at 200 ft and LS 1 at 100 ft, that is (40 -
// 10) / 100 = 0.3.
double DetachOfDay(const DetachDay& d, bool coldRegion) {
    // Written as a negated comparison so that an erosivity that is not a number also gives 0.
    if (!(d.erosivity > kZeroBelow)) return 0;
    const double base = d.ridge * d.erodibility * d.erosivity * d.ponding * d.tileDrain;
    // lb and lt are erosion lengths and weight the products; top and lengthToBottom are
    // contributing lengths and only place the critical length within the segment.
    const double lb = d.lengthBottom, lt = d.lengthBottom - d.horiz;
    const double top = d.lengthToBottom - d.horiz;
    double sum;
    if (DetachWholeSegment(d.contour, d.critical, top, d.lengthToBottom)) {
        sum = (d.lsBottom * d.cBottom * base * lb - d.lsTop * d.cTop * base * lt) * d.contour;
    } else {
        // Contouring works only above the critical length, so the contour factor multiplies the
        // part from the top to lc but not the part from lc to the bottom, which is held at 0 or
        // more. With products of 50 at the bottom, 30 at lc and 10 at the top, and a contour
        // factor of 0.5, the sum is 20 + (15 - 5) = 30, where the whole-segment form would give
        // 20.
        const double lc = d.critical;
        const double lsCrit = ErosivityEquivalent(coldRegion, std::fabs(d.steep), lc, d.exponent);
        sum = std::max(0.0, d.lsBottom * d.cBottom * base * lb - lsCrit * d.cCrit * base * lc) +
              (d.cCrit * d.contour * lsCrit * base * lc - d.contour * d.cTop * d.lsTop * base * lt);
    }
    return d.horiz > kZeroBelow ? sum / d.horiz : 0;
}

int SlopeSimulationCells(CSubObj* slope, int days, int segments, const char* cellParam, CAttr* target,
                         const char* unit, double factor) {
    // One flag covers all segments, so several missing cells lead to a single message for the
    // slope.
    bool unresolved = false;
    const int result =
        SlopeSimulationCells(slope, days, segments, CellDailyCopy{cellParam, unit, unit, factor, nullptr}, target, unresolved);
    if (unresolved)
        AppMessageBox("MB_SLOPE_SEGMENT_CELL_UNRESOLVED", CSubObj::GetFilename(slope).c_str(), nullptr,
                      MSG_ONCE_PER_ARGS, 0);
    return result;
}

int SlopeSimulationCells(CSubObj* slope, int days, int segments, const CellDailyCopy& copy, CAttr* target,
                         bool& unresolved) {
    CSubObj* simulation = slope ? GetParamPtr("SLOPE_SIMULATION_OBJ_PTR", slope) : nullptr;
    if (!CSubObj::IsType(simulation, "SIMULATION_OBJ")) return -1;
    if (segments < 1) return 0;
    CAttr* names = GetParam("HILLSLOPE_SEG_CELL_NAMES", slope);
    CBulkWrite write(target, copy.writeUnit);
    std::vector<double> values(days);
    for (int s = 0; s < segments; ++s) {
        // A missing name list, or one shorter than the segments, leaves the cell null and the
        // segment is treated as unresolved.
        CSubObj* cell = names && s < names->GetCount() ? SimFindCellByName(simulation, names->GetStr(s).c_str(), true)
                                                       : nullptr;
        CAttr* source = cell ? GetParamIfListed(copy.cellParam, cell) : nullptr;
        // The buffer is shared by all segments. Refilling it keeps the previous segment's values
        // out of days that this cell's parameter does not reach.
        std::fill(values.begin(), values.end(), kNoValueFloat);
        if (!source) {
            // A segment without its cell or the cell's value holds the no value, not an earlier run's.
            unresolved = true;
            write.Column(s, values);
            continue;
        }
        double divisor = 1;
        if (copy.divisor) {
            const double by = ValueAt(GetParam(copy.divisor, cell), 0, copy.divisorUnit, 1);
            divisor = by > kZeroBelow ? by : 1;
        }
        for (int d = 0; d < days && d < source->GetCount(); ++d) {
            const double v = source->GetFloat(d, 0, kVariantInterval, copy.readUnit);
            // The no value skips the scaling, which would turn it into an ordinary-looking number.
            // With factor 2 and divisor 4, a stored 10 becomes 5.
            values[d] = v == kNoValueFloat ? v : v * copy.factor / divisor;
        }
        write.Column(s, values);
    }
    return write.Done();
}

int FnSegSimDayDetach(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    const int segments = GetParamSize("SEGMENT", slope);
    if (segments <= 0) return 0;
    // Comes before the choice of approach, so that a change in these inputs reruns the function by
    // cells as well.
    ReadTerms(slope);
    CAttr* detach = SizedOutput("SEG_SIM_DAY_DETACH");
    CAttr* rate = SizedOutput("SEG_DETACH_RATE");
    const int days = GetParamSize("DAY_IN_SIM", slope);
    if (ChoiceOrDefault(GetParam("SLOPE_APPROACH", slope)) == "SLOPE_APPROACH_BY_CELL")
        return DetachFromCells(slope, detach, rate, days, segments);
    const bool coldRegion = TopographyColdRegion(GetParamPtr("CLIMATE_PTR", slope));
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    CAttr* toBottom = GetParam("SEG_LENGTH_TO_BOTTOM", slope);
    CAttr* steep = GetParam("SEG_STEEP", slope);
    CAttr* tile = GetParam("SEG_TILE_DRAIN_DETACH_ADJUST", slope);
    CAttr* factors[kFactorCount];
    for (int f = 0; f < kFactorCount; ++f) factors[f] = GetParam(kDayFactors[f].name, slope);
    // A segment's detachment follows from its own factors and values alone.
    MovedSegments moved(segments);
    for (CAttr* factor : factors) moved.Daily(factor);
    for (CAttr* own : {horiz, toBottom, steep, tile}) moved.PerSegment(own);
    CBulkWrite detachWrite(detach, kDayUnit), rateWrite(rate, kRateUnit);
    std::vector<double> out(days);
    ColumnView columns[kFactorCount];
    for (int s = 0; s < segments; ++s) {
        // A segment that did not move is not written at all, so its stored days and rate both
        // stay.
        if (!moved.Moved(s)) continue;
        DetachDay day;
        day.horiz = ValueAt(horiz, s, kLengthUnit, 0);
        day.lengthToBottom = ValueAt(toBottom, s, kLengthUnit, 0);
        day.steep = ValueAt(steep, s, "U_PERCENT_SLOPE", 0);
        day.tileDrain = ValueAt(tile, s, "U_FRACTION", 0);
        std::vector<const double*> inputs;
        for (int f = 0; f < kFactorCount; ++f) {
            // The views stay in columns while the day comparison and the loop below read through
            // the pointers taken from them.
            columns[f] = DayColumnView(factors[f], s, days, kDayFactors[f].unit);
            inputs.push_back(columns[f].data());
        }
        // A day whose factors repeat an earlier day's detaches as much.
        const RepeatedDays repeats(days, inputs);
        for (int i = 0; i < days; ++i) {
            // The index found is that of an earlier day, so its result is already in out,
            // including a no value.
            if (const int e = repeats.Earlier(i); e >= 0) {
                out[i] = out[e];
                continue;
            }
            for (int f = 0; f < kFactorCount; ++f) day.*kDayFactors[f].field = columns[f][i];
            const double d = DetachOfDay(day, coldRegion);
            // A result that is not finite is stored as the no value and then left out of the sum,
            // so one bad day does not spoil the segment's rate.
            out[i] = std::isfinite(d) ? d : kNoValueFloat;
        }
        double sum = 0;
        for (int i = 0; i < days; ++i)
            if (out[i] != kNoValueFloat) sum += out[i];
        detachWrite.Column(s, out);
        // The sum is divided by all days of the simulation, so days holding the no value count as
        // days without detachment.
        const double segmentRate = days > 0 ? sum * kYearDays / days : kNoValueFloat;
        rateWrite.Values(&segmentRate, 1, s);
    }
    return detachWrite.Done() | rateWrite.Done();
}
