// The strip-cropping set of a slope: the width of one set, the whole sets that fit on the
// slope, the first strip's default management and the checks of typed values.
#pragma once

class CAttr;
class CSubObj;

/// MAN_TOTAL_SET_WIDTH[0]: the widths of the set's rows together (ft).
int FnManStripTotalSetWidth(CAttr* trigger, CSubObj* set);
/// MAN_STRIP_BUILD_NUM_SETS_ON_SLOPE: the whole sets that fit on the slope's length; none for
/// a set without width.
int FnManStripBuildNumSetsOnSlope(CAttr* trigger, CSubObj* set);
/// MAN_STRIP_BUILD_MAN_PTR[0]: the slope's base management while the row names none.
int FnManStripBuildManPtr(CAttr* trigger, CSubObj* set);
/// A typed set count above the sets that fit is refused and reset to that number.
int ValidateManStripNumSetsOnSlope(CAttr* attr, const char* text, int index, int flags);
/// A typed strip width that makes the set longer than the slope's length over the sets is
/// refused and the row reset so that the set is exactly that long (never below 0).
int ValidateManStripWidthInSet(CAttr* attr, const char* text, int row, int flags);
