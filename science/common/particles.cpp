// Particle physics and sediment classes of the daily science.
#include "science/common/particles.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>
#include <numeric>

#include "framework/catalog/attr.h"
#include "framework/util/exceptions.h"
#include "science/common/seg_state.h"
#include "science/common/seg_day_helpers.h"

namespace {

constexpr double kGravity = 32.174;     // ft/s^2
constexpr double kViscosity = 1.21e-5;  // ft^2/s, water
constexpr double kFootPerMm = 0.0032808398950131237;
// Equal to the first entry of kDragX, so the table takes over exactly where Stokes' law ends.
// Changing one without the other opens a step or an extrapolated stretch in the velocity.
constexpr double kStokesLimit = 0.024;  // dimensionless size below which Stokes' law holds
constexpr int kMaxBoundDoublings = 40;  // 2.5 mm x 2^40: far beyond any particle

/// The drag table: dimensionless size X against particle Reynolds number. Up to Re = 1 it is
/// Stokes' law (X = 24 Re), so that the velocity runs on without a step from the Stokes range
/// and no particle falls faster than creeping flow allows.
constexpr double kDragX[] = {0.024, 0.24, 2.4, 24, 420, 11000, 480000, 4e7, 4.8e9};
constexpr double kDragRe[] = {0.001, 0.01, 0.1, 1, 10, 100, 1000, 10000, 100000};
constexpr int kDragPoints = 9;

// Indexed by class. The first three entries pair with kPrimaryDiameter, and SedBinLadder takes
// entries 3 and 4 for its aggregate bins.
constexpr double kClassGravity[kSedClassCount] = {2.6, 2.65, 2.65, 1.8, 1.6};
constexpr double kPrimaryDiameter[3] = {0.002, 0.01, 0.2};  // mm

bool Positive(double x) {
    return x > kZeroBelow;
}

void RequireSize(const CFloatArray& array, int n) {
    // Callers check before they write, so a short array raises the exception with the outputs
    // still as they were.
    if (array.GetSize() < n) throw CInvalidArgException("array shorter than the sediment classes");
}

/// Reynolds number of the dimensionless size on the log-log drag table.
double DragReynolds(double x) {
    // The search stops at the last segment, so a size beyond the table runs on along that
    // segment's slope. For x = 100.4, the geometric middle of 24 and 420, k is 4, t is 0.5 and the
    // result is the square root of 10, about 3.16.
    int k = 1;
    while (k < kDragPoints - 1 && kDragX[k] < x) ++k;
    double t = (std::log(x) - std::log(kDragX[k - 1])) / (std::log(kDragX[k]) - std::log(kDragX[k - 1]));
    return std::exp(std::log(kDragRe[k - 1]) + t * (std::log(kDragRe[k]) - std::log(kDragRe[k - 1])));
}

}  // namespace

// The table gives a Reynolds number, which is turned back into a velocity by viscosity over
// diameter. Sand of gravity 2.65 and 0.2 mm (6.56e-4 ft) has x = 137, Reynolds number 4.05 and
// falls at about 0.075 ft/s.
double ParticleFallVelocity(double specificGravity, double diameter) {
    double x = 4.0 / 3.0 * kGravity * (specificGravity - 1) * diameter * diameter * diameter /
               (kViscosity * kViscosity);
    // This branch also takes a zero diameter and a gravity of 1 or less, where x is 0 or negative.
    // The logarithm and the division by the diameter below therefore never meet them.
    if (x < kStokesLimit) return kGravity * (specificGravity - 1) * diameter * diameter / (18 * kViscosity);
    return DragReynolds(x) * kViscosity / diameter;
}

