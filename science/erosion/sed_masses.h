// The daily sediment load leaving each segment split into its sediment classes and its four
// particle types, and the row labels of a segment-by-year table.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The number of sediment classes that have a day-by-segment mass parameter of their own.
inline constexpr int kNumberedSedClasses = 21;

/// Each day's load of each segment by class (its class fraction of the load) and by particle
/// type (the classes' make-up); class k also in its numbered parameter k + 1 for the first 21,
/// the numbered parameters beyond the classes the no value. A day without load gives 0. Fewer
/// than four particle types raise CInvalidArgException once a load is split.
int FnSegSimDaySedStuff(CAttr* trigger, CSubObj* slope);

/// The label of a segment's row in a year: "Seg = n; Yr = year", n the segment number without
/// its fraction.
std::string SegYearLabel(double segment, const std::string& year);
/// SEGMENT_BY_YEARLY_DATES: the label of every segment and yearly date.
int FnSegByYearlyDates(CAttr* trigger, CSubObj* slope);
