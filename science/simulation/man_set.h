// Management sets: the common calendar of a simulation's cells, made once per control, climate
// and set of instances and shared by name; the management day of each simulation day, the storm
// event dates and their return periods.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// What the calendar of a set takes from one distinct instance.
struct ManSetInstance {
    std::string key;   ///< the instance's name after "management-instances\"
    int duration = 1;  ///< whole years, a duration below one year counted as one
    std::string rotation;
    int delay = 0;
    int startDay = 0;  ///< the day its management starts
    int firstOpDayOfYear = 0;
    int cells = 1;
    bool Rotates() const { return rotation == "YES"; }
};

/// The years of a set's calendar: the shortest multiple of the longest duration (at most 20
/// tries, else 21 times it) that every rotating duration divides and every other duration
/// fits, never past the cap; capped tells a length the cap stopped.
int ManSetYears(const std::vector<ManSetInstance>& instances, int cap, bool& capped);
/// The position of the base instance: the one of the most cells, the first in key order among
/// equals (the instances sorted by key).
int ManSetBaseInstance(const std::vector<ManSetInstance>& instances);
/// The start index of an instance starting on day p against the base's first day o: 0 ... 365.
int ManSetStartIndex(int p, int o);
/// The management day of simulation day i of an instance starting at index s with a cycle of
/// the years given (a cycle below one year counted as one): 0 ... 365 years - 1.
int ManSetManDay(int i, int s, int years);

/// The set's name: "management-sets\CNTRL=c:CLIM=k:MAN_INST=" and the keys, sorted as bytes,
/// joined by "+"; c and k the short names of the control and the climate.
std::string ManSetName(const std::string& control, const std::string& climate, std::vector<std::string> keys);

int FnSimManSetPtr(CAttr* trigger, CSubObj* simulation);
/// Fills a new set from the simulation's cells: -1 on a key naming no instance or no key at
/// all, else the OR of the changes.
int ManSetFill(CSubObj* set, CSubObj* simulation);
int FnManSetManDayIndexInSim(CAttr* trigger, CSubObj* set);
int FnManSetStormEventDate(CAttr* trigger, CSubObj* set);
int FnManSetStormEventReturnPeriod(CAttr* trigger, CSubObj* set);
void InterlockManSetRunoffEventReturnPeriod(CAttr* changed, CSubObj* set);
/// The management days of a combination: 1 for a one-day simulation, else 365 a day for every
/// year of its instance (at least one), labelled from 1; nothing for an external combination.
int FnManInstanceDayInMan(CAttr* trigger, CSubObj* combo);
