// One simulation day of the storm-sequence day object under user-entered storms.
#include "science/hydrology/rain_data_day.h"
#include "science/common/constants.h"

#include <cfloat>

namespace {

/// The storm duration (h) of a rain day: the depth over the mean intensity when both are
/// usable, else from the erosivity density, else one hour.
double StormDuration(const RainDataDaySums& day, double density, double meanDensity) {
    if (day.depth > kZeroBelow) {
        const double meanIntensity = day.intensitySum / day.depth;
        if (meanIntensity > kZeroBelow) {
            const double duration = day.depth / meanIntensity;
            if (duration >= kZeroBelow) return duration;
        }
    }
    if (!(density > kZeroBelow)) return 1;
    const double duration = meanDensity / density;
    return duration < kZeroBelow ? day.rainDuration : duration;
}

}  // namespace

RainDataDayValues RainDataDay(const RainDataDaySums& day, double normalDensity, double meanDensity,
                              RainDataBalanceSwitch& balance) {
    RainDataDayValues values;
    values.rainDay = day.depth > kZeroBelow || day.erosivity > kZeroBelow;
    if (values.rainDay) {
        const double density = day.depth > kZeroBelow ? day.erosivity / day.depth : 0;
        values.stormDepth = values.pptDepthWB = day.depth;
        values.erosivity = day.erosivity;
        values.startTime = day.startTime;
        values.timeToPeak = day.timeToPeak;
        values.densityMultiplier = normalDensity > kZeroBelow ? density / normalDensity : 1;
        values.rainDataDuration = day.rainDuration;
        values.duration = StormDuration(day, density, meanDensity);
        values.events = day.events;
        balance.on = 1;
        balance.rainSeen = true;
    }
    if (day.reset == 0 || !balance.rainSeen)
        balance.on = 0;
    else if (day.reset == 1)
        balance.on = 1;
    values.doWB = balance.on;
    return values;
}
