// Size-class detachment results of segments: the daily detached class masses summed over the
// simulation and reported by the five size classes or by the bins.
#include "science/erosion/detach_results.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/core/sub_obj.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/erosion/sed_classes.h"
#include "science/common/day_columns.h"
#include "science/common/particles.h"

namespace {

// Turns daily detached mass into one portion, fall velocity, diameter and specific gravity per
// class and segment. FnSegSizeClassDetachResults reads the inputs and picks the path by
// SlopeSedSizeView: SegmentView folds the native classes together through NativeReportClass, while
// BinView sorts each day's mass by its fall velocity. Both fill one Results, whose Set screens the
// values, and the attributes are written from it at the end. The outputs are sized before Results
// is built, because their first dimension gives its row count.
constexpr int kOutputs = 4;
// Indexes kOutputNames, kOutputUnits and Results::values alike, so the order must match in all of
// them.
enum Output { kPortion, kFallVel, kDia, kSpecGrav };
constexpr const char* kOutputNames[kOutputs] = {"SEG_SIZE_CLASS_DETACH_PORTION", "SEG_SIZE_CLASS_DETACH_FALL_VEL",
                                                "SEG_SIZE_CLASS_DETACH_DIA", "SEG_SIZE_CLASS_DETACH_SPEC_GRAV"};
constexpr const char* kOutputUnits[kOutputs] = {"U_FRACTION", "U_M_P_SEC", "U_MM", nullptr};

/// Whether a detached mass counts (above the smallest normal float).
bool Counts(double value) { return value > kZeroBelow; }

/// The detachment outputs of the run as (class, segment) arrays, rows classes a segment.
struct Results {
    int rows = 0;
    std::vector<double> values[kOutputs];
    bool bad = false;
    Results(int rowCount, int segments) : rows(rowCount) {
        for (auto& v : values) v.assign(static_cast<size_t>(rowCount) * segments, 0.0);
    }
    // Drops a row the outputs have no room for; s is not checked. A value that is not finite
    // becomes the no value and marks the run, so one bad class does not stop the others.
    void Set(int output, int row, int s, double value) {
        if (row < 0 || row >= rows) return;
        if (!std::isfinite(value)) {
            bad = true;
            value = kNoValueFloat;
        }
        values[output][row + static_cast<size_t>(rows) * s] = value;
    }
};

/// The daily class inputs and their sizes.
struct DetachInputs {
    CAttr* mass = nullptr;
    CAttr* fallVel = nullptr;
    CAttr* dia = nullptr;
    // The days of segment s start at row rowsPerSegment x s, with one column per native class: at
    // 365 rows, segment 2 starts at row 730. Only the first days rows of each block are read.
    int days = 0, rowsPerSegment = 0, natives = 0;
};

/// The five reporting classes of segment s: their portions of its detached mass, their own
/// mass-weighted fall velocity and diameter, and the native specific gravity.
void SegmentView(const DetachInputs& in, CAttr* gravity, int s, Results& out) {
    double mass[kSedClassCount] = {}, velocity[kSedClassCount] = {}, diameter[kSedClassCount] = {};
    const int first = in.rowsPerSegment * s;
    for (int c = 0; c < in.natives; ++c) {
        const int t = NativeReportClass(c, in.natives);
        if (t < 0) continue;
        const std::vector<double> m = ColumnRows(in.mass, c, first, in.days, "U_POUND_P_FT");
        const std::vector<double> v = ColumnRows(in.fallVel, c, first, in.days, "U_M_P_SEC");
        const std::vector<double> dia = ColumnRows(in.dia, c, first, in.days, "U_MM");
        for (int d = 0; d < in.days; ++d) {
            // Skips a NaN mass as well, since the comparison fails, so that day's velocity and
            // diameter stay out of the sums.
            if (!Counts(m[d])) continue;
            mass[t] += m[d];
            // Weighted by mass and divided by the class's mass below: 2 lb at 0.01 and 6 lb at
            // 0.03 give 0.2 / 8 = 0.025.
            velocity[t] += v[d] * m[d];
            diameter[t] += dia[d] * m[d];
        }
    }
    double total = 0;
    for (double m : mass) total += m;
    for (int t = 0; t < kSedClassCount; ++t) {
        // Guards the divisions: a class without mass reports 0 for fall velocity and diameter.
        const bool own = Counts(total) && Counts(mass[t]);
        out.Set(kPortion, t, s, Counts(total) ? mass[t] / total : 0);
        out.Set(kFallVel, t, s, own ? velocity[t] / mass[t] : 0);
        out.Set(kDia, t, s, own ? diameter[t] / mass[t] : 0);
        // Read at row t and not weighted, even where further native classes were folded into t.
        out.Set(kSpecGrav, t, s, gravity ? gravity->GetFloat(t, s, kVariantInterval, nullptr) : 0);
    }
}

/// Every bin of segment s: its portion of the detached mass, the bin's own properties.
void BinView(const DetachInputs& in, const double* const bin[3], int bins, int s, Results& out) {
    std::vector<double> mass(static_cast<size_t>(bins), 0.0);
    const int first = in.rowsPerSegment * s;
    // Without bins the mass vector is empty, so nothing may be added to it.
    for (int c = 0; c < in.natives && bins > 0; ++c) {
        const std::vector<double> m = ColumnRows(in.mass, c, first, in.days, "U_POUND_P_FT");
        // Read in ft/s for the bin choice alone; the reported fall velocity is the bin's own, in
        // m/s. The choice is made per day, so one class can feed several bins.
        const std::vector<double> v = ColumnRows(in.fallVel, c, first, in.days, "U_FT_P_SEC");
        for (int d = 0; d < in.days; ++d)
            if (Counts(m[d])) mass[SedBinIndex(c, v[d], bins, true)] += m[d];
    }
    double total = 0;
    for (double m : mass) total += m;
    for (int b = 0; b < bins; ++b) {
        out.Set(kPortion, b, s, Counts(total) ? mass[b] / total : 0);
        // Set whether or not the bin received mass, unlike the classes of SegmentView.
        out.Set(kFallVel, b, s, bin[0][b]);
        out.Set(kDia, b, s, bin[1][b]);
        out.Set(kSpecGrav, b, s, bin[2][b]);
    }
}

}  // namespace

