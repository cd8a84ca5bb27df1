// Day length by the revolution-angle declination model, the monthly daytime percentages
// built from it, and the noon insolation by a sine declination.
#include "science/hydrology/solar.h"
#include "science/common/constants.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "science/hydrology/disaggregate.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
/// The sun's altitude at sunrise and sunset, in degrees below the horizon.
constexpr double kSunriseAltitude = 0.8333;
/// Degrees per radian as the insolation takes it (180 / 3.1415926).
constexpr double kInsolationDegreesPerRadian = 57.29578;

double Radians(double degrees) {
    return degrees * kPi / 180;
}

}  // namespace

double DayLengthHours(int dayIndex, double latitudeDegrees) {
    const double revolution = 0.2163108 + 2 * std::atan(0.9671396 * std::tan(0.0086 * (dayIndex - 185)));
    const double declination = std::asin(0.39795 * std::cos(revolution));
    const double latitude = Radians(latitudeDegrees);
    const double ratio = (std::sin(Radians(kSunriseAltitude)) + std::sin(latitude) * std::sin(declination)) /
                         (std::cos(latitude) * std::cos(declination));
    // Beyond the polar circles the sun never sets (ratio above 1) or never rises (below -1).
    return 24 - (24 / kPi) * std::acos(std::fmin(1.0, std::fmax(-1.0, ratio)));
}

void BlaneyCriddleDaytimePercent(CFloatArray& percent, double latitudeDegrees) {
    percent.SetSize(kMonthsInYear);
    double yearHours = 0;
    int day = 0;
    for (int month = 0; month < kMonthsInYear; ++month) {
        double monthHours = 0;
        for (int d = 0; d < kMonthDays[month]; ++d, ++day) monthHours += DayLengthHours(day, latitudeDegrees);
        percent[month] = monthHours;
        yearHours += monthHours;
    }
    for (int month = 0; month < kMonthsInYear; ++month)
        percent[month] = yearHours > kZeroBelow ? percent[month] / yearHours * 100 / kMonthDays[month] : 0;
}

double InsolationDeclinationDegrees(int dayIndex) {
    return 23.45 * std::sin((dayIndex + 285) / 365.0 * 6.303);
}

double DailyInsolationByLatitude(CFloatArray& values, double latitudeDegrees) {
    values.SetSize(kDaysInYear);
    const double latitude = latitudeDegrees / kInsolationDegreesPerRadian;
    double largest = 0;
    for (int day = 0; day < kDaysInYear; ++day) {
        const double declination = InsolationDeclinationDegrees(day) / kInsolationDegreesPerRadian;
        values[day] = std::max(
            0.0, std::sin(declination) * std::sin(latitude) + std::cos(declination) * std::cos(latitude));
        largest = std::max(largest, values[day]);
    }
    return largest;
}
