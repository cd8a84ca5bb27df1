// The snow pack and snowmelt of a profile's segments, kept in the slope's snow sub-object: the
// day model (snowfall below 34 °F, melt above a threshold that the canopy raises from 24 to
// 32 °F, rain on snow), a segment's days run from the pack a whole run leaves, and the
// calculation functions of the sub-object.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// One day of the snow model in inches and degrees Fahrenheit: snowfall from the precipitation
/// is added to the pack, then the day's melt, at most the pack, is taken from it. canopy is
/// the canopy cover in percent. The melt.
double SnowModelDay(double& pack, double precip, double temp, double canopy);

/// The snow depth and melt of each day of a segment (inches).
struct SnowDays {
    std::vector<double> depth, melt;
};
/// The days of one segment: precip and temp by day of the year (365 values each), canopy by
/// simulation day (missing days and the no value are bare ground), the first simulation day on
/// day of the year firstDay (counted from 1). The stored run starts from the pack that a run
/// over all the days from an empty pack leaves on its last day.
SnowDays SnowSegmentDays(const std::vector<double>& precip, const std::vector<double>& temp,
                         const std::vector<double>& canopy, int firstDay, int days);

/// FN_SNOW_SEGMENT: SNOW_SEGMENT sized to the owner's SEGMENT and numbered from 1; 1, -1
/// without an owner.
int FnSnowSegment(CAttr* trigger, CSubObj* snow);
/// FN_SNOW_DAY_IN_SIM: SNOW_DAY_IN_SIM sized to the owner's DAY_IN_SIM and numbered from 1;
/// 1, -1 without an owner.
int FnSnowDayInSim(CAttr* trigger, CSubObj* snow);
/// FN_SEG_SIM_DAY_SNOW_DEPTH: SEG_SIM_DAY_SNOW_DEPTH and SEG_SIM_DAY_SNOWMELT_DEPTH of every
/// day and segment from the owner's climate series that DAILY_RAINFALL_TO_USE chooses; the no
/// value everywhere, reported once, without a climate or its series; 0 without a segment.
int FnSegSimDaySnowDepth(CAttr* trigger, CSubObj* snow);