double ParticleDiameterForFallVelocity(double velocity, double specificGravity) {
    // The upper bound doubles from 2.5 mm until its particle falls at least as fast as the
    // velocity sought (a bounded number of times, for a velocity no particle reaches).
    double low = 0, high = 2.5, mid = 0;
    for (int doubling = 0; doubling < kMaxBoundDoublings; ++doubling) {
        // Written as a negated comparison so that a velocity that is not a number ends the
        // doubling at once.
        if (!(velocity > ParticleFallVelocity(specificGravity, high * kFootPerMm))) break;
        high *= 2;
    }
    // Each step halves the bracket, so the fifteenth midpoint lies within high / 2^15 of the
    // answer, about 0.00008 mm for a bound of 2.5 mm. A velocity of 0 ends at that smallest
    // midpoint, not at 0.
    for (int step = 0; step < 15; ++step) {
        mid = (low + high) / 2;
        double tried = ParticleFallVelocity(specificGravity, mid * kFootPerMm);
        // The tolerance is multiplied out instead of divided by the velocity, so a velocity of 0
        // causes no division by zero.
        if (std::fabs(velocity - tried) * 100 <= std::fabs(velocity) * 0.01) break;
        if (velocity > tried)
            low = mid;
        else
            high = mid;
    }
    return mid;
}

void SedClassDefaults(double clayPercent, CFloatArray& gravities, CFloatArray& velocities,
                      CFloatArray& diameters) {
    RequireSize(gravities, kSedClassCount);
    RequireSize(velocities, kSedClassCount);
    RequireSize(diameters, kSedClassCount);
    double c = clayPercent / 100;
    for (int i = 0; i < 3; ++i) diameters[i] = kPrimaryDiameter[i];
    // The pieces meet at their limits: 0.03 mm at 25 % clay and 0.1 mm at 60 %, with 40 % giving
    // 0.03 + 0.2 * 0.15 = 0.06 mm. The large aggregate below likewise starts from 0.3 mm at 15 %.
    diameters[3] = c <= 0.25 ? 0.03 : c < 0.6 ? 0.03 + 0.2 * (c - 0.25) : 0.1;
    diameters[4] = c > 0.15 ? 2 * c : 0.3;
    for (int i = 0; i < kSedClassCount; ++i) {
        // The gravity is stored first because the velocity on the next line is computed from the
        // stored entry; 304.8 turns the diameter from mm into feet.
        gravities[i] = kClassGravity[i];
        velocities[i] = ParticleFallVelocity(gravities[i], diameters[i] / 304.8);
    }
}

