// The slope approach: which changes of approach a slope allows once it has started with one,
// the approach it started with, and the input segments a segment may take.
#pragma once

#include <string>

class CAttr;
class CSubObj;

/// VALIDATE_SLOPE_APPROACH: a slope keeps to its first approach, may go to the cell approach,
/// or from a linear approach to the by-segment one; any other change is refused with
/// "MB_BAD_SLOPE_APPROACH". A run started to build without checks accepts everything.
int ValidateSlopeApproach(CAttr* attr, const char* text, int index, int flags);
/// The initial approach as it stands ("SLOPE_APPROACH_UNSET" without one), read without binding
/// it: binding runs its calculation, which would fix it before the user has chosen.
std::string InitialApproach(CSubObj* slope, CAttr** attr = nullptr);
/// Whether a slope of the approach and initial approach is in the piece-based form: built
/// from its layers, piece-based or by cells that came from its pieces.
bool IsPieceBasedForm(const std::string& approach, const std::string& initial);
/// FN_INTERLOCK_SLOPE_APPROACH: the first approach chosen becomes the slope's initial one.
void InterlockSlopeApproach(CAttr* edited, CSubObj* owner);
/// FN_SLOPE_APPROACH_INITIAL: an unset initial approach takes SLOPE_APPROACH, the cell approach
/// recorded as the piece-based one; 1 when it was set.
int FnSlopeApproachInitial(CAttr* trigger, CSubObj* slope);
/// VALIDATE_SEG_INPUT_SEG_NUM: an input segment lies above the edited one (0 <= n < segment),
/// a negative number is an empty slot; any other number sets the cell to -1 and is refused.
int ValidateSegInputSegNum(CAttr* attr, const char* text, int index, int flags);
