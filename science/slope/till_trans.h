// Tillage translocation on a slope: the soil a tillage tool moves across each segment's lower
// boundary on each simulation day, the net soil each segment loses or gains by it over the
// simulation, and which segments' managements reset gullies (the only boundaries the
// translocated soil crosses).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "science/common/constants.h"
#include "science/common/till_trans_kit.h"

class CAttr;
class CSubObj;

/// One rotation of period P (below 1: 365 days) walked from the start day over out's days:
/// day offset o of the totals (kg per metre) at start + o, wrapping at the last day, the
/// period copied forward until every day holds it (the last partial period too).
void TillTransWalkRotation(const std::map<int, double>& totals, int start, int period, std::vector<double>& out);
/// A management without rotation: 0 before the start day, offset o of the totals at start + o
/// up to the last day.
void TillTransWalkOnce(const std::map<int, double>& totals, int start, std::vector<double>& out);

/// The net soil a combination gives: per segment and for the slope in pounds per foot, and the
/// length the slope's per-area value uses.
struct TillTransNet {
    std::vector<double> seg;
    double slope = 0, slopeLength = 0;
};
/// A section from its top segment to its bottom one; a frontslope is walked towards lower
/// segment numbers.
struct TillTransSection {
    int top = 0, bottom = 0;
    bool frontslope = false;
};
/// By segment: out is a segment's summed mass when its downstream segment (-1: none) resets
/// gullies, else 0; a segment's net is out less its inflow; the slope's the sum of the outs.
TillTransNet TillTransBySegment(const std::vector<double>& sums, const std::vector<double>& inflow,
                                const std::vector<int>& downstream, const std::vector<bool>& resets,
                                double slopeLength);
/// Along each section from its top: a segment's mass moves on only when it is not the
/// section's last and the next segment resets gullies; a segment's net is its out less what
/// the one before it carried in; the slope's length is that of the walked segments.
TillTransNet TillTransAlongSections(const std::vector<double>& sums, const std::vector<bool>& resets,
                                    const std::vector<double>& lengths,
                                    const std::vector<TillTransSection>& sections);

/// The whole years of a simulation of the days: the integer part of (days + 0.5) / 365.
int TillTransYears(int days);
/// Tons per acre and year of a mass in pounds per foot of width over a length in feet: 0 for
/// a length not above kZeroBelow, the no value for 0 years.
double TillTransPerArea(double poundsPerFoot, double lengthFeet, int years);

/// FN_SEG_SIM_DAY_TILL_TRANS: SEG_SIM_DAY_TILL_TRANS, each segment's management walked over
/// the simulation days, or from the cells; -1 by cells without a simulation.
int FnSegSimDayTillTrans(CAttr* trigger, CSubObj* slope);
/// FN_TILL_TRANS_COMBINE: SEG_TILL_TRANS, SLOPE_TILL_TRANS and their per-area values, by
/// cells, by segment or along the sections; -1 by cells without a simulation.
int FnTillTransCombine(CAttr* trigger, CSubObj* slope);
/// FN_SEG_MAN_HAS_GULLY_RESET: SEG_MAN_HAS_GULLY_RESET of each segment from its management's
/// disturbing operations and the root single-storm object's reset portion; -1 without that
/// object or when a segment has no management.
int FnSegManHasGullyReset(CAttr* trigger, CSubObj* slope);
