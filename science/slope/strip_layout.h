// The strips of a slope's strip/barrier system placed into its management break list.
#pragma once

#include "science/slope/man_breaks.h"

class CSubObj;

/// Inserts the strips of the system that STRIP_BARRIER_SYSTEM_PTR names into the list, on a
/// slope of the length (feet): one filter strip at the bottom, buffer strips spread with
/// equal gaps (a bottom strip for water quality twice as wide), or rotational strips cutting
/// the slope into equal parts. Nothing without a system or for another type.
void StripBarrierLayout(ManBreakList& list, CSubObj* slope, double slopeLength,
                        const ManDisplayText& display);
