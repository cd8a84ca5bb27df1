// The water that reaches the ground on each simulation day of a profile's segments (the
// climate's precipitation, plain and snow-adjusted, plus the day's irrigation), and the mean
// curve numbers of a profile over its days, by day and by erosivity, weighted by segment length.
#pragma once
#include <vector>
#include "science/common/constants.h"

class CAttr;
class CSubObj;

/// The plain and the weighted mean of a series of days.
struct DayMeans {
    double plain = 0;
    double weighted = 0;
};
/// The means of one segment's daily values: a day stored as the no value is left out of the
/// plain mean and its count and weighs 0 in the weighted mean; a weight not above kZeroBelow
/// counts 0. The weighted mean falls back to the plain mean when the weights add up to less
/// than 1e-6; both are 0 without a day that has a value. weights may be shorter (weight 0).
DayMeans SegmentDayMeans(const std::vector<double>& values, const std::vector<double>& weights);

/// Whether the slope is calculated by cell (SLOPE_APPROACH_BY_CELL): its daily segment
/// outputs come from its cells' combinations, not from its own calculation.
bool SlopeCalculatedByCell(CSubObj* slope);

/// FN_SEG_SIM_DAY_TOTAL_WATER_DEPTH: SEG_SIM_DAY_TOTAL_WATER_DEPTH and
/// SEG_SIM_DAY_TOTAL_SNOW_ADJUSTED_WATER_DEPTH of every day and segment; the no value
/// everywhere, reported once, without a climate or its daily precipitation.
int FnSegSimDayTotalWaterDepth(CAttr* trigger, CSubObj* slope);
/// FN_OVERALL_AVG_CN: AVG_DAY_WEIGHTED_CN and AVG_EI_WEIGHTED_CN, the segments' means of
/// SEG_SIM_DAY_ADJUSTED_CN weighted by their horizontal lengths; 0 for a slope without length.
int FnOverallAvgCN(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_TOTAL_WATER_DEPTH: the water that reaches a combination's ground on each
/// management day, plain and snow-adjusted, with the day's temperature and erosivity; an
/// external combination gets no water and the climate's temperature and erosivity; the no value
/// everywhere, reported once, without a climate or its daily series.
int FnManDayTotalWaterDepth(CAttr* trigger, CSubObj* combo);
/// FN_COMBO_OVERALL_AVG_CN: COMBO_AVG_DAY_WEIGHTED_CN and COMBO_AVG_EI_WEIGHTED_CN, the means of
/// SIM_DAY_ADJUSTED_CN by day and by the climate's daily share of erosivity; a day stored as the
/// no value is left out of both.
int FnComboOverallAvgCN(CAttr* trigger, CSubObj* combo);
