// The management layers of a slope: what changes when a layer's management or the base
// management changes, the rotation year offsets of the layers, the alignment view's columns,
// and the alignment of the layers' operations and management periods on the simulation days.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The number of distinct entry texts of the attribute (case-insensitive) other than text.
int PtrAttrDistinctCount(CAttr* attr, const std::string& text);

/// INTERLOCK_MAN_PTRS on MAN_PTR and MAN_BASE_PTR; the slope's clean-up calls it directly.
void InterlockManPtrs(CAttr* trigger, CSubObj* slope);
/// Layer i's rotation year offset and its inverse by the layer's choice and duration: none
/// for a layer that does not rotate or rotates over one year, 0 for both in place of a
/// negative offset, else the stored offset with the inverse that follows it; the OR of the
/// store results.
int LayerRotationOffsets(CAttr* choices, CAttr* durations, CAttr* offsets, CAttr* inverse, int i);
/// FN_ALIGN_YRS_OFFSET: the year offsets of each layer's rotation.
int FnAlignYrsOffset(CAttr* trigger, CSubObj* slope);
/// FN_TEMP_STRINGS: SLOPE_ALIGN_TEMP_STRINGS split into one column per layer, at most six.
int FnTempStrings(CAttr* trigger, CSubObj* slope);

/// FN_MAN_SIM_DAY_OP_FLAGS: the simulation day of every operation occurrence of each layer and
/// the days on which the simulation and the layers' cycles start.
int FnManSimDayOpFlags(CAttr* trigger, CSubObj* slope);
/// FN_MAN_MAX_NUM_PERIODS: the management period rows (operation days and half-month starts)
/// with each layer's operation text and surface cover.
int FnManMaxNumPeriods(CAttr* trigger, CSubObj* slope);
/// FN_MAN_ALIGN: the alignment table, one row per date with an operation in some layer.
int FnManAlign(CAttr* trigger, CSubObj* slope);
/// FN_SEG_MAN_PERIOD_OP_NAMES: each segment's period texts, those of its layer.
int FnSegManPeriodOpNames(CAttr* trigger, CSubObj* slope);
