// The split of freshly detached sediment among the size classes, for the sediment path solver:
// the first-segment sorting (coarse classes settle where interrill detachment outgrows the
// transport capacity), the new sorting from a 72.6 ft unit plot and the interrill and rill
// portions, and the fraction adjustment that keeps the fractions within 0..1.
#pragma once
#include <vector>
#include "science/common/constants.h"

class CSegStuff;

/// The sorted fractions t of the classes (one per class of the path state) of sediment detached
/// on the state's segment; the detached fractions are the state's classDetachedFraction.
void SedSortFirstSegment(const CSegStuff& state, std::vector<double>& sorted);
/// The fractions t of the new sorting: the unit plot's sorted fractions weighted by the
/// segment's interrill and rill portions, then adjusted. The detached fractions when the
/// unit-plot interrill portion or rate is not positive.
void SedSortNew(const CSegStuff& state, std::vector<double>& sorted);
/// Scales the fractions toward 1 in at most one pass more than there are classes: a class above
/// 1 becomes 1 and is marked (marks kept between calls), the unmarked rest share what is left.
/// Below 0.82 ft from the top of the path, where every fraction would grow, they are divided by
/// their total instead; a bottom not above kZeroBelow leaves them as they are.
void SedFractionAdjust(const CSegStuff& state, std::vector<double>& fractions, std::vector<bool>& marks);