// The first classes keep their index, and that test wins; beyond them the last two of n join 3 and
// 4. With n = 8, class 6 gives 3, class 7 gives 4, and class 5 gives -1, which SegmentView leaves
// out of the total too.
int NativeReportClass(int c, int n) {
    if (c >= 0 && c < kSedClassCount) return c;
    if (c == n - 2) return 3;
    if (c == n - 1) return 4;
    return -1;
}

int FnSegSizeClassDetachResults(CAttr*, CSubObj* slope) {
    if (!slope) return 0;
    const SedSizeView view = SlopeSedSizeView(slope);
    DetachInputs in;
    in.mass = GetParam("SEG_SIM_DAY_SIZE_CLASS_DETACH_MASS", slope);
    in.fallVel = GetParam("SEG_SIM_DAY_SIZE_CLASS_DETACH_FALL_VEL", slope);
    in.dia = GetParam("SEG_SIM_DAY_SIZE_CLASS_DETACH_DIA", slope);
    CAttr* index = GetParam("SIM_DAY_BY_SEG", slope);
    CAttr* gravity = GetParam("SED_NATIVE_SPECIFIC_GRAV", slope);
    CAttr* binAttrs[3] = {GetParam("SLOPE_SIZE_CLASS_BIN_FALL_VEL", slope), GetParam("SLOPE_SIZE_CLASS_BIN_DIA", slope),
                          GetParam("SLOPE_SIZE_CLASS_BIN_SPEC_GRAV", slope)};
    in.days = GetParamSize("DAY_IN_SIM", slope);
    const int segments = GetParamSize("SEGMENT", slope);
    in.natives = GetParamSize("SLOPE_ADJ_NUM_PARTICLE_SIZE_CLASSES", slope);
    const int bins = GetParamSize("SED_BIN_NAMES", slope);
    // Leaves before any output is sized or written.
    if (view == SedSizeView::None) return 0;
    in.rowsPerSegment = index ? index->Dims().GetSize(0) : 0;
    // Keeps the class loops within the columns the mass array has.
    if (in.mass) in.natives = std::min(in.natives, in.mass->Dims().GetSize(1));

    CAttr* outputs[kOutputs];
    int rows = 0;
    for (int o = 0; o < kOutputs; ++o) {
        outputs[o] = SizedOutput(kOutputNames[o]);
        if (outputs[o]) rows = std::max(rows, outputs[o]->Dims().GetSize(0));
    }
    Results results(rows, segments > 0 ? segments : 0);
    if (view == SedSizeView::Segment) {
        for (int s = 0; s < segments; ++s) SegmentView(in, gravity, s, results);
    } else {
        const char* binUnits[3] = {"U_M_P_SEC", "U_MM", nullptr};
        std::vector<double> binValues[3];
        const double* bin[3];
        for (int k = 0; k < 3; ++k) {
            binValues[k].assign(static_cast<size_t>(bins > 0 ? bins : 0), 0.0);
            // Bins beyond the attribute's size, or of a missing attribute, keep 0.
            for (int b = 0; b < bins && binAttrs[k]; ++b)
                if (b < binAttrs[k]->GetSize()) binValues[k][b] = binAttrs[k]->GetFloat(b, 0, kVariantInterval, binUnits[k]);
            bin[k] = binValues[k].data();
        }
        for (int s = 0; s < segments; ++s) BinView(in, bin, bins, s, results);
    }
    // One message for the run, however many values were replaced; the outputs are still written.
    if (results.bad) AppMessageBox("MB_SED_RESULTS_NOT_FINITE", CSubObj::GetFilename(slope).c_str());
    int result = 0;
    for (int o = 0; o < kOutputs; ++o)
        if (outputs[o]) result |= WriteValues(outputs[o], results.values[o], kOutputUnits[o]);
    return result;
}