void SedClassDistribution(double sandPercent, double siltPercent, double clayPercent, double organicPercent,
                          CFloatArray& fractions, CFloatArray& clay, CFloatArray& silt, CFloatArray& sand,
                          CFloatArray& organic) {
    // The length of fractions alone chooses between five and seven entries. Six count as five, and
    // with seven the other four arrays must hold seven as well.
    const int n = fractions.GetSize() >= 7 ? 7 : kSedClassCount;
    for (const CFloatArray* array : {&fractions, &clay, &silt, &sand, &organic}) RequireSize(*array, n);
    const double c = clayPercent / 100, t = siltPercent / 100, s = sandPercent / 100;
    // Organic matter follows the clay of each class. The fixed ratio matters for a soil without
    // clay, since the primary clay class still has a clay content of 1.
    const double omPerClay = clayPercent > 0 ? organicPercent / clayPercent : 0.02;
    double f[kSedClassCount] = {0.26 * c, 0, s * std::pow(1 - c, 5),
                                c <= 0.25 ? 1.8 * c
                                : c < 0.5 ? 0.45 - 0.6 * (c - 0.25)
                                          : 0.6 * c,
                                0};
    double cl[kSedClassCount] = {1, 0, 0, c + t > 0 ? c / (c + t) : 0, 0};
    double si[kSedClassCount] = {0, 1, 0, c + t > 0 ? t / (c + t) : 0, 0};
    double sa[kSedClassCount] = {0, 0, 1, 0, 0};
    // Each pass rebuilds silt and large aggregates from the current small aggregates, derives the
    // large aggregates' make-up, and corrects the small aggregates when that make-up holds too
    // little clay. The loop is needed because the correction uses the primary silt of the pass
    // before.
    for (int pass = 0; pass < 10; ++pass) {
        f[1] = t - f[3];
        // Small aggregates may not claim more silt than the soil has. With 20 % clay and 10 %
        // silt, f[3] starts at 0.36 and f[1] at -0.26; they become 0.0999 and 0.0001.
        if (f[1] < 0) {
            f[1] = 1e-4;
            f[3] = std::max(0.0, t - f[1]);
        }
        double f4 = 1 - f[0] - f[1] - f[2] - f[3];
        f[4] = f4;
        if (f4 <= 0) {
            // Not a true normalisation, and kept so: pure sand keeps 1.0001 / 1.01 of its load.
            f[4] = 1e-4;
            // f4 is 0 or below here, so the divisor is at least 1.01, and f[4] stays positive for
            // the three divisions that follow.
            for (double& fi : f) fi /= std::fabs(f4) + 1.01;
        }
        // The large aggregates receive whatever clay, silt and sand the other classes leave over;
        // the clamp keeps each content a fraction when that remainder is negative or too large.
        cl[4] = std::clamp((c - f[0] - cl[3] * f[3]) / f[4], 0.0, 1.0);
        si[4] = std::clamp((t - f[1] - si[3] * f[3]) / f[4], 0.0, 1.0);
        sa[4] = std::clamp((s - f[2]) / f[4], 0.0, 1.0);
        // For 40 % sand, 40 % silt and 20 % clay the first pass gives cl[4] = 0.067, below the
        // limit of 0.095, and f[3] is cut from 0.36 to 0.301. The second pass gives 0.114 and ends
        // the loop.
        if (cl[4] >= 0.95 * 0.5 * c) break;
        cl[4] = 0.5 * c;
        f[3] = 0;
        // Solves the clay balance for f[3] with the large aggregates held at half the soil's clay
        // content: c = f[0] + cl[3] f[3] + cl[4] times the rest. Without a richer small aggregate
        // there is no positive divisor, and f[3] stays 0.
        if (cl[3] - cl[4] > 0) f[3] = (c - cl[4] - f[0] + cl[4] * (f[1] + f[0] + f[2])) / (cl[3] - cl[4]);
    }
    for (int i = 0; i < kSedClassCount; ++i) {
        fractions[i] = f[i];
        clay[i] = cl[i];
        silt[i] = si[i];
        sand[i] = sa[i];
        organic[i] = cl[i] * omPerClay;
    }
    if (n < 7) return;
    // Both extra entries receive the same mixture, that of the three primary classes together,
    // weighted by their fractions.
    const double primary = f[0] + f[1] + f[2];
    for (int i = 5; i < 7; ++i) {
        fractions[i] = 0;
        clay[i] = primary > 0 ? f[0] / primary : 0;
        silt[i] = primary > 0 ? f[1] / primary : 0;
        sand[i] = primary > 0 ? f[2] / primary : 0;
        organic[i] = clay[i] * omPerClay;
    }
}

double SedBinRatio(int bins) {
    // The bins above the third divide a velocity range of just under a factor of 1000 into equal
    // ratios: 13 bins give ten steps of about 1.995 each.
    return bins > 3 ? std::pow(std::nextafter(1000.0, 0.0), 1.0 / (bins - 3)) : 0;
}

int SedBinIndex(int classIndex, double velocity, int bins, bool byBin) {
    int bin = classIndex;
    if (byBin && classIndex > 2) {
        bin = 3;
        const double ratio = SedBinRatio(bins);
        // A velocity at or below the lowest one, or a ladder without aggregate bins, leaves the
        // class at bin 3 before the final cap.
        if (ratio > 0 && velocity > kSedBinLowestVelocity) {
            const double steps = std::floor(std::log(velocity / kSedBinLowestVelocity) / std::log(ratio));
            // With 13 bins, 0.01 ft/s is 10.16 times the lowest velocity, or 3.36 steps, and lands
            // in bin 6. The steps are capped before the cast because a huge or infinite value
            // would not fit an int.
            bin = 3 + static_cast<int>(std::min(steps, static_cast<double>(bins)));
        }
    }
    return std::min(bin, bins - 1);
}

