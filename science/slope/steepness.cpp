// The slope steepness factor.
#include "science/slope/steepness.h"

#include <cmath>

#include "framework/catalog/param_access.h"

namespace {

/// Whether the climate has the parameter, asked without a message: a climate may lack either
/// switch.
bool ClimateHas(const char* name, CSubObj* climate) {
    // The bit added to the usual flags makes this a plain presence test: a null result means the
    // climate has no such parameter, and callers test this before they read the value.
    return GetParamEx(name, climate, kGetParamFlags | 0x80) != nullptr;
}

}  // namespace

bool TopographyColdRegion(CSubObj* climate) {
    // A null climate takes the standard form, so callers may pass one.
    if (!climate) return false;
    const bool frozen =
        !ClimateHas("CHOOSE_FROZEN_EI", climate) || GetParamBool("CHOOSE_FROZEN_EI", climate, 0) != 0;
    return frozen && ClimateHas("REQUIV_CALC_CHOICE", climate) &&
           GetParamStr("REQUIV_CALC_CHOICE", climate, 0) == "REQUIV_CALC_CHOICE_PULLMAN";
}

double SteepnessSine(double steepness) {
    return std::sin(std::atan(steepness / 100));
}

double SteepnessFactor(bool coldRegion, double steepness, double distance) {
    return SteepnessFactorOfSine(coldRegion, steepness, SteepnessSine(steepness), distance);
}

double SteepnessFactorOfSine(bool coldRegion, double steepness, double sine, double distance) {
    // Below 9 percent both forms and all distances share this line. At 9 percent the sine is
    // 0.0896377, and this line and the three curves below each give about 1 there, so the factor
    // has no jump.
    if (steepness < 9) return 10.8 * sine + 0.0319128;
    if (coldRegion) return std::pow(sine / 0.0896377, 0.6);
    if (distance <= 3) return 3 * std::pow(sine, 0.8) + 0.564374;
    if (distance >= 15) return 16.8 * sine - 0.505913;
    // Distances of exactly 3 and 15 feet return above, so these calls go only one level deep.
    const double s3 = SteepnessFactorOfSine(false, steepness, sine, 3);
    const double s15 = SteepnessFactorOfSine(false, steepness, sine, 15);
    // A power of the distance joins the two curves: at 3 feet the factor is s3, and at 15 feet the
    // base is 5 and the result is s15. Both are positive here because the steepness is at least 9.
    return s3 * std::pow(distance / 3, std::log(s15 / s3) / std::log(5.0));
}

double SteepnessFactor(CSubObj* climate, double steepness, double distance) {
    return SteepnessFactor(TopographyColdRegion(climate), steepness, distance);
}
