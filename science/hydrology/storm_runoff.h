// The monthly runoff of the storm-sequence model: monthly and yearly means of a daily series on
// the model calendar, the curve-number runoff of each month's mean curve number and the
// regression that corrects it on climate and soil terms.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "science/hydrology/storm_statistics.h"

class CAttr;

/// Monthly means (12 a year) and yearly means of a daily series.
struct MonthlyMeans {
    std::vector<double> monthly;
    std::vector<double> yearly;
};

/// The means of the days' values over the whole years of the dates (model day counts): the value
/// of day i at (i modulo columns, the row of its year). A series that does not start on
/// 1 January folds its partial last year into the first; a day without a date, a value without a
/// value and a year beyond the whole years are left out. Fewer than 365 days, or no columns,
/// give no month and no year. A row list of one entry serves every year.
MonthlyMeans DailySeriesMonthlyMeans(const std::vector<int>& dates, const std::function<double(int, int)>& value,
                                     int columns, std::vector<int> rows);
/// The same over a date attribute and a value attribute (read in "U_NONE").
MonthlyMeans DailySeriesMonthlyMeans(CAttr* dates, CAttr* values, const std::vector<int>& rows);

/// The date values of a date attribute, in order; empty without the attribute.
std::vector<int> DateValues(CAttr* dates);
/// The sum of the values that are not the no value.
double SumOfValues(const std::vector<double>& values);

/// The retention S (mm) of a curve number; 0 for a curve number that counts as zero.
double CurveNumberRetention(double cn);

/// The curve-number runoff of each month of the means.
struct MonthlyRunoff {
    std::vector<double> retention;        ///< S of the month's mean curve number, mm
    std::vector<double> adjustment;       ///< the climate's runoff adjustment of the month
    std::vector<double> runoff;           ///< (P - lambda Sa)^2 / (P + (1 - lambda) Sa), mm
    std::vector<double> yearlyRetention;  ///< S of each year's mean curve number, mm
};
/// The runoff of each month's precipitation (12 values, mm) for the mean curve numbers; the
/// adjustment of the month (12 values) when given, else 1; a month's adjustment without a value
/// is 1, a month's precipitation without a value gives its runoff no value. A month below the
/// initial abstraction keeps the formula's positive value.
MonthlyRunoff SSMonthlyCurveNumberRunoff(const MonthlyMeans& curveNumbers, const std::vector<double>& precipMm,
                                         const std::vector<double>* adjustment, double lambda);

/// The climate's monthly series the regression reads (12 values each) and its yearly terms.
struct RunoffRegressionClimate {
    std::vector<double> temp;     ///< deg C
    std::vector<double> precip;   ///< snow-adjusted, mm
    std::vector<double> density;  ///< erosivity density, metric per mm
    std::vector<double> rMonthly; ///< metric erosivity
    StormClimateTerms terms;
};
/// The regression runoff of each month (mm), within 0 and the month's precipitation; an
/// unknown class takes the coefficients -1.
std::vector<double> SSMonthlyRunoffIndexRegression(const MonthlyRunoff& runoff, const RunoffRegressionClimate& climate,
                                                   const std::string& hydClass);
