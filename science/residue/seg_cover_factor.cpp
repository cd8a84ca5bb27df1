// The segment forms of the surface-cover effect, the surface-cover subfactor and the
// cover-management factor: every day of every segment of a profile computed from whole daily
// columns read once, into one buffer per output written in one store; a profile calculated by
// cells takes them from its cells' combinations.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/ls_factor.h"
#include "science/erosion/seg_factor_inputs.h"
#include "science/residue/c_factor.h"
#include "science/residue/seg_cover_frame.h"
#include "science/residue/surf_cover.h"
#include "science/common/day_columns.h"
#include "science/common/day_repeats.h"
#include "science/common/model_coeffs.h"
#include "science/common/moved_segments.h"
#include "science/slope/profile_geometry.h"
#include "science/common/slope_params.h"
#include "science/common/layer_controls.h"
#include "science/common/values.h"

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

/// A daily input of the segments and the unit it is read in (null: the catalog unit).
struct DayInput {
    const char* name;
    const char* unit;
};

/// Computes every day of the first segments segments: compute(s, d, in, out) takes day d's
/// inputs in the order of inputs and fills the outputs in the order of outputs, or returns
/// false when the day has no value. A day with an input at the no value has none either. Each
/// input column is read once and each output column written in one store, where a value that
/// is not finite becomes the no value, told once. compute depends on the segment and the
/// inputs alone (d only lets it keep what it formed for the day), and of the inputs that are
/// per segment it reads the segment's values of those listed in moved only: a segment none of
/// whose inputs moved since the last run keeps its outputs, and a day whose inputs are those
/// of the day a management length before (the later cycles of a rotation under a repeating
/// climate) takes that day's results. The OR of the stores.
template <size_t N, class Compute>
int SegCoverDays(const SegFrameInputs& frame, const DayInput (&inputs)[N],
                 std::initializer_list<SegFrameCellSource> outputs, int segments, MovedSegments& moved,
                 Compute compute) {
    std::vector<CAttr*> outs;
    bool resized = false;  // an output sized again holds no segment's last values
    for (const SegFrameCellSource& output : outputs) {
        CAttr* attr = GetOutputParam(output.output);
        resized = resized || (attr && attr->GetCount() != attr->GetSize());
        outs.push_back(SizedOutput(output.output));
    }
    CAttr* attrs[N];
    for (size_t k = 0; k < N; ++k) moved.Daily(attrs[k] = GetParam(inputs[k].name, frame.slope));
    moved.PerSegment(frame.segManLayer);  // the repeat period of SegFrameRepeatDays
    const int days = frame.days;
    const size_t m = outs.size();
    std::vector<std::vector<double>> values(m, std::vector<double>(days));
    std::vector<double> out(m);
    double in[N];
    int result = 0;
    for (int s = 0; s < segments; ++s) {
        if (!resized && !moved.Moved(s)) continue;
        ColumnView columns[N];
        std::vector<const double*> column(N);
        for (size_t k = 0; k < N; ++k) {
            columns[k] = DayColumnView(attrs[k], s, days, inputs[k].unit);
            column[k] = columns[k].data();
        }
        const RepeatedDays repeats(days, column, SegFrameRepeatDays(frame, s));
        for (int d = 0; d < days; ++d) {
            if (repeats.Earlier(d) >= 0) continue;  // copied below
            bool known = true;
            for (size_t k = 0; k < N; ++k) {
                in[k] = column[k][d];
                known = known && in[k] != kNoValueFloat;
            }
            known = known && compute(s, d, in, out.data());
            for (size_t j = 0; j < m; ++j) values[j][d] = known ? out[j] : kNotANumber;
        }
        for (std::vector<double>& v : values) repeats.CopyRuns(v.data());
        for (size_t j = 0; j < m; ++j) result |= SegFrameWriteColumn(frame, outs[j], values[j], s, nullptr);
    }
    return result;
}

/// The per-segment values of a parameter in unit, 0 where it is missing.
std::vector<double> SegValues(CAttr* attr, int segments, const char* unit) {
    std::vector<double> values(segments);
    for (int s = 0; s < segments; ++s) values[s] = ValueAt(attr, s, unit, 0);
    return values;
}

}  // namespace

