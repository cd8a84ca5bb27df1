// The statistics of the storm-sequence model: the regressions of the number of runoff events a
// year and of the scale depth of event runoff on climate and soil terms, the gamma distribution
// of event runoff on its summation grid, the design storm of a return period and the spacing of
// the sequence's storms.
#pragma once
#include <string>

class CSubObj;

/// The climate terms both regressions read: annual precipitation U (mm), R_FACTOR (metric),
/// the 10-year 24-hour precipitation P10 (mm), the mean and range of the monthly erosivity
/// density (metric per mm), of the monthly temperature (deg C) and the range of the monthly
/// snow-adjusted precipitation (mm). A value the climate lacks counts as 0.
struct StormClimateTerms {
    double u = 0, r = 0, p10 = 0, ed = 0, er = 0, tm = 0, tr = 0, pr = 0;
};

/// The terms of a climate, each read as an input of the running function.
StormClimateTerms StormClimateTermsOf(CSubObj* climate);

/// The expected number of runoff events a year for the terms, the soil's hydrologic class and
/// the yearly retention value: rounded, 4 to 365. An unknown class takes the coefficients -1.
int SSNumEventsRegression(const StormClimateTerms& terms, const std::string& hydClass, double sr);
/// The scale depth of event runoff (mm) for the terms, the class, the yearly retention value
/// and the yearly runoff adjustment ratio: at least 2 mm and at most P10 (0 when P10 is 0).
double SSSigmaRegression(const StormClimateTerms& terms, const std::string& hydClass, double sr, double adjust);

/// The fraction of the gamma distribution of shape k and scale theta below x, summed over its
/// grid of 30,001 points; 0 when the weights sum to nothing.
double GammaFractionBelow(double x, double k, double theta);
/// The x between lower and upper whose fraction below is p within 1e-4, by at most 50 steps of
/// bisection (the last midpoint after 50); steps, when given, receives the steps taken.
double GammaQuantile(double p, double k, double theta, double lower, double upper, int* steps = nullptr);

/// The design storm depth (mm) of a return period for N events a year and the scale depth:
/// sigma times the quantile of 1 - 1/(N T); the no value for a count that is not positive.
double SSDesignStormDepth(double events, double returnPeriod, double sigma);

/// The spacing of the sequence's storms for a design depth and the year's largest daily runoff.
struct StormSpacing {
    double ratio = 0;      ///< design depth over the largest daily runoff, 365/364 to 364
    int events = 0;        ///< storms of the sequence
    double daysBetween = 0;///< days between two storms
};
StormSpacing SSSequenceSpacing(double designDepth, double maxDailyRunoff);