double SedBinFallVelocity(int bin, int bins) {
    if (bin < 3) return ParticleFallVelocity(kClassGravity[bin], kPrimaryDiameter[bin] / 304.8);
    // The half step places the velocity between the bin's two edges on the logarithmic scale: bin
    // 6 of 13 gets 9.843e-4 * 1.995^3.5, about 0.011 ft/s.
    return kSedBinLowestVelocity * std::pow(SedBinRatio(bins), bin - 3 + 0.5);
}

SedBin SedBinLadder(int bin, int bins) {
    SedBin entry;
    entry.fallVelocity = SedBinFallVelocity(bin, bins);
    if (bin < 3) {
        entry.diameter = kPrimaryDiameter[bin];
        entry.gravity = kClassGravity[bin];
        return entry;
    }
    // The gravity must be known before the search, as the same velocity belongs to a larger
    // diameter when the particle is lighter.
    entry.gravity = kClassGravity[SedBinReportClass(bin)];
    entry.diameter = ParticleDiameterForFallVelocity(entry.fallVelocity, entry.gravity);
    return entry;
}

int SedBinReportClass(int bin) {
    // The limit of 12 does not move with the length of the ladder, so a ladder of 13 bins or fewer
    // has no large-aggregate bin.
    return bin < 3 ? bin : bin <= 12 ? 3 : 4;
}

double SedSpecificSurfaceArea(double clay, double silt, double sand, double organic) {
    // With clay 0.2, silt 0.4, sand 0.4 and organic matter 0.02 the mineral part gives 5.62 / 1.02
    // = 5.5 and the organic part 11.6, together about 17.1.
    return (20 * clay + 4 * silt + 0.05 * sand) / (1 + organic) + organic * 1000 / 1.73;
}

namespace {

/// The day's value of an attribute of the record: at the combination's management day with
/// the cell approach, else at (day, segment).
double RecordDayValue(const CSegStuff& record, CAttr* attr, const char* unit) {
    if (record.approach == "SLOPE_APPROACH_BY_CELL") {
        // A negative management-day index is read as the first management day.
        int manDay = std::max(0, ComboManDayIndex(record.owner, record.dayIndex));
        return attr->GetFloat(manDay, 0, kVariantInterval, unit);
    }
    return attr->GetFloat(record.dayIndex, record.segment, kVariantInterval, unit);
}

}  // namespace

void SedBinFallVelocities(CSegStuff& record, bool keepPortions) {
    // The portions are summed below and so must start from 0. binFallVelocity is not cleared: a
    // bin that receives no class keeps the velocity it held.
    std::fill(record.binDetachedFraction.begin(), record.binDetachedFraction.end(), 0.0);
    if (keepPortions) std::fill(record.binLoad.begin(), record.binLoad.end(), 0.0);
    const bool byBin = record.sedimentApproach.Choice() == CSegStuff::kByBin;
    const int bins = record.slotCount;
    constexpr double kMascGravity[2] = {1.8, 1.6};
    for (int j = 0; j < record.classCount; ++j) {
        double fraction = record.classDetachedFraction[j];
        double velocity = record.classFallVelocity[j];
        // Entries 0 to 6 of mascTopLayer replace the class fractions. Entries 7 and 8 hold the
        // diameters of classes 5 and 6, in feet, from which their velocities are recomputed; the
        // lower classes keep their own velocity.
        if (record.masc && j < 7 && record.mascTopLayer[j]) {
            fraction = RecordDayValue(record, record.mascTopLayer[j], "U_FRACTION");
            if (j >= 5 && record.mascTopLayer[j + 2])
                velocity = ParticleFallVelocity(kMascGravity[j - 5],
                                                RecordDayValue(record, record.mascTopLayer[j + 2], "U_FOOT"));
        }
        // A class with a clearly negative fraction is passed over entirely, so it does not set its
        // bin's velocity either.
        if (fraction < -kZeroBelow) continue;
        // By segment a class is its own bin (SedBinIndex without the ladder).
        const int bin = byBin ? SedBinIndex(j, velocity, bins, true) : std::min(j, bins - 1);
        record.binDetachedFraction[bin] += fraction;
        // When several classes share a bin their fractions add up, but the velocity is that of the
        // last class placed there.
        record.binFallVelocity[bin] = velocity;
        if (keepPortions) record.binLoad[bin] = record.binDetachedFraction[bin];
    }
}