int FnSegSimDaySurfCovEff(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    static const std::initializer_list<SegFrameCellSource> kCells = {
        {"SEG_SIM_DAY_SURF_COVER_EFF", "SIM_DAY_SURF_COVER_EFF", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SURF_COVER_EFF_TOP", "SIM_DAY_SURF_COVER_EFF_TOP", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SURF_COVER_EFF_BOTTOM", "SIM_DAY_SURF_COVER_EFF_BOTTOM", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SURF_COVER_EFF_CRIT", "SIM_DAY_SURF_COVER_EFF_CRIT", "U_FRACTION", 0},
        {"SEG_SIM_DAY_RILL_INTERRILL_RATIO", "SIM_DAY_RILL_INTERRILL_RATIO", "U_FRACTION", 0},
        {"SEG_SIM_DAY_RILL_RATIO_A2", "SIM_DAY_RILL_RATIO_A2", "U_NONE", 0},
        {"SEG_SIM_DAY_RILL_RATIO_A4", "SIM_DAY_RILL_RATIO_A4", "U_NONE", 0},
    };
    static const DayInput kInputs[] = {
        {"SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_LIVE_SURF_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_ROCK_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_DENSITY", nullptr},
        {"SEG_SIM_DAY_LIVE_ROOTS_SUM", nullptr},
        {"SEG_SIM_DAY_DEAD_ROOTS_SUM", nullptr},
        {"SEG_SIM_DAY_RILL_EXP", nullptr},
        {"SEG_SIM_DAY_SURF_COV_LENGTH_VAL", nullptr},
        {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kLengthUnit},
        {"SEG_SIM_DAY_SLOPE_LENGTH_EXPON", nullptr},
        {"SEG_SIM_DAY_CRITICAL_LENGTH", kLengthUnit},
    };
    const SegFrameInputs frame = SegFrameRead(slope);
    if (frame.byCell) return SegFrameFromCells(frame, kCells, {});
    if (FrozenSoilCover(GetParamPtr("CLIMATE_PTR", slope))) {
        const double effect = SlopeModelCoeffOr(slope, "ERV_COEFF_NWRR_FRAC_SURF_COV_EFF", "U_NONE", 0);
        int result = 0, j = 0;
        for (const SegFrameCellSource& cell : kCells) {
            CAttr* output = SizedOutput(cell.output);
            std::vector<double> values(frame.days, j++ < 4 ? effect : 0);
            for (int s = 0, n = output ? output->Dims().GetSize(1) : 0; s < n; ++s)
                result |= SegFrameWriteColumn(frame, output, values, s, nullptr);
        }
        return result;
    }
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    const int segments = horiz ? horiz->GetCount() : 0;
    if (segments < 1) return 0;
    const std::vector<double> lengths = SegValues(horiz, segments, kLengthUnit);
    CAttr* steepness = GetParam("SEG_STEEP", slope);
    const std::vector<double> steep = SegValues(steepness, segments, "U_PERCENT_SLOPE");
    CAttr* soils = GetParam("SEG_SOIL", slope);
    std::vector<SurfCoverSine> sines;
    std::vector<double> soilRatios(segments);
    for (int s = 0; s < segments; ++s) {
        sines.emplace_back(std::sin(std::atan(std::fabs(steep[s]) / 100)));
        soilRatios[s] = SegSoilRillRatio(soils, s);
    }
    KeptByDay<5, SurfCoverDayTerms> kept(frame.days);
    // The soils are not listed: a pointer's change is known as a whole only, while unlisted they
    // count as moved only when they differ.
    MovedSegments moved(segments);
    moved.PerSegment(horiz).PerSegment(steepness);
    return SegCoverDays(frame, kInputs, kCells, segments, moved, [&](int s, int d, const double* in, double* out) {
        const double flat = in[0], live = in[1], rock = in[2], lb = in[8];
        if (lengths[s] == kNoValueFloat || steep[s] == kNoValueFloat || soilRatios[s] == kNoValueFloat)
            return false;
        const double from[] = {SurfCoverPercent(flat, live, rock), in[3], in[4] + in[5], in[6],
                               soilRatios[s]};
        const SurfCoverDayTerms& day =
            kept.Get(d, from, [&] { return SurfCoverDayTerms(from[0], from[1], from[2], from[3], from[4]); });
        const SurfCoverTerms terms(day, SurfCoverLength(flat, live, rock, in[7]), sines[s]);
        const SurfCoverEffects effects = SurfCoverEffectsOfDay(terms, lb - lengths[s], lb, in[9], in[10]);
        const double values[] = {effects.effect,        effects.top, effects.bottom, effects.crit,
                                 effects.rillInterrill, effects.a2,  effects.a4};
        std::copy(std::begin(values), std::end(values), out);
        return true;
    });
}

int FnSegSimDaySCCalc(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    static const std::initializer_list<SegFrameCellSource> kCells = {
        {"SEG_SIM_DAY_SC", "SIM_DAY_SC", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SC_TOP", "SIM_DAY_SC_TOP", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SC_BOTTOM", "SIM_DAY_SC_BOTTOM", "U_FRACTION", 0},
        {"SEG_SIM_DAY_SC_CRIT", "SIM_DAY_SC_CRIT", "U_FRACTION", 0},
        {"SEG_SIM_DAY_NET_SURF_COV", "SIM_DAY_NET_SURF_COV", "U_FRACTION", 0},
    };
    static const DayInput kInputs[] = {
        {"SEG_SIM_DAY_FRAC_SURF_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_LIVE_SURF_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_ROCK_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_NON_EROD_COVER", "U_FRACTION"},
        {"SEG_SIM_DAY_ROUGHNESS", nullptr},
        {"SEG_SIM_DAY_ROUGHNESS_END", nullptr},
        {"SEG_SIM_DAY_SURF_COVER_EFF_TOP", nullptr},
        {"SEG_SIM_DAY_SURF_COVER_EFF_BOTTOM", nullptr},
        {"SEG_SIM_DAY_SURF_COVER_EFF_CRIT", nullptr},
        {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kLengthUnit},
    };
    const SegFrameInputs frame = SegFrameRead(slope);
    if (frame.byCell) return SegFrameFromCells(frame, kCells, {});
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    const int segments = horiz ? horiz->GetCount() : 0;
    const std::vector<double> lengths = SegValues(horiz, segments, kLengthUnit);
    KeptByDay<2, double> adjustments(frame.days);
    MovedSegments moved(segments);
    moved.PerSegment(horiz);
    return SegCoverDays(frame, kInputs, kCells, segments, moved, [&](int s, int d, const double* in, double* out) {
        if (lengths[s] == kNoValueFloat) return false;
        const double roughness[] = {in[4], in[5]};
        const double e =
            adjustments.Get(d, roughness, [&] { return SurfCoverRoughnessAdjustment(in[4], in[5]); });
        const SurfCoverSubfactors day = SurfCoverSubfactorsAdjusted(in[0], in[1], in[2], in[3], e, in[6],
                                                                    in[7], in[8], in[9] - lengths[s], in[9]);
        const double values[] = {day.sc, day.top, day.bottom, day.crit, day.netCover};
        std::copy(std::begin(values), std::end(values), out);
        return true;
    });
}

int FnSegSimDayCFactorCalc(CAttr*, CSubObj* slope) {
    if (!slope) return -1;
    static const std::initializer_list<SegFrameCellSource> kCells = {
        {"SEG_SIM_DAY_C_FACTOR", "SIM_DAY_C_FACTOR", "U_FRACTION", 0},
        {"SEG_SIM_DAY_C_FACTOR_TOP", "SIM_DAY_C_FACTOR_TOP", "U_FRACTION", 0},
        {"SEG_SIM_DAY_C_FACTOR_BOTTOM", "SIM_DAY_C_FACTOR_BOTTOM", "U_FRACTION", 0},
        {"SEG_SIM_DAY_C_FACTOR_CRIT", "SIM_DAY_C_FACTOR_CRIT", "U_FRACTION", 0},
    };
    static const DayInput kInputs[] = {
        {"SEG_SIM_DAY_PLU", nullptr},
        {"SEG_SIM_DAY_SR", nullptr},
        {"SEG_SIM_DAY_CC", nullptr},
        {"SEG_SIM_DAY_SOIL_MOISTURE", nullptr},
        {"SEG_SIM_DAY_SC_TOP", nullptr},
        {"SEG_SIM_DAY_SC_BOTTOM", nullptr},
        {"SEG_SIM_DAY_SC_CRIT", nullptr},
        {"SEG_SIM_DAY_EROSION_LENGTH_TO_BOTTOM", kLengthUnit},
    };
    const SegFrameInputs frame = SegFrameRead(slope);
    if (frame.byCell) return SegFrameFromCells(frame, kCells, {});
    CAttr* horiz = GetParam("SEG_HORIZ", slope);
    const int segments = horiz ? horiz->GetCount() : 0;
    const std::vector<double> lengths = SegValues(horiz, segments, kLengthUnit);
    MovedSegments moved(segments);
    moved.PerSegment(horiz);
    return SegCoverDays(frame, kInputs, kCells, segments, moved, [&](int s, int, const double* in, double* out) {
        if (lengths[s] == kNoValueFloat) return false;
        const CoverManagementFactors day =
            CoverManagementFactorsOfDay(in[2], in[0], in[1], in[3], in[4], in[5], in[6], in[7] - lengths[s], in[7]);
        const double values[] = {day.c, day.top, day.bottom, day.crit};
        std::copy(std::begin(values), std::end(values), out);
        return true;
    });
}
