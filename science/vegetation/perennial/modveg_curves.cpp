// The perennial model's small functions.
#include "science/vegetation/perennial/modveg_curves.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

/// -ln 0.75 to eight places.
constexpr double kTakeDecay = 0.28768207;
/// Above this ratio of excess to slow mass the slow part yields nothing.
constexpr double kMaxTakeRatio = 25;

/// The two cubic pieces of a three-point curve.
struct CThreePointCubic {
    double x0, x1, x2, y0, y1;
    double a1, a2, a3, b1, b2, b3;

    // The points must satisfy x0 < x1 < x2, since At divides by both widths.
    CThreePointCubic(double x0_, double x1_, double x2_, double y0_, double y1_, double y2_)
        : x0(x0_), x1(x1_), x2(x2_), y0(y0_), y1(y1_) {
        // Slope shared by both pieces at the middle point, per unit of u. With y = 0, 1, 4 it is
        // min(3, 9) = 3, so the first piece becomes u cubed.
        double slope = std::min(3 * (y1_ - y0_), 3 * (y2_ - y1_));
        a2 = 3 * (y1_ - y0_) - slope;
        a3 = (y1_ - y0_) - a2;
        // Works out to 0, so the curve leaves the first point flat; b1 works out to slope, and the
        // second piece ends flat.
        a1 = a3 + a2 + y0_ - y1_;
        b3 = 2 * y1_ + slope - 2 * y2_;
        b2 = -2 * slope - 3 * y1_ + 3 * y2_;
        b1 = -b3 - b2 - y1_ + y2_;
    }

    // An x outside x0..x2 is not clamped but extends the nearer cubic; only negative results are
    // cut to 0.
    double At(double x) const {
        double y;
        if (x <= x1) {
            double u = (x - x0) / (x1 - x0);
            y = ((a3 * u + a2) * u + a1) * u + y0;
        } else {
            double u = (x - x1) / (x2 - x1);
            y = ((b3 * u + b2) * u + b1) * u + y1;
        }
        return y < 0 ? 0 : y;
    }
};

}  // namespace

void CurveThreePointCubic(double x0, double x1, double x2, double y0, double y1, double y2,
                          const CFloatArray& xs, CFloatArray& ys) {
    CThreePointCubic curve(x0, x1, x2, y0, y1, y2);
    ys.SetSize(xs.GetSize());
    for (int i = 0; i < xs.GetSize(); ++i) ys[i] = curve.At(xs[i]);
}

double PerennCurveValue(double x0, double x1, double x2, double y0, double y1, double y2, double x) {
    return CThreePointCubic(x0, x1, x2, y0, y1, y2).At(x);
}

// Any unlisted choice, including an empty one, gives 0.
double PerennRemovalHtImpactCoeff(const std::string& choice) {
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_HIGH") return 2.0;
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_MED") return 1.5;
    if (choice == "VEG_PERENN_REMOVAL_HT_IMPACT_LOW") return 1.0;
    return 0;
}

// Rewrites the requested take in place. With available 100, belowHeight 60, floor 20 and take 80,
// 40 is free and the excess 40 over slow mass 40 yields 40 * 0.75, giving 70.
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
    if (slowPart > kZeroBelow && excess / slowPart < kMaxTakeRatio)
        *take = freePart + excess * std::exp(-kTakeDecay * excess / slowPart);
    else
        *take = freePart;
}

// Maps positive codes to 1..10, a final 0 counting as 10: 237 becomes 37, then 7. Codes of 0 or
// less return unchanged.
int ModVegLastDigit(int code) {
    if (code > 100) code = (code - 101) % 100 + 1;
    if (code <= 10) return code;
    return (code - 11) % 10 + 1;
}
