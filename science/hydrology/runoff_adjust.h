// The climate runoff adjustment: a monthly regression on water depth and temperature, damped
// by the erosivity density, with the coefficient columns shifted six months south of the
// equator. The climate's own adjustment and the decomposition limits of a simulation use it.
#pragma once
#include "framework/catalog/float_array.h"

class CSubObj;

/// Rows of the regression, one coefficient per month (January first).
struct RunoffAdjustCoefficients {
    double depth[12];               ///< a: times the water depth
    double temperature[12];         ///< b: times the temperature
    double depthAnomaly[12];        ///< c: times the depth minus the mean depth
    double constant[12];            ///< d
    double temperatureAnomaly[12];  ///< e: times the temperature minus the mean temperature
};
extern const RunoffAdjustCoefficients kRunoffAdjustCoefficients;

/// The adjustment of n months (a whole number of years) into out: depths are the monthly
/// water depths and added the monthly depths added to them (irrigation), both in mm; the
/// climate's TEMP, LATITUDE, USE_CLIMATE_RUNOFF_EROS_DENS_ADJUST and EROS_DENSITY_MONTHLY are
/// read at month k mod 12. Each month is at least 0. A month whose depth, added depth or
/// temperature has no value stays out of the mean depth and temperature (taken over the months
/// with values) and gets 1, reported once.
void RunoffAdjustmentByMonth(CSubObj* climate, const CFloatArray& depths, const CFloatArray& added,
                             CFloatArray& out);
