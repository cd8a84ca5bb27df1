// The daily storm values of a storm-sequence day object: the sequence's design events placed on
// their days, or the user's rain events laid onto the simulation days, or nothing under the
// normal model.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// FN_STORM_SEQ_VALS: the storm depth, erosivity and its density multiplier, duration, start
/// time and time to peak, number of storms, sequence-event flag and water-balance switch of
/// every simulation day; -1 without a single-storm object or an owner, and for a worksheet or
/// plan host that leads to no slope (every day then cleared). The sequence's own internal
/// slope takes no storms.
int FnStormSeqVals(CAttr* trigger, CSubObj* day);

/// The sequence event placed on each simulation day (model dates): the first event on its day
/// of the year; -1 for a day without one.
std::vector<int> SequenceEventOfDays(const std::vector<int>& eventDates, const std::vector<int>& simDays);
/// The simulation day of each rain event: the first on the first simulation day of its day of
/// the year, each later one by its model-day difference from the one before; -1 for an event
/// outside the simulation. An event before the one ahead of it ends the placement, reported once.
std::vector<int> PlaceRainEvents(const std::vector<int>& dates, const std::vector<int>& simDays);
