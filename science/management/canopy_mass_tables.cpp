// VegBiomassCanopyTables and VegBiomassCanopySeries: the canopy-mass rows of a vegetation
// fitted from the peaks and low points of a mass or canopy series.
#include "science/management/canopy_mass_tables.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"
#include "framework/util/text_helpers.h"
#include "science/common/values.h"
#include "science/management/series_peaks.h"

namespace {

// Canopy grows with the 2/3 power of mass here, so the way back from canopy to mass uses the
// exponent 1.5.
constexpr double kTwoThirds = 2.0 / 3.0;
constexpr const char* kPeakDrop = "#RD:VEG_COEFF_OBJ_PTR:#RD:COEFF_EROVAN_MODEL_PTR:ERV_COEFF_PEAK_DROP";

/// x^e for a positive x, else 0 (a ratio of masses or canopies is never meant below 0).
double PowerOf(double x, double e) { return x > 0 ? std::pow(x, e) : 0; }

/// The peak finder's band of the vegetation (fraction); 0 when missing.
double PeakDrop(CSubObj* vegetation) {
    if (!vegetation) return 0;
    const double drop = GetParamFloat(kPeakDrop, vegetation, 0, 0, kVariantInterval, "U_FRACTION");
    // The no value must not reach the peak finder as a band, so it becomes 0.
    return drop == kNoValueFloat ? 0 : drop;
}

/// The growth date of a series index, counted from the first date. The series may be longer
/// than the dates: an index beyond them takes the last date.
int DayOf(CAttr* dates, int index) {
    const int n = dates ? dates->GetCount() : 0;
    if (n == 0) return 0;
    return dates->GetIntAt(std::clamp(index, 0, n - 1), 0) - dates->GetIntAt(0, 0);
}

/// The low point of peak k; 0 when the list has none for it.
int LowOf(const CIntArray& lows, int k) { return k < lows.GetSize() ? lows[k] : 0; }

bool IsFull(double canopy) { return FloatEqualTol(canopy, 100, -0.01); }

}  // namespace

void CanopyMassRows::RemoveAll() {
    startDays.RemoveAll();
    minDays.RemoveAll();
    c0.RemoveAll();
    b0.RemoveAll();
    c1.RemoveAll();
    b1.RemoveAll();
}

// Appends to all six arrays at once, because a row is found by the same index in each.
void CanopyMassRows::Add(int start, int low, double canopy0, double mass0, double canopy1, double mass1) {
    startDays.Add(start);
    minDays.Add(low);
    c0.Add(canopy0);
    b0.Add(mass0);
    c1.Add(canopy1);
    b1.Add(mass1);
}

void CanopyMassRows::RemoveAt(int row) {
    startDays.RemoveAt(row);
    minDays.RemoveAt(row);
    c0.RemoveAt(row);
    b0.RemoveAt(row);
    c1.RemoveAt(row);
    b1.RemoveAt(row);
}

// Finds the peaks, writes a starting row from the regrowth mass, then a row per peak, and last
// merges equal start days and joins the ends of a wrapping year. Old rows are dropped even when
// there is no peak.
void VegBiomassCanopyTables(const CFloatArray& series, CanopyMassRows& rows, bool mature, const CanopyMassFit& fit,
                            CSubObj* vegetation, CAttr* dates) {
    const double drop = PeakDrop(vegetation);
    CIntArray lows, peaks;
    SeriesPeaksAndTroughs(lows, peaks, series, drop);
    rows.RemoveAll();
    if (peaks.IsEmpty()) return;
    const double sc = fit.senesCanopy, zm = fit.senesMass, mc = fit.maxCanopy, mb = fit.maxBiomass;

    double regrowth = fit.regrowthMass;
    if (regrowth >= 0) {
        if (mature && !lows.IsEmpty()) {
            // A peak on the first day has no low point before it, so the next peak is the one
            // compared. With peaks 0 and 40 and a first low at 15, the mass at 15 caps the
            // regrowth.
            const int firstPeak = peaks[0] == 0 && peaks.GetSize() >= 2 ? peaks[1] : peaks[0];
            if (lows[0] < firstPeak) regrowth = std::min(regrowth, series[lows[0]]);
        }
        // Both points sit at the same fraction of their maxima. With regrowth/zm = 0.125 the power
        // gives 0.25, so sc 40 and mc 80 give canopies 10 and 20, and mb 4000 gives an upper mass
        // of 500.
        const double upper = zm > kZeroBelow ? mb * regrowth / zm : mb;
        rows.Add(0, 0, zm > kZeroBelow ? sc * PowerOf(regrowth / zm, kTwoThirds) : 0, regrowth,
                 mb > kZeroBelow ? mc * PowerOf(upper / mb, kTwoThirds) : 0, upper);
    } else {
        rows.Add(0, 0, 0, 0, mc, mb);
    }

    bool wraps = false;
    double maxC0 = 0, maxC1 = 0, maxB1 = 0;
    for (int k = 0; k < peaks.GetSize(); ++k) {
        const int p = peaks[k];
        const double w = series[p];
        // The year wraps only when a mature stand peaks on the first day and ends with more mass
        // than it began with.
        if (k == 0 && p == 0 && mature) wraps = series[series.GetSize() - 1] > series[0];
        const double peakCanopy = mb > kZeroBelow ? mc * PowerOf(w / mb, kTwoThirds) : 0;
        double lowCanopy = 0, mass = mb;
        if (fit.senescedMass > 0.0001 && mb > kZeroBelow) {
            // The peak's share of the maximum biomass is applied to the senesced mass: w 2000 of
            // mb 4000 with zm 1000 gives 500. Without senescence the low point stays at canopy 0
            // and mass mb.
            mass = w / mb * zm;
            lowCanopy = mc * PowerOf(mass / mb, kTwoThirds);
        }
        // The starting row added above guarantees a previous row to read. This floor and the
        // running maxima below keep a lower later peak from lowering the values.
        if (mb > kZeroBelow) mass = std::max(mass, rows.b0[rows.GetSize() - 1]);
        maxC0 = std::max(maxC0, lowCanopy);
        maxC1 = std::max(maxC1, peakCanopy);
        maxB1 = std::max(maxB1, w);
        rows.Add(DayOf(dates, p), DayOf(dates, LowOf(lows, k)), maxC0, mass, maxC1, maxB1);
    }

    // Rows that start on the same day keep the later one; the last two are never compared.
    for (int j = 0; j < rows.GetSize() - 2;) {
        // After a removal j stays, since the next row has moved into its place. Start days 0, 0,
        // 60 become 0, 60.
        if (rows.startDays[j] == rows.startDays[j + 1])
            rows.RemoveAt(j);
        else
            ++j;
    }
    // Done after the merge, so that row 0 is the row that was kept. The last row takes the lower
    // point of the first, and the first takes the upper point of the last.
    if (wraps) {
        const int last = rows.GetSize() - 1;
        rows.c0[last] = rows.c0[0];
        rows.b0[last] = rows.b0[0];
        rows.c1[0] = rows.c1[last];
        rows.b1[0] = rows.b1[last];
    }
}

