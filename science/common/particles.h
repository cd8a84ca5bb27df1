// The particle physics and sediment classes shared by the daily science: settling velocity of a
// particle and its inverse, the five sediment classes of a soil (defaults and make-up from its
// texture), the fall-velocity bin ladder, trapping in ponded water and channels, the curve-number
// runoff of a storm given by its erosivity, a log-normal fit of a size distribution and an index
// search in an attribute. None is bound by the catalog. Lengths are feet, velocities ft/s and
// class diameters mm.
#pragma once
#include "framework/catalog/float_array.h"
#include "science/common/constants.h"

class CAttr;
class CSegStuff;

/// The sediment classes: primary clay, silt and sand, small and large aggregate.
inline constexpr int kSedClassCount = 5;
/// The lowest fall velocity of the aggregate bins, ft/s.
inline constexpr double kSedBinLowestVelocity = 9.843e-4;

/// Settling velocity of a particle of the specific gravity and diameter (ft) in still water:
/// Stokes' law while the dimensionless size X is below 0.024, else the drag table (its last
/// segment extended beyond its end).
double ParticleFallVelocity(double specificGravity, double diameter);
/// The diameter (mm) whose fall velocity is the velocity (ft/s), by at most 15 bisections
/// stopping within 0.01 % of the velocity; the last midpoint tried. The search runs over
/// [0, 2.5] mm, its upper bound doubled (5, 10, ... mm) while its particle falls slower than
/// the velocity.
double ParticleDiameterForFallVelocity(double velocity, double specificGravity);

/// The classes' specific gravities, fall velocities and diameters (mm) for a soil of the clay
/// percentage. Arrays shorter than five raise CInvalidArgException.
void SedClassDefaults(double clayPercent, CFloatArray& gravities, CFloatArray& velocities,
                      CFloatArray& diameters);
/// The class fractions of detached soil and each class's clay, silt and sand content and organic
/// matter, from the soil's percentages. Arrays of seven entries also get the primary particles'
/// composition in entries 5 and 6 (fraction 0). Arrays shorter than five, or than the fractions,
/// raise CInvalidArgException.
void SedClassDistribution(double sandPercent, double siltPercent, double clayPercent, double organicPercent,
                          CFloatArray& fractions, CFloatArray& clay, CFloatArray& silt, CFloatArray& sand,
                          CFloatArray& organic);

/// The velocity ratio of one aggregate bin among bins: the (bins - 3)-th root of the largest
/// double below 1000; 0 (none) for three bins or fewer.
double SedBinRatio(int bins);
/// The bin of class j of the fall velocity: the class itself, or with byBin an aggregate class
/// (j > 2) by its velocity on the ladder, 3 + floor(ln(v / lowest) / ln ratio) clamped into
/// 3 .. bins - 1; every index at most bins - 1, so with fewer than four bins a class beyond
/// the last bin lands in it.
int SedBinIndex(int classIndex, double velocity, int bins, bool byBin);
/// The fall velocity (ft/s) of bin i of a ladder of bins, as SedBinLadder gives it, without the
/// search for its diameter.
double SedBinFallVelocity(int bin, int bins);
/// One bin of the ladder: diameter (mm), specific gravity and fall velocity (ft/s).
struct SedBin {
    double diameter = 0, gravity = 0, fallVelocity = 0;
};
/// Bin i of a ladder of bins: the primary clay, silt and sand for bins 0 to 2; above them the
/// aggregates at the geometric middle of their velocity ratio (specific gravity 1.8 to bin 12,
/// 1.6 from bin 13), with the diameter of that velocity.
SedBin SedBinLadder(int bin, int bins);
/// The reporting size class (0 clay .. 4 large aggregate) of a bin: bins 0 to 2 their own
/// class, bins 3 to 12 small aggregate, 13 and above large aggregate.
int SedBinReportClass(int bin);
/// The specific surface area (m2/g) of a composition: clay, silt and sand fractions of the
/// mineral part and the organic matter per unit mass of mineral. The organic term is not
/// diluted by the mineral part.
double SedSpecificSurfaceArea(double clay, double silt, double sand, double organic);
/// The record's bins filled from its classes (classDetachedFraction, classFallVelocity, or with
/// its MASC flag the day's fractions and diameters through mascTopLayer): each class's fraction
/// added to binDetachedFraction of its bin, whose binFallVelocity takes the class's velocity;
/// with the flag binLoad takes the bin's portion too.
void SedBinFallVelocities(CSegStuff& record, bool keepPortions);
/// The class values (fall velocities) and portions (diameters) of segment s into the record: by
/// segment into slots 5s + i of slotFallVelocity and slotDiameter; by bin the bins' portions into
/// slotFraction with each bin's representative velocity in slotFallVelocity.
void SedApproachCopy(CSegStuff& record, int segment, const CFloatArray& values, const CFloatArray& portions);
/// The binLoad-weighted means of binDiameter over bins 3 to 12 (small) and 13 and up (large),
/// bins with both values positive; 0 where nothing counts.
void SedBinsWeightedMeans(const CSegStuff& record, double& smallMean, double& largeMean);

/// Settling of a load in ponded water of the settling index: the classes' fractions become the
/// passing composition; the fraction of the load that passes (1 for no load or index).
double ImpoundmentTrapClasses(CFloatArray& fractions, const CFloatArray& velocities, double load,
                              double settlingIndex);
/// Deposition of a load above the transport capacity of a channel of the grade (percent) and
/// discharge, or in a pond when that passes more; the classes' fractions become the passing
/// composition; the fraction of the load that passes.
double ChannelDepositionRatio(double load, CFloatArray& fractions, const CFloatArray& velocities,
                              double grade, double discharge);

/// Curve-number runoff (in) of a storm depth P (in) with initial abstraction coefficient λ:
/// S = 1000 / CN - 10, Ia = λ S, (P - Ia)^2 / (P - Ia + S), or P - Ia (not above 0) when P is
/// not above Ia. The curve number must be at least kZeroBelow.
double CurveNumberRunoff(double depth, double abstractionCoeff, double curveNumber);
/// The storm depth (in) of an erosivity, P = (0.127 EI)^0.662.
double StormDepthOfErosivity(double erosivity);
/// The erosivity whose storm depth is the depth: StormDepthOfErosivity backwards.
double ErosivityOfStormDepth(double depth);
/// CurveNumberRunoff of a storm of the erosivity (StormDepthOfErosivity); 0 for no storm or
/// curve number.
double StormRunoffDepthCN(double erosivity, double abstractionCoeff, double curveNumber);

/// Log-normal fit of a size distribution: ln(diameter) on the standard normal deviate of each
/// class's exceedance, from class 2 (flag) or 3 on, by least squares. keptClasses, when given,
/// receives the number of classes with mass that the fit keeps (0: no usable class).
void AggSizeDistributionFit(bool fromClassTwo, const CFloatArray& fractions, const CFloatArray& diameters,
                            double& slope, double& intercept, int* keptClasses = nullptr);
/// The standard normal deviate of the probability by the rational approximation of the fit
/// (error below 4.5e-4); p in (0, 1).
double NormalDeviateApprox(double p);

/// The index of the first integer entry of the attribute equal to the value; 0 when none.
int AttrCyclicIndexOf(int value, CAttr* attribute);
