// The numbers behind the aggregate-size fit: a least-squares line that leaves no-values out,
// the standard normal density, distribution function and quantile, the count of classes a
// size fit keeps, and the ridge roughness factor that is 1 without a ridge.
#pragma once

class CFloatArray;

/// Least-squares slope and intercept of y on x over the first n pairs: a pair holding the no
/// value in x or y is left out of the sums, the means are taken over n. The slope is 0 when
/// the squared deviations of x do not sum above zero.
void LinearFitSkipNoValue(const double* x, const double* y, int n, double& slope, double& intercept);
/// exp(-x^2 / 2) / sqrt(2 pi).
double NormalDensity(double x);
/// The rational term of the quantile approximation at t = sqrt(-2 ln q).
double NormalQuantileTerm(double t);
/// The standard normal quantile of p (error below 4.5e-4); a negative p is taken by its
/// magnitude; the no value where p has no finite quantile (0, 1 and outside [0, 1]).
double NormalQuantile(double p);
/// The standard normal distribution function by the five-term rational approximation (error
/// below 7.5e-8).
double NormalDistribution(double x);
/// RidgeHeightFactor, or 1 for a ridge height that counts as zero.
double RidgeHeightFactorOrOne(double steepness, double sinAngle, double ridgeHeight);
