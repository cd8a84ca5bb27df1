// Daily size-class and particle-type fractions of the sediment leaving segments and flow paths.
#include "science/erosion/sed_fractions.h"
#include "science/common/constants.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/sed_make_up.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"

namespace {

// Turns the class shares of daily sediment into shares of reporting size classes and particle
// types. The two segment functions load their common inputs into SegDays, sum over the sediment
// classes day by day, and weight the daily results by delivery for the whole simulation. The
// flow-path function has its own reads and only adds up shares. Fraction results gather in
// DayOutputs, which replaces non-finite values, and are written after the loops, with one message
// for a run that met such a value.
constexpr const char* kFraction = "U_FRACTION";

// The order is fixed: the group number from SedClassReportGroup, 0 for clay to 4 for large
// aggregate, indexes this table and the two below directly.
constexpr const char* kSegSize[kSedClassCount] = {"SEG_CLAY_SIZE_FRAC", "SEG_SILT_SIZE_FRAC", "SEG_SAND_SIZE_FRAC",
                                                  "SEG_SM_AGG_SIZE_FRAC", "SEG_LG_AGG_SIZE_FRAC"};
constexpr const char* kDaySize[kSedClassCount] = {"SEG_SIM_DAY_CLAY_SIZE_FRAC", "SEG_SIM_DAY_SILT_SIZE_FRAC",
                                                  "SEG_SIM_DAY_SAND_SIZE_FRAC", "SEG_SIM_DAY_SM_AGG_SIZE_FRAC",
                                                  "SEG_SIM_DAY_LG_AGG_SIZE_FRAC"};
constexpr const char* kPathSize[kSedClassCount] = {
    "FLOW_PATH_SIM_DAY_CLAY_SIZE_FRAC", "FLOW_PATH_SIM_DAY_SILT_SIZE_FRAC", "FLOW_PATH_SIM_DAY_SAND_SIZE_FRAC",
    "FLOW_PATH_SIM_DAY_SM_AGG_SIZE_FRAC", "FLOW_PATH_SIM_DAY_LG_AGG_SIZE_FRAC"};
// Clay, silt, sand, then organic matter: the mineral sum and the surface area call rely on these
// positions.
constexpr const char* kDayType[kSedPartTypes] = {"SEG_SIM_DAY_CLAY_FRAC", "SEG_SIM_DAY_SILT_FRAC",
                                                 "SEG_SIM_DAY_SAND_FRAC", "SEG_SIM_DAY_OM_FRAC"};
constexpr const char* kSegType[kSedPartTypes] = {"SEG_CLAY_FRAC", "SEG_SILT_FRAC", "SEG_SAND_FRAC", "SEG_OM_FRAC"};

/// Whether a value counts as positive (above the smallest normal float).
bool Counts(double value) { return value > kZeroBelow; }

/// The inputs every segment family reads, found once.
struct SegDays {
    int days = 0, segments = 0, classes = 0, rowsPerSegment = 0;
    CAttr* fractions = nullptr;
    CAttr* delivery = nullptr;
    std::string approach;
    explicit SegDays(CSubObj* slope) {
        days = GetParamSize("DAY_IN_SIM", slope);
        segments = GetParamSize("SEGMENT", slope);
        classes = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
        CAttr* index = GetParam("SIM_DAY_BY_SEG", slope);
        // The distance between segments in the flat day table is taken from the index itself. With
        // 365 rows per segment, segment 2 starts at row 730. A missing index gives 0.
        rowsPerSegment = index ? index->Dims().GetSize(0) : 0;
        fractions = GetParam("SEG_SIM_DAY_PARTICLE_FRAC", slope);
        delivery = GetParam("SEG_SIM_DAY_SED_DEL", slope);
        approach = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0);
    }
    /// The delivery of segment s on each day, 0 on a day that does not deliver.
    std::vector<double> Delivery(int s) const {
        // The negated test also turns NaN into 0, so every entry is either 0 or large enough to
        // divide by.
        std::vector<double> q = DayColumn(delivery, s, days, nullptr);
        for (double& value : q)
            if (!Counts(value)) value = 0;
        return q;
    }
    /// The share of class j in the sediment leaving segment s on each day; the no value none.
    std::vector<double> Shares(int s, int j) const {
        std::vector<double> f = ColumnRows(fractions, j, rowsPerSegment * s, days, kFraction);
        // A missing share becomes 0 so that it adds nothing to the sums.
        for (double& value : f)
            if (value == kNoValueFloat) value = 0;
        return f;
    }
};

