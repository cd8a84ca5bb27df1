// The rotation builder: source managements in rotation order, each with a date window that
// corrections move, and the combined operation rows laid out from them.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// How a management's operations are laid into its window.
enum class RotationLayout {
    Forward,   ///< from the window's start, the last operation stretched to its end
    Backward,  ///< kept relative to the window's end (one year early and slide)
    Split,     ///< the split of an overlap: one day apart at least, capped to fit
};

/// The day offsets that lay operation dates (ascending day counts) into the window start..end.
std::vector<int> RotationLayoutOffsets(const std::vector<int>& opDates, int start, int end,
                                       RotationLayout layout);

int FnRotationBuilderObj(CAttr* trigger, CSubObj* builder);
int FnRotBuildDates(CAttr* trigger, CSubObj* builder);
int FnRotBuildDaysSincePrev(CAttr* trigger, CSubObj* builder);
int FnRotBuildCorrection(CAttr* trigger, CSubObj* builder);
int FnRotBuildSetValues(CAttr* trigger, CSubObj* builder);
void InterlockRotBuildDates(CAttr* attr, CSubObj* builder);
void InterlockManArray(CAttr* attr, CSubObj* management);
/// INTERLOCK_ROT_BUILD_APPLY: the builder's combined rows become the operation rows of its
/// management, or of a copy of its slope's base management; nothing is written when the list
/// names no management or a row's source cannot be opened.
void InterlockRotBuildApply(CAttr* attr, CSubObj* builder);
void RotBuildCleanupFn(CSubObj* builder);
int ValidateRotationBuilderManPtrs(CAttr* attr, const char* text, int row, int flags);

/// Default windows of the current row (from its management's first and last operation, the
/// whole years that put it after the row before) and of the rows after it; the OR of the
/// stores, -1 when a listed management's dates cannot be reached.
int RotBuildDefaultDates(CSubObj* builder, CAttr* starts, CAttr* ends);
/// Checks that every listed management's operations fit its window in order; at the first
/// row that does not, corrects the current row once, and reports a list that still does not fit.
void RotBuildCheckDates(CSubObj* builder);
/// Lays the listed managements' rows into their windows as the combined rows; the OR of the
/// stores, 0 when nothing was built.
int RotBuildCombineRows(CAttr* dates, CSubObj* builder, CAttr* operations, CAttr* vegetations,
                        CAttr* managements, CAttr* rowsInSource, CAttr* offsets);
/// The management's button branch: opens a copy of it with its own builder listing it.
int ManagementOpenRotationBuilder(CSubObj* management);
