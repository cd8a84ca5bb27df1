// Net values of a slope's segments and of the slope: the daily factors of the erosion equation
// condensed, weighted by the days' share of the yearly erosivity, into single numbers.
#pragma once
#include "science/common/weighted_day_mean.h"

class CAttr;
class CSubObj;

/// Per segment: the erosivity-weighted averages of the slope-length exponent, surface cover,
/// its effect and the three rill ratios; under the storm-sequence model the yearly event
/// runoff, else (or without a whole year) the no value.
int FnSegNetVals(CAttr* trigger, CSubObj* slope);
/// For the slope: the net ridge, contour, C, C-plus and K factors weighted by erosivity over
/// the days and by length over the segments, the contour effect ending at the critical length,
/// and the last segment's LS factor. The no value for a slope by cells, and for a slope of
/// several segments unless ALLOW_NET_VALS_FOR_SEGMENTS.
int FnSegSimDayNetStuff(CAttr* trigger, CSubObj* slope);
