// The runoff events of a slope: the days its single-storm model makes events of, and the
// precipitation, durations and normal runoff of each event for every segment and for the slope.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The runoff (mm) of a water depth (in) on a curve number: the published curve-number
/// equation, 0 for a depth not above 0.001 in, a curve number that counts as zero or a
/// runoff that does not.
double EventCurveNumberRunoff(double depthIn, double curveNumber, double lambda);
/// The normal runoff (mm) of a day's rain and irrigation (in): each one's runoff summed, or,
/// when both run off, the runoff of the two together.
double EventRainIrrigationRunoff(double rainIn, double irrigationIn, double curveNumber, double lambda);

/// The dates, each once, in the order of their first appearance.
std::vector<int> Distinct(const std::vector<int>& dates);
/// The event dimension brought to the dates (one no-value entry for none) and the dates
/// stored; 1 when the size or a date changed.
int StoreEventDates(CAttr* out, std::vector<int> dates);

/// The event days of the dates: each date once, in day order. Under the storm sequence a day
/// is an event when its day of the year is one of the sequence's and its erosivity counts;
/// under user-entered storms when its storm depth and a segment's irrigation add up to water.
std::vector<int> SequenceEventDates(const std::vector<int>& days, const std::vector<int>& sequenceDates,
                                    const std::vector<double>& erosivity);

/// FN_SLOPE_RUNOFF_EVENT_DATE: the dates of the slope's runoff events, one entry holding the no
/// value when it has none; -1 without a single-storm object.
int FnSlopeRunoffEventDate(CAttr* trigger, CSubObj* slope);

/// The values of one segment for every event of the slope, the no value where none is given.
struct SegmentEventValues {
    std::vector<double> dayIndex, pptMm, durationHrs, rainDurationHrs, normalRunoffMm, startHrs, peakHrs, storms;
    double yearlySR = 0;     ///< mm; the no value outside the storm sequence
    double yearlyRatio = 0;  ///< the no value outside the storm sequence
};
/// The event values of segment `segment`: -1 when the slope has no event, 255 without a
/// single-storm object, else 1.
int SegRunoffEventValues(CSubObj* slope, int segment, SegmentEventValues& out);

/// FN_SEG_RUNOFF_EVENT_VALS: the event values of every segment and their yearly values.
int FnSegRunoffEventVals(CAttr* trigger, CSubObj* slope);
/// FN_SLOPE_RUNOFF_EVENT_VALS: the event values of the bottom segment of the first section.
int FnSlopeRunoffEventVals(CAttr* trigger, CSubObj* slope);