// By bin, the segment and both arrays are not used: the portions come from binDetachedFraction,
// which SedBinFallVelocities must have filled before. By segment, class 3 of segment 2 goes to
// slot 13.
void SedApproachCopy(CSegStuff& record, int segment, const CFloatArray& values, const CFloatArray& portions) {
    if (record.sedimentApproach.Choice() == CSegStuff::kBySegment) {
        for (int i = 0; i < kSedClassCount; ++i) {
            record.slotFallVelocity[kSedClassCount * segment + i] = values[i];
            record.slotDiameter[kSedClassCount * segment + i] = portions[i];
        }
    } else if (record.sedimentApproach.Choice() == CSegStuff::kByBin) {
        // The ladder of a bin count, kept for the next segment and day of the same count.
        thread_local std::vector<double> ladder;
        // The length serves as the key of the kept ladder, which is enough because a bin's
        // velocity depends only on its index and the bin count. Each thread has its own copy, so
        // no lock is needed.
        if (static_cast<int>(ladder.size()) != record.slotCount) {
            ladder.resize(record.slotCount);
            for (int i = 0; i < record.slotCount; ++i) ladder[i] = SedBinFallVelocity(i, record.slotCount);
        }
        for (int i = 0; i < record.slotCount; ++i) {
            record.slotFraction[i] = record.binDetachedFraction[i];
            record.slotFallVelocity[i] = ladder[i];
        }
    }
}

void SedBinsWeightedMeans(const CSegStuff& record, double& smallMean, double& largeMean) {
    double weight[2] = {0, 0}, weighted[2] = {0, 0};
    const int bins = std::min(record.binLoad.GetSize(), record.binDiameter.GetSize());
    for (int i = 3; i < bins; ++i) {
        double w = record.binLoad[i], y = record.binDiameter[i];
        // The negated test also drops values that are not numbers. Loads 2 and 1 with diameters
        // 0.03 and 0.06 in bins 3 and 4 give a small mean of 0.04.
        if (!(w > 0 && y > 0)) continue;
        int part = SedBinReportClass(i) == 3 ? 0 : 1;
        weight[part] += w;
        weighted[part] += w * y;
    }
    smallMean = weight[0] > 0 && weighted[0] > 0 ? weighted[0] / weight[0] : 0;
    largeMean = weight[1] > 0 && weighted[1] > 0 ? weighted[1] / weight[1] : 0;
}

