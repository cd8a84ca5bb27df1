// The topographic factor LS.
#include "science/slope/topo_factor.h"

#include <algorithm>
#include <cmath>

#include "science/slope/steepness.h"

// Multiplies a steepness factor by a slope-length factor to give LS. The overloads that take a
// climate object get the cold-region flag from TopographyColdRegion and pass it to the flag
// versions; ErosivityEquivalent adds the sine, and ErosivityEquivalentOfSine chooses between the
// plain product and the short-slope curve. Nothing is kept between calls.
double SlopeLengthFactor(bool coldRegion, double length, double exponent) {
    return std::pow((coldRegion ? length : std::max(length, 15.0)) / 72.6, exponent);
}

double SlopeLengthFactor(CSubObj* climate, double length, double exponent) {
    return SlopeLengthFactor(TopographyColdRegion(climate), length, exponent);
}

namespace {

double PlainLS(bool coldRegion, double steepness, double sine, double length, double exponent) {
    return SteepnessFactorOfSine(coldRegion, steepness, sine, length) *
           SlopeLengthFactor(coldRegion, length, exponent);
}

}  // namespace

double ErosivityEquivalent(bool cold, double steepness, double length, double exponent) {
    return ErosivityEquivalentOfSine(cold, steepness, SteepnessSine(steepness), length, exponent);
}

double ErosivityEquivalentOfSine(bool cold, double steepness, double sine, double length, double exponent) {
    if (cold || steepness < 9 || length <= 3 || length >= 15)
        return PlainLS(cold, steepness, sine, length, exponent);
    const double f3 = PlainLS(false, steepness, sine, 3, exponent);
    const double f15 = PlainLS(false, steepness, sine, 15, exponent);
    // At 3 ft the power is 1, which leaves f3; at 15 ft it is f15 / f3, so the curve meets the
    // plain product at both ends. Both ends use the 15 ft length factor, so only the steepness
    // factor separates them.
    return f3 * std::pow(length / 3, std::log(f15 / f3) / std::log(5.0));
}

double ErosivityEquivalent(CSubObj* climate, double steepness, double length, double exponent) {
    return ErosivityEquivalent(TopographyColdRegion(climate), steepness, length, exponent);
}
