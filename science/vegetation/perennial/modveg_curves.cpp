// The perennial model's small functions.
#include "science/vegetation/perennial/modveg_curves.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

/// -ln 0.75 to eight places.
constexpr double kTakeDecay = 0.28768207;
/// Above this ratio of excess to slow mass the slow part yields nothing.
constexpr double kMaxTakeRatio = 25;

}  // namespace

void CurveThreePointCubic(double x0, double x1, double x2, double y0, double y1, double y2,
                          const CFloatArray& xs, CFloatArray& ys) {
    double slope = std::min(3 * (y1 - y0), 3 * (y2 - y1));
    double a2 = 3 * (y1 - y0) - slope;
    double a3 = (y1 - y0) - a2;
    double a1 = a3 + a2 + y0 - y1;
    double b3 = 2 * y1 + slope - 2 * y2;
    double b2 = -2 * slope - 3 * y1 + 3 * y2;
    double b1 = -b3 - b2 - y1 + y2;
    ys.SetSize(xs.GetSize());
    for (int i = 0; i < xs.GetSize(); ++i) {
        double x = xs[i];
        double y;
        if (x <= x1) {
            double u = (x - x0) / (x1 - x0);
            y = ((a3 * u + a2) * u + a1) * u + y0;
        } else {
            double u = (x - x1) / (x2 - x1);
            y = ((b3 * u + b2) * u + b1) * u + y1;
        }
        ys[i] = y < 0 ? 0 : y;
    }
}

double PerennCurveValue(double x0, double x1, double x2, double y0, double y1, double y2, double x) {
    CFloatArray xs, ys;
    xs.Add(x);
    CurveThreePointCubic(x0, x1, x2, y0, y1, y2, xs, ys);
    return ys[0];
}

double PerennRemovalHtImpactCoeff(const std::string& choice) {
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_HIGH") return 2.0;
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_MED") return 1.5;
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_LOW") return 1.0;
    return 0;
}

void PerennAsymptoticTake(double* take, double available, double belowHeight, double floor) {
    double freePart = 0, slowPart = 0;
    if (available > belowHeight) {
        freePart = available - belowHeight;
        slowPart = belowHeight - floor;
    } else if (available > floor) {
        slowPart = available - floor;
    }
    if (freePart >= *take) return;
    double excess = *take - freePart;
    if (slowPart > FLT_MIN && excess / slowPart < kMaxTakeRatio)
        *take = freePart + excess * std::exp(-kTakeDecay * excess / slowPart);
    else
        *take = freePart;
}

int ModVegLastDigit(int code) {
    if (code > 100) code = (code - 101) % 100 + 1;
    if (code <= 10) return code;
    return (code - 11) % 10 + 1;
}
