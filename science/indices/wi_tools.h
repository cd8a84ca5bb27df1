// The two WI tools of a profile: the frost-free curve number (the profile's daily curve
// number averaged over the frost-free days, weighted by the day's precipitation, for the run
// and for each 365-day year, with the profile's yearly dates), and the delivery of the
// sediment leaving the profile's flow paths through a channel below the field (Manning travel
// time, decay of each size class with travel time and particle diameter, clay, silt, sand and
// organic matter, and their phosphorus by the soil test).
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// One segment of a channel: length (ft), flow depth (ft), slope (rise over run) and Manning n.
struct ChannelSegment {
    double length = 0, depth = 0, grade = 0, n = 0;
};
/// Manning's velocity (ft/s) in US units with the hydraulic radius of 2/3 of the depth.
double ManningVelocity(const ChannelSegment& segment);
/// The travel time (h) through the segments; a segment of zero length or roughness adds
/// nothing, one whose velocity is not above zero makes the time infinite.
double ChannelTravelHours(const std::vector<ChannelSegment>& segments);
/// The delivered fraction exp(-beta T sqrt(D)) of a particle of diameter D (mm) after T hours;
/// for an infinite T the limit: 0 where beta sqrt(D) is above 0, 1 where it is 0.
double DeliveredFraction(double beta, double hours, double diameterMm);

int FnWISnapYearlyDates(CAttr* trigger, CSubObj* snap);
int FnWISnapFrostFreeCN(CAttr* trigger, CSubObj* snap);
int FnWIChannelSetDimensions(CAttr* trigger, CSubObj* channel);
int FnWIChannelDelSedStuff(CAttr* trigger, CSubObj* channel);