/// A set of day-by-column outputs and their values, written together.
struct DayOutputs {
    std::vector<CAttr*> attrs;
    std::vector<std::vector<double>> values;
    bool bad = false;
    DayOutputs(const char* const* names, int count, size_t size) {
        // A missing output still takes its place in both lists, which keeps them parallel; Write
        // passes over it.
        for (int k = 0; k < count; ++k) {
            attrs.push_back(SizedOutput(names[k]));
            values.emplace_back(size, 0.0);
        }
    }
    // Stores the no value in place of NaN or infinity and remembers it in bad, so one faulty
    // number does not stop the run.
    void Set(int k, size_t at, double value) {
        if (!std::isfinite(value)) {
            bad = true;
            value = kNoValueFloat;
        }
        values[k][at] = value;
    }
    int Write() {
        int result = 0;
        for (size_t k = 0; k < attrs.size(); ++k)
            if (attrs[k]) result |= WriteValues(attrs[k], values[k], kFraction);
        return result;
    }
};

void ReportBad(CSubObj* slope, bool bad) {
    if (bad) AppMessageBox("MB_SED_RESULTS_NOT_FINITE", CSubObj::GetFilename(slope).c_str());
}

}  // namespace

int FnSegSimDaysSedClass(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const SegDays in(slope);
    const size_t daySegs = static_cast<size_t>(in.days) * in.segments;
    DayOutputs day(kDaySize, kSedClassCount, daySegs);
    DayOutputs whole(kSegSize, kSedClassCount, static_cast<size_t>(in.segments));
    std::vector<int> group(static_cast<size_t>(in.classes));
    // The group depends only on the class, so it is found once for all segments. A negative group
    // takes no part in the sums.
    for (int j = 0; j < in.classes; ++j) group[j] = SedClassReportGroup(in.approach, j);
    for (int s = 0; s < in.segments; ++s) {
        const std::vector<double> q = in.Delivery(s);
        std::array<std::vector<double>, kSedClassCount> sums;
        for (auto& sum : sums) sum.assign(static_cast<size_t>(in.days), 0.0);
        for (int j = 0; j < in.classes; ++j) {
            if (group[j] < 0) continue;
            const std::vector<double> f = in.Shares(s, j);
            std::vector<double>& sum = sums[group[j]];
            // Sums hold share times delivery, an amount rather than a share, so they can be added
            // across days before dividing.
            for (int d = 0; d < in.days; ++d) sum[d] += f[d] * q[d];
        }
        double weight = 0, total[kSedClassCount] = {};
        for (int d = 0; d < in.days; ++d) {
            // A skipped day keeps the 0 it was given when the outputs were set up.
            if (!Counts(q[d])) continue;
            weight += q[d];
            for (int g = 0; g < kSedClassCount; ++g) {
                total[g] += sums[g][d];
                // Days run fastest: with 365 days, day 10 of segment 2 is stored at 740.
                day.Set(g, d + static_cast<size_t>(in.days) * s, sums[g][d] / q[d]);
            }
        }
        // Deliveries of 2 and 6 with clay shares of 0.5 and 0.25 give (1 + 1.5) / 8 = 0.3125, not
        // the plain mean of 0.375.
        for (int g = 0; g < kSedClassCount; ++g) whole.Set(g, s, Counts(weight) ? total[g] / weight : 0);
    }
    ReportBad(slope, day.bad || whole.bad);
    return day.Write() | whole.Write();
}

