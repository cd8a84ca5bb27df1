// The sun over a latitude through the climate year: day length, the monthly share of the
// year's daytime hours that the Blaney-Criddle evapotranspiration takes, and the relative
// noon insolation of each day (also read by the perennial vegetation model).
#pragma once
#include "framework/catalog/float_array.h"

/// Hours from sunrise to sunset on a day index (0 = 1 January) at a latitude in degrees, the
/// sun's centre taken 0.8333 degrees below the horizon; beyond the polar circles 24 h of
/// polar day or 0 h of polar night.
double DayLengthHours(int dayIndex, double latitudeDegrees);
/// The mean daily percentage of the year's daytime hours in each month: 12 values, each about
/// 100 / 365 at the equator.
void BlaneyCriddleDaytimePercent(CFloatArray& percent, double latitudeDegrees);

/// The sun's declination in degrees on a day index, as the insolation takes it.
double InsolationDeclinationDegrees(int dayIndex);
/// The cosine of the noon zenith angle of each of the 365 days (0 when the sun stays down),
/// into values; the largest of them comes back.
double DailyInsolationByLatitude(CFloatArray& values, double latitudeDegrees);
