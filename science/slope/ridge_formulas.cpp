// The contouring and ridge roughness formulas.
#include "science/slope/ridge_formulas.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

// Evaluates ridge curves without any stored state: one gives a storm's contouring factor, another
// the roughness factor of a height. The inverse has no formula of its own; it searches the
// roughness curve by calling it repeatedly, so a change to that curve carries over.
double ContourEffectCalc(double ridgeHeight, double runoff, double minContourCoeff, double sinAngle,
                         double rowGrade, double steepness) {
    const double h = std::min(ridgeHeight, 8.0);
    const double x = runoff <= 0 ? 1 : std::min(53.09 * h / 8 + 9, 100.0) / 100;
    const double sineX = std::sin(std::atan(x));
    const double critical = runoff > kZeroBelow ? sineX * std::pow(1 / runoff, 0.8571) : 0;
    if (sinAngle > critical || rowGrade >= steepness) return 1;
    const double base = std::max(0.0, std::sin(std::atan((4 + 4 * (1 - std::exp(-0.7903 * h))) / 100)));
    const double v = 0.95 * std::exp(-0.5512 * h) + 0.05;
    const double w = 1 - v;
    // c is the rise above the curve's lowest point: at sinAngle equal to base it is 0 and f
    // reduces to v * runoff; flatter and steeper slopes raise it.
    double c = 0;
    if (sinAngle < base) {
        const double base4 = std::pow(base, 4);
        c = base4 > kZeroBelow ? std::pow(base - sinAngle, 4) * w / base4 : 0;
    } else {
        double sine = sinAngle;
        if (critical - base > kZeroBelow) sine = (sinAngle - base) * (sineX - base) / (critical - base) + base;
        c = critical > base ? std::pow(std::max(base, sine) - base, 1.5) * w / std::pow(critical - base, 1.5)
                            : 0;
    }
    double f = w > kZeroBelow ? 1 - (1 - std::min(1.0, c + v)) * (1 - v * runoff) / w : 1;
    f = std::max(f, 0.95 * std::exp(-minContourCoeff * h) + 0.05);
    // Closes part of the gap to 1: with f at 0.5 and a row grade a quarter of the steepness,
    // sqrt(0.25) gives 0.75.
    if (steepness > 0) f += std::sqrt(rowGrade / steepness) * (1 - f);
    return std::min(f, 1.0);
}

double RidgeHeightFactor(double steepness, double sinAngle, double ridgeHeight) {
    const double h = std::max(ridgeHeight, 0.0);
    const double f =
        h <= 3 ? 0.9 * (1 + 0.0582 * std::pow(h, 1.84)) : 2.136 * (1 - std::exp(-0.484 * h)) - 0.336;
    if (steepness < 6) return f;
    const double k = h <= 10 ? 16.02 - 0.927 * h : 6.75;
    // 0.05989 is the sine of a 6 % slope, so the exponent is 0 there and the result joins the
    // unadjusted f; steeper slopes pull it toward 1.
    return 1 + (f - 1) * std::exp(-k * (sinAngle - 0.05989));
}

double RidgeHeightFactorInverse(double steepness, double sinAngle, double target) {
    double low = 0, high = 20, mid = 0;
    for (int step = 0; step < 20; ++step) {
        mid = (low + high) / 2;
        // The search takes the factor to rise with height; a target outside the curve's range ends
        // near 0 or 20.
        const double difference = RidgeHeightFactor(steepness, sinAngle, mid) - target;
        if (std::fabs(difference) <= 0.001) break;
        if (difference <= 0)
            low = mid;
        else
            high = mid;
    }
    return mid;
}
