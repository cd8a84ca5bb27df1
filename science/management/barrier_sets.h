// The barrier management set of a slope: its rows of barriers (where, how wide, which
// operations set and remove them and when), the barrier system that lays the rows out by
// number or spacing, the marks that show a set waiting to be applied, the base table shown
// beside it, the validations of its operations and the copying and clearing of management rows.
#pragma once
#include <string>
#include <vector>

class CAttr;
class CSubObj;

/// The fraction of the slope length from the top that a position choice names; -1 for the
/// user's own distance, 1 for any text that is no choice.
double BarrierWhereFraction(const std::string& choice);

/// Where a barrier system puts its barriers, in feet from the top of the slope.
struct BarrierLayout {
    bool change = false;          ///< false: the apply changes nothing
    std::vector<double> feet;     ///< the barriers' lower edges; empty: one row at the length
    std::string refusal;          ///< the message key of a refused layout
};
/// The layout by spacing (feet); at most maxRows barriers.
BarrierLayout BarrierLayoutBySpacing(double length, double spacing, bool bottom, int maxRows);
/// The layout by number of barriers of 1 ft.
BarrierLayout BarrierLayoutByNumber(double length, int number, bool bottom);

/// The changed marks: highlight the ten inputs of the system or the set and wait to be applied.
void BarrierSystemSetChanged(CSubObj* set);
void BarrierManSetChanged(CSubObj* set);
void BarrierSystemSetUnhighlight(CSubObj* set);
void BarrierManSetUnhighlight(CSubObj* set);

/// Copies the rows of the source management into the target (sized to them): the dates and
/// every row parameter, each changed one entered and announced.
void ManCopyRows(CSubObj* source, CAttr* sourceDates, CSubObj* target, CAttr* targetDates);
/// Empties a row of a management: dates and numbers the no value, choices and pointers empty.
void ManRowClear(CSubObj* management, int row);

int FnBarrierManSetBuildObj(CAttr* trigger, CSubObj* set);
int FnManBarrierSetBaseTable(CAttr* trigger, CSubObj* set);
int FnBarrierManSetDates(CAttr* trigger, CSubObj* set);
int FnBarrierManSetDistFromTop(CAttr* trigger, CSubObj* set);
void InterlockBarrierManSetLocation(CAttr* attr, CSubObj* set);
void InterlockBarrierManSetGeneric(CAttr* attr, CSubObj* set);
void InterlockBarrierManSystemSetGeneric(CAttr* attr, CSubObj* set);
void InterlockBarrierSystemManSetApply(CAttr* attr, CSubObj* set);
void InterlockBarrierSystemManSetClear(CAttr* attr, CSubObj* set);
int ValidateBarrierManSetOnOpPtr(CAttr* attr, const char* text, int index, int flags);
int ValidateBarrierManSetOffOpPtr(CAttr* attr, const char* text, int index, int flags);
