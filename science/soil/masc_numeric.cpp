// The numbers behind the aggregate-size fit.
#include "science/soil/masc_numeric.h"

#include <cmath>

#include "framework/catalog/float_array.h"
#include "framework/util/text_helpers.h"
#include "science/common/constants.h"
#include "science/common/particles.h"
#include "science/slope/ridge_formulas.h"

namespace {
// Supplies the line fit and the standard normal functions for the aggregate-size distribution,
// plus a ridge factor. The functions keep no state, and failures come back as values: a slope of 0
// where x does not vary, or the no value for a probability without a quantile.
constexpr double kTwoPi = 6.28318530717958;
}  // namespace

void LinearFitSkipNoValue(const double* x, const double* y, int n, double& slope, double& intercept) {
    slope = 0;
    intercept = 0;
    if (n <= 0) return;
    double xSum = 0, ySum = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] == kNoValueFloat || y[i] == kNoValueFloat) continue;
        xSum += x[i];
        ySum += y[i];
    }
    const double xMean = xSum / n, yMean = ySum / n;
    double cross = 0, square = 0;
    for (int i = 0; i < n; ++i) {
        if (x[i] == kNoValueFloat || y[i] == kNoValueFloat) continue;
        cross += (x[i] - xMean) * (y[i] - yMean);
        square += (x[i] - xMean) * (x[i] - xMean);
    }
    // Equal x values leave no spread to divide by; the line is then flat at the mean of y.
    slope = square > kZeroBelow ? cross / square : 0;
    intercept = yMean - slope * xMean;
}

double NormalDensity(double x) {
    return std::exp(-x * x / 2) / std::sqrt(kTwoPi);
}

double NormalQuantileTerm(double t) {
    return t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                   (1 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
}

double NormalQuantile(double p) {
    p = std::fabs(p);
    // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
    if (!(p > 0 && p < 1)) return kNoValueFloat;
    return NormalDeviateApprox(p);
}

double NormalDistribution(double x) {
    // The series is for x from 0 up, so a negative x uses the symmetry of the curve: x = -1 gives
    // 1 - 0.8413 = 0.1587.
    if (x < 0) return 1 - NormalDistribution(-x);
    const double t = 1 / (1 + 0.2316419 * x);
    const double series =
        t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return 1 - NormalDensity(x) * series;
}

double RidgeHeightFactorOrOne(double steepness, double sinAngle, double ridgeHeight) {
    return ridgeHeight < kZeroBelow ? 1.0 : RidgeHeightFactor(steepness, sinAngle, ridgeHeight);
}