// Works from canopy to mass, the reverse of VegBiomassCanopyTables. The starting row is written
// even without a peak, and there are no running maxima, merging of equal days or wrapping.
void VegBiomassCanopySeries(CAttr* canopy, CanopyMassRows& rows, const CanopyMassFit& fit, CSubObj* vegetation,
                            CAttr* dates) {
    const double drop = PeakDrop(vegetation);
    CIntArray lows, peaks;
    AttrSeriesToArrays(canopy, lows, drop, peaks);
    rows.RemoveAll();
    CFloatArray cover;
    if (canopy) cover.ReadAttr(canopy, "U_PERCENT");
    const double sc = fit.senesCanopy, zm = fit.senesMass, mc = fit.maxCanopy, mb = fit.maxBiomass;

    if (fit.regrowthMass >= 0) {
        const double low = zm > kZeroBelow ? sc * PowerOf(fit.regrowthMass / zm, kTwoThirds) : 0;
        const double high = sc > kZeroBelow ? low / sc * mc : mc;
        rows.Add(0, 0, low, fit.regrowthMass, high, mc > kZeroBelow ? mb * PowerOf(high / mc, 1.5) : 0);
    } else {
        rows.Add(0, 0, 0, 0, mc, mb);
    }

    if (fit.senescedMass < 0.0001) {
        // A plateau of full cover splits at its day of largest root mass.
        CAttr* roots = vegetation ? GetParam("ROOT_MASS", vegetation) : nullptr;
        // The root scan stops at the shorter of the cover and the dates.
        const int end = std::min(cover.GetSize(), dates ? dates->GetCount() : 0);
        for (int k = 0, found = peaks.GetSize(); k < found; ++k) {
            const int p = peaks[k];
            if (!IsFull(cover[p])) continue;
            // If no root mass above 0 is found the split falls on the peak itself; on a tie the
            // earliest day wins.
            int q = p;
            double largest = 0;
            for (int i = p; i < end && IsFull(cover[i]); ++i) {
                const double root = ValueAt(roots, i, "U_POUND_P_AC", 0);
                if (root > largest) {
                    largest = root;
                    q = i;
                }
            }
            // Read before the next line overwrites it. A peak at 30 with low 90 and the largest
            // roots at 45 becomes peak 30 with low 45, then peak 45 with low 90.
            const int oldLow = LowOf(lows, k);
            lows.SetAtGrow(k, q);
            peaks.InsertAt(k + 1, q);
            lows.InsertAt(k + 1, oldLow);
            // Steps over the inserted peak, which would otherwise be split again.
            ++k;
        }
    }

    bool firstFull = true;
    for (int k = 0; k < peaks.GetSize(); ++k) {
        const int p = peaks[k];
        const double c = p < cover.GetSize() ? cover[p] : 0;
        const double b1 = mc > kZeroBelow ? mb * PowerOf(c / mc, 1.5) : 0;
        const int start = DayOf(dates, p), low = DayOf(dates, LowOf(lows, k));
        if (fit.senescedMass > 0.0001) {
            // The low canopy keeps the peak's share of the maximum: c 40 of mc 80 with sc 40 gives
            // 20, and its mass is zm times 0.5 to the power 1.5, about 0.354 zm.
            const double c0 = mc > kZeroBelow ? c / mc * sc : 0;
            rows.Add(start, low, c0, sc > kZeroBelow ? zm * PowerOf(c0 / sc, 1.5) : mb, c, b1);
        } else if (IsFull(c)) {
            // The first full peak runs from 100 percent at zm to the maximum point; later ones
            // have both points at the maximum.
            rows.Add(start, low, firstFull ? 100 : mc, firstFull ? zm : mb, mc, mb);
            firstFull = false;
        } else {
            rows.Add(start, low, 0, mb, c, b1);
        }
    }
}
