// The sediment classes of a slope: the number of native particle classes (5, or 7 with the
// aggregate accounting on), the approach in force (one class per native class and segment, or
// the fall-velocity bins), the number of sediment classes, their names and the names of the
// classes in which size results are reported.
#pragma once

class CAttr;
class CSubObj;

/// How a slope's size results are grouped: the five reporting size classes, one result per
/// bin, or neither (an approach text that is no choice).
enum class SedSizeView { Segment, Bin, None };

/// The view of the slope's SLOPE_SEDIMENT_APPROACH_CHOICE: by segment, by bin, or with AUTO the
/// view of the approach in force (SLOPE_SEDIMENT_APPROACH). Both reads are recorded.
SedSizeView SlopeSedSizeView(CSubObj* slope);

int FnSlopeAdjNumParticleSizeClasses(CAttr* trigger, CSubObj* slope);
/// Bins when the slope approach is by cell or by segment or the aggregate accounting is on or
/// its switch missing (the output then marked not enabled); else the user's choice, AUTO giving
/// bins while the bins are fewer than five per segment. 0 for a choice text outside the list.
int FnSlopeSedimentApproach(CAttr* trigger, CSubObj* slope);
int FnSlopeNumSedClasses(CAttr* trigger, CSubObj* slope);
int FnSedAndPartClassNames(CAttr* trigger, CSubObj* slope);
int FnSlopeSizeClassNames(CAttr* trigger, CSubObj* slope);
