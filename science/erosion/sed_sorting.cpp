// The size-class split of newly detached sediment along a sediment path.
#include "science/erosion/sed_sorting.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>

#include "framework/catalog/attr.h"
#include "framework/util/message.h"
#include "framework/util/text_helpers.h"
#include "science/common/seg_state.h"
#include "science/common/values.h"

namespace {

constexpr double kUnitPlot = 72.6;                      // ft
constexpr double kAdjustLength = 0.8202099737532809;  // ft (0.25 m)

bool Positive(double x) {
    return x > kZeroBelow;
}

/// The first-segment sorting for a detachment D over a segment whose bottom lies at xb with the
/// capacity Tcb there.
void SortFirstSegment(const CSegStuff& st, double detachment, double xb, double capacityBottom,
                      std::vector<double>& sorted) {
    // A detachment below kZeroBelow leaves all classes at 0, already sized to the class count.
    const int n = st.classCount;
    sorted.assign(static_cast<size_t>(n > 0 ? n : 0), 0.0);
    if (detachment < kZeroBelow) return;
    const double ri = st.interrillDetachRate, gradient = st.transportGradient, sigma = st.dischargeGradient;
    // The detached fractions are used unsorted when the older sorting already has an incoming
    // load, or when the interrill rate does not exceed the capacity gradient.
    const bool keep = (st.newSorting == 0 && st.loadIn >= kZeroBelow) || !(ri > gradient);
    if (keep) {
        for (int i = 0; i < n; ++i) sorted[i] = st.classDetachedFraction[i];
        return;
    }
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double f = st.classDetachedFraction[i];
        const double phi = Positive(sigma) ? st.classFallVelocity[i] * st.depositionCoeff / sigma : 0;
        // Faster-settling classes get less. With f = 0.2, a bottom capacity of 5, a gradient of
        // 0.02, an interrill rate of 0.05 and xb = 100, phi = 1 gives 0.2 * (5 + 1.5) = 1.3 and
        // phi = 3 gives 1.15.
        double mass = Positive(sigma) && Positive(phi) ? f * (capacityBottom - (gradient - ri) * xb / (1 + phi))
                                                       : f * detachment;
        // Also turns NaN into 0, so one class cannot spoil the total.
        if (!(mass > 0)) mass = 0;
        sorted[i] = mass;
        total += mass;
    }
    // No class keeps any mass: the detached fractions, so that the detachment is not lost.
    for (int i = 0; i < n; ++i) sorted[i] = Positive(total) ? sorted[i] / total : st.classDetachedFraction[i];
}

/// A portion attribute of the state's segment (column 0 for a slope built from cells).
double Portion(const CSegStuff& st, CAttr* attr) {
    const int column = st.approach == "SLOPE_APPROACH_BY_CELL" ? 0 : st.segment;
    return ValueAt(attr, column, nullptr, 0);
}

}  // namespace

void SedSortFirstSegment(const CSegStuff& state, std::vector<double>& sorted) {
    SortFirstSegment(state, state.detachment, state.bottom, state.transportBottom, sorted);
}

// Sorts the sediment on the unit plot, takes the rill part out to get the interrill composition,
// and mixes that with the unsorted rill part in the segment's own proportions.
void SedSortNew(const CSegStuff& state, std::vector<double>& sorted) {
    const int n = state.classCount > 0 ? state.classCount : 0;
    const double ru = state.unitPlotDetachRate;
    std::vector<double> plot;
    SortFirstSegment(state, std::max(0.0, std::min(ru, state.transportGradient) * kUnitPlot), kUnitPlot,
                     state.transportUnitPlot, plot);
    const double interrill = Portion(state, state.detachPortion[0]), rill = Portion(state, state.detachPortion[1]);
    const double plotInterrill = Portion(state, state.detachPortion[2]);
    const double plotRill = Portion(state, state.detachPortion[3]);
    sorted.assign(static_cast<size_t>(n), 0.0);
    // Both values are divisors below; without them the detached fractions stand as they are.
    if (!Positive(plotInterrill) || !Positive(ru)) {
        for (int i = 0; i < n; ++i) sorted[i] = state.classDetachedFraction[i];
        return;
    }
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const double f = state.classDetachedFraction[i];
        // With a plot share of 0.3, f = 0.2, ru = 1 and plot portions of 0.4 rill and 0.6
        // interrill, this is (0.3 - 0.08) / 0.6 = 0.367.
        const double share = std::max(0.0, ru * (plot[i] - f * plotRill) / plotInterrill);
        // Continuing with equal portions of 0.5 and a point rate of 1, the class gets 0.183 + 0.1
        // = 0.283. The factor of point rate over ru is the same for all classes and drops out when
        // the shares are normalised.
        sorted[i] = std::max(0.0, (share * interrill + ru * f * rill) * state.pointDetachRate / ru);
        if (sorted[i] != kNoValueFloat) total += sorted[i];
    }
    for (int i = 0; i < n; ++i) sorted[i] = Positive(total) ? sorted[i] / total : 0;
    std::vector<bool> marks(static_cast<size_t>(n), false);
    SedFractionAdjust(state, sorted, marks);
}

// Changes the fractions in place. A fraction grows only when the bottom lies above kAdjustLength,
// where lambda exceeds 1; further down only fractions above 1 are changed.
void SedFractionAdjust(const CSegStuff& state, std::vector<double>& fractions, std::vector<bool>& marks) {
    if (!Positive(state.bottom)) return;
    const int n = static_cast<int>(fractions.size());
    marks.resize(fractions.size(), false);
    const double lambda = kAdjustLength / state.bottom;
    for (int pass = 0; pass <= n; ++pass) {
        double total = 0, others = 0;
        for (int i = 0; i < n; ++i) {
            double& t = fractions[i];
            if (t * lambda > t) {
                t *= lambda;
                total += t;
            } else if (t > 1) {
                t = 1;
                // A marked fraction stays at 1 while the others are rescaled.
                marks[i] = true;
                total += 1;
            } else {
                others += t;
            }
        }
        // The usual way out: no fraction grew or had to be cut in this pass.
        if (!Positive(total)) return;
        if (!Positive(others)) {
            // Nothing left to take up the rest (every fraction grew): the fractions by their total.
            for (double& t : fractions) t /= total;
            return;
        }
        // The unmarked fractions share what is left of 1. For 1.2, 0.3 and 0.1, the first is cut
        // to 1, the scale is 0 and the others vanish; the next pass finds nothing to cut and
        // returns.
        const double scale = (1 - total) / others;
        for (int i = 0; i < n; ++i)
            if (!marks[i]) fractions[i] *= scale;
    }
    // Reached only when n + 1 passes were not enough; the fractions stay as the last pass left
    // them.
    AppMessageBox("MB_SED_FRACTION_ADJUST_BOUNDED", nullptr, nullptr, MSG_ONCE_PER_KEY, 0);
}