// The fractions should add up to 1: the result is 1 minus the trapped share of the load, so any
// load outside the classes counts as passing.
double ImpoundmentTrapClasses(CFloatArray& fractions, const CFloatArray& velocities, double load,
                              double settlingIndex) {
    if (!(load > 0) || !(settlingIndex > 0)) return 1;
    RequireSize(velocities, fractions.GetSize());
    const double k = std::exp(0.0973 * settlingIndex);
    CFloatArray passing(fractions.GetSize());
    double passed = 0, trapped = 0;
    for (int i = 0; i < fractions.GetSize(); ++i) {
        double classLoad = fractions[i] * load;
        if (!(classLoad > 0)) continue;
        double exponent = k * velocities[i];
        // Passing falls exponentially with fall velocity. At the index 97.6706 k is about 13400,
        // so silt of 2.62e-4 ft/s has an exponent of 3.5 and about 3 % passes. From 700 on the
        // class counts as fully trapped.
        passing[i] = exponent >= 700 ? 0 : classLoad * std::exp(-exponent);
        passed += passing[i];
        trapped += classLoad - passing[i];
    }
    // When nothing passes there is no composition to form, and the fractions keep their incoming
    // values.
    if (passed > 0)
        for (int i = 0; i < fractions.GetSize(); ++i) fractions[i] = passing[i] / passed;
    return 1 - trapped / load;
}

double ChannelDepositionRatio(double load, CFloatArray& fractions, const CFloatArray& velocities,
                              double grade, double discharge) {
    // The grade is held to at least 0.01 percent, so a flat or negative slope still gives a small
    // positive capacity.
    const double capacity =
        discharge < kZeroBelow
            ? 0
            : 96670.25 * std::pow(std::sin(std::atan(std::max(grade, 0.01) / 100)), 1.16) * discharge;
    // A load within the capacity passes whole, with its fractions unchanged.
    if (load < capacity || !(load > 0) || !(discharge > 0)) return 1;
    RequireSize(velocities, fractions.GetSize());
    const int n = fractions.GetSize();
    CFloatArray remaining(n);
    double deposited = 0, remainingSum = 0;
    for (int i = 0; i < n; ++i) {
        if (!Positive(fractions[i] * load)) continue;
        double phi = velocities[i] * 111.11111111111111 / discharge;
        // Only the excess over the capacity can settle. A velocity of 0.009 at discharge 1 gives
        // phi = 1, so half settles: with load 10, capacity 4 and fraction 0.5, d is 1.5 and 3.5
        // remains.
        double d = phi / (phi + 1) * fractions[i] * (load - capacity);
        remaining[i] = fractions[i] * load - d;
        deposited += d;
        remainingSum += remaining[i];
    }
    const double channelRatio = 1 - deposited / load;
    // The pond works on a copy because ImpoundmentTrapClasses overwrites its fractions. Ratio and
    // composition are then taken from the same alternative, the pond on a tie.
    CFloatArray pond(fractions);
    const double pondRatio = ImpoundmentTrapClasses(pond, velocities, load, 97.6706);
    if (channelRatio > pondRatio) {
        for (int i = 0; i < n; ++i) fractions[i] = remainingSum > 0 ? remaining[i] / remainingSum : 0;
        return channelRatio;
    }
    fractions = pond;
    return pondRatio;
}

double CurveNumberRunoff(double depth, double abstractionCoeff, double curveNumber) {
    const double retention = 1000 / curveNumber - 10;
    const double excess = depth - abstractionCoeff * retention;
    // For 3 in, coefficient 0.2 and curve number 80, retention is 2.5, excess is 2.5 and the
    // runoff 6.25 / 5 = 1.25 in. A storm below the abstraction returns the shortfall as a negative
    // number, which StormRunoffDepthCN passes on.
    return excess > 0 ? excess * excess / (excess + retention) : excess;
}

namespace {
constexpr double kErosivityPerDepth = 0.127, kDepthExponent = 0.662;
}  // namespace

double StormDepthOfErosivity(double erosivity) {
    // An erosivity of 10 gives 1.27^0.662, about 1.17 in.
    return std::pow(kErosivityPerDepth * erosivity, kDepthExponent);
}

double ErosivityOfStormDepth(double depth) {
    return std::pow(depth, 1 / kDepthExponent) / kErosivityPerDepth;
}

double StormRunoffDepthCN(double erosivity, double abstractionCoeff, double curveNumber) {
    // The curve number is tested here because CurveNumberRunoff divides by it.
    if (!(erosivity > 0.001) || curveNumber < kZeroBelow) return 0;
    return CurveNumberRunoff(StormDepthOfErosivity(erosivity), abstractionCoeff, curveNumber);
}

