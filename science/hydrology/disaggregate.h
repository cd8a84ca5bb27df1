// The disaggregation of monthly or half-monthly values into days of the 365-day climate
// year, keeping each period's total (or mean) with a smooth shape across period boundaries,
// its readers and writers of parameters, and the aggregation of days back to half-months.
// The climate, storm, decomposition, irrigation and vegetation science all call it.
#pragma once
#include "framework/catalog/float_array.h"
#include "science/common/constants.h"

class CAttr;

/// Days of the climate year (no leap day); day index 0 is 1 January.
inline constexpr int kDaysInYear = kYearDays;
inline constexpr int kMonthsInYear = 12;
inline constexpr int kHalfMonthsInYear = 24;

/// Days of each month, January first.
extern const int kMonthDays[kMonthsInYear];
/// Days of each half-month: 15 in the first half (14 in February), the rest in the second.
extern const int kHalfMonthDays[kHalfMonthsInYear];

/// The month or half-month lengths (12 or 24 periods per year) repeated for years whole
/// years; empty for any other number of periods per year.
CIntArray ClimatePeriodTable(int periodsPerYear, int years);

/// Values of one or more whole years of 12 or 24 periods into days; out is sized by the
/// caller to 365 days a year. totals: each value is its period's total (a depth), else its
/// mean; nonNegative clamps every day at 0. Another period count gives the message
/// "MB_PROB_IN_DISAGGREGATE" and leaves out as it is.
void ClimateDisaggregateToDays(int periodsPerYear, const CFloatArray& values, CFloatArray& out, bool totals,
                               bool nonNegative);
/// The core of ClimateDisaggregateToDays over a ready table of period lengths in days: the
/// periods' days are written one after the other from out[0]; the first and last periods are
/// each other's neighbours.
void DisaggregatePeriodsToDays(const CIntArray& lengths, const CFloatArray& values, CFloatArray& out,
                               bool totals, bool nonNegative);
/// The first n values of source (interval values, catalog unit) through ClimateDisaggregateToDays.
void AttrDisaggregateToDays(int periodsPerYear, int n, CAttr* source, CFloatArray& out, bool totals,
                            bool nonNegative);
/// AttrDisaggregateToDays over the size of daily, then every day stored into daily (interval
/// values, catalog unit) in one bulk write; the OR of the store results.
int DisaggregateAttrToDailyAttr(int periodsPerYear, int n, CAttr* source, CAttr* daily, bool totals,
                                bool nonNegative);
/// The 365 days of daily summed (totals) or averaged over each of the 24 half-months into
/// halfMonths, in one bulk write; the OR of the store results.
int DailyToHalfMonths(CAttr* halfMonths, CAttr* daily, bool totals);