int FnSegSimDaysSedType(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const SegDays in(slope);
    const CSedClassMakeUp makeUp(slope, in.approach);
    const size_t daySegs = static_cast<size_t>(in.days) * in.segments;
    DayOutputs day(kDayType, kSedPartTypes, daySegs);
    DayOutputs whole(kSegType, kSedPartTypes, static_cast<size_t>(in.segments));
    CAttr* ssa = SizedOutput("SEG_SIM_DAY_SSA");
    std::vector<double> ssaValues(daySegs, 0.0);
    bool bad = false;
    std::array<std::vector<double>, kSedPartTypes> parts;
    for (int s = 0; s < in.segments; ++s) {
        const std::vector<double> q = in.Delivery(s);
        std::array<std::vector<double>, kSedPartTypes> sums;
        for (auto& sum : sums) sum.assign(static_cast<size_t>(in.days), 0.0);
        for (int j = 0; j < in.classes; ++j) {
            const std::vector<double> f = in.Shares(s, j);
            // A tracked make-up differs from day to day and is fetched as columns; otherwise one
            // fixed fraction serves all days of the class.
            if (makeUp.Tracked()) {
                makeUp.Columns(j, in.rowsPerSegment * s, in.days, parts);
                for (int t = 0; t < kSedPartTypes; ++t)
                    for (int d = 0; d < in.days; ++d) sums[t][d] += f[d] * parts[t][d];
                continue;
            }
            for (int t = 0; t < kSedPartTypes; ++t) {
                const double fixed = makeUp.Fixed(t, j);
                if (fixed == 0) continue;
                // Unlike in the size-class function, delivery is not multiplied in here; it enters
                // only with the segment totals below.
                for (int d = 0; d < in.days; ++d) sums[t][d] += f[d] * fixed;
            }
        }
        double weight = 0, total[kSedPartTypes] = {};
        for (int d = 0; d < in.days; ++d) {
            // The divisor leaves out organic matter. Sums of 0.2, 0.5, 0.2 and 0.1 give a mineral
            // part of 0.9, so the silt share is 0.556 and the organic ratio 0.111.
            const double mineral = sums[0][d] + sums[1][d] + sums[2][d];
            if (!Counts(q[d])) continue;
            // Added before the mineral test, so a day that delivers sediment without a mineral
            // part still counts in the weight.
            weight += q[d];
            if (!Counts(mineral)) continue;
            double share[kSedPartTypes];
            const size_t at = d + static_cast<size_t>(in.days) * s;
            for (int t = 0; t < kSedPartTypes; ++t) {
                share[t] = sums[t][d] / mineral;
                day.Set(t, at, share[t]);
                // Uses the share as computed, so a non-finite one carries through to the segment
                // value, where Set catches it too.
                total[t] += q[d] * share[t];
            }
            double area = SedSpecificSurfaceArea(share[0], share[1], share[2], share[3]);
            // Surface area is not a fraction and stays outside DayOutputs, so it needs its own
            // check.
            if (!std::isfinite(area)) {
                bad = true;
                area = kNoValueFloat;
            }
            ssaValues[at] = area;
        }
        // Without weight no day was added, so the total stored here is 0.
        for (int t = 0; t < kSedPartTypes; ++t) whole.Set(t, s, Counts(weight) ? total[t] / weight : total[t]);
    }
    ReportBad(slope, bad || day.bad || whole.bad);
    int result = day.Write() | whole.Write();
    if (ssa) result |= WriteValues(ssa, ssaValues, nullptr);
    return result;
}

int FnFlowPathSimDaySedSizeFrac(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const int days = GetParamSize("DAY_IN_SIM", slope);
    const int paths = GetParamSize("NUM_FLOW_PATHS", slope);
    const int classes = GetParamSize("SLOPE_NUM_SED_CLASSES", slope);
    CAttr* flat = GetParam("FLOW_PATH_BY_SED_SIZE_CLASS", slope);
    CAttr* shares = GetParam("FLOW_PATH_SIZE_CLASS_OUT", slope);
    const std::string approach = GetParamStr("SLOPE_SEDIMENT_APPROACH", slope, 0);
    // The distance between classes in the flat column index, taken from the index table when it is
    // there. With P = 3, path 1 of class 2 is column 7.
    const int P = flat ? flat->Dims().GetSize(0) : paths;
    DayOutputs out(kPathSize, kSedClassCount, static_cast<size_t>(days) * paths);
    for (int p = 0; p < paths; ++p)
        for (int k = 0; k < classes; ++k) {
            const int g = SedClassReportGroup(approach, k);
            if (g < 0) continue;
            const std::vector<double> f = DayColumn(shares, p + P * k, days, kFraction);
            // Adds straight into the output values; no delivery is needed, as several classes of
            // one group simply sum.
            std::vector<double>& sum = out.values[g];
            for (int d = 0; d < days; ++d)
                if (f[d] != kNoValueFloat) sum[d + static_cast<size_t>(days) * p] += f[d];
        }
    // Passes the finished sums through Set, since adding in place skipped its check for non-finite
    // values.
    for (int g = 0; g < kSedClassCount; ++g)
        for (size_t i = 0; i < out.values[g].size(); ++i) out.Set(g, i, out.values[g][i]);
    ReportBad(slope, out.bad);
    return out.Write();
}