double NormalDeviateApprox(double p) {
    // The formula serves the lower tail only; the other half follows by symmetry. For p = 0.975, q
    // is 0.025, t is 2.716 and the result about 1.96, while p = 0.025 gives -1.96.
    const double q = p < 0.5 ? p : 1 - p;
    const double t = std::sqrt(-2 * std::log(q));
    const double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                             (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p < 0.5 ? -z : z;
}

void AggSizeDistributionFit(bool fromClassTwo, const CFloatArray& fractions, const CFloatArray& diameters,
                            double& slope, double& intercept, int* keptClasses) {
    RequireSize(diameters, fractions.GetSize());
    const int n = fractions.GetSize();
    // A size distribution has a handful of classes: they are ordered and fitted in buffers on
    // the stack, so the many fits of a daily run allocate nothing.
    constexpr int kInline = 16;
    int inlineOrder[kInline];
    double inlineZ[kInline], inlineX[kInline];
    std::vector<int> heapOrder;
    std::vector<double> heapZ, heapX;
    int* order = inlineOrder;
    double* zs = inlineZ;
    double* xs = inlineX;
    if (n > kInline) {
        heapOrder.resize(static_cast<size_t>(n));
        heapZ.resize(static_cast<size_t>(n));
        heapX.resize(static_cast<size_t>(n));
        order = heapOrder.data();
        zs = heapZ.data();
        xs = heapX.data();
    }
    // Ascending diameter, classes of equal diameter in their own order.
    for (int k = 0; k < n; ++k) {
        int j = k;
        for (; j > 0 && diameters[order[j - 1]] > diameters[k]; --j) order[j] = order[j - 1];
        order[j] = k;
    }
    const int first = fromClassTwo ? 2 : 3;
    int count = 0, points = 0;
    double before = 0;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        if (!(fractions[i] > 0)) continue;
        // The exceedance is taken at the middle of the class's mass: fractions 0.2, 0.3 and 0.5 in
        // ascending diameter give 0.9, 0.65 and 0.25.
        const double p = 1 - (before + fractions[i] / 2);
        // Added before the class filter, so the mass of classes left out of the fit still shifts
        // the exceedance of the coarser ones.
        before += fractions[i];
        if (i < first) continue;  // kept by class index, not by place in the order
        ++count;
        // p of 0 or 1 has no deviate: skipped like one outside [0, 1].
        if (!(p > 0 && p < 1)) continue;
        zs[points] = NormalDeviateApprox(p);
        xs[points] = std::log(diameters[i]);
        ++points;
    }
    if (keptClasses) *keptClasses = count;
    double zMean = 0, xMean = 0;
    if (count > 0) {
        for (int k = 0; k < points; ++k) {
            zMean += zs[k];
            xMean += xs[k];
        }
        zMean /= count;
        xMean /= count;
    }
    double cross = 0, square = 0;
    for (int k = 0; k < points; ++k) {
        cross += (zs[k] - zMean) * (xs[k] - xMean);
        square += (zs[k] - zMean) * (zs[k] - zMean);
    }
    // With a single point, or equal deviates, there is no spread to fit: the slope is 0 and the
    // intercept is the mean of the logarithms.
    slope = std::fabs(square) > kZeroBelow ? cross / square : 0;
    intercept = xMean - slope * zMean;
}

// A result of 0 can mean a match in the first entry, no match or no attribute; the caller cannot
// tell them apart. Entries are truncated before the comparison, so 3.9 matches 3.
int AttrCyclicIndexOf(int value, CAttr* attribute) {
    if (!attribute) return 0;
    for (int i = 0; i < attribute->GetCount(); ++i)
        if (static_cast<int>(attribute->GetFloatAt(i, kVariantInterval, nullptr)) == value) return i;
    return 0;
}
