// The tools a vegetation opens: the fall height adjusted from a canopy description by dates,
// the retardance adjustment's start function, and the day rows of an obsolete rangeland
// sub-object.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The shape coefficient of a canopy shape text ("ROUND" ... "DIAMOND"); -1 with the message
/// "MB_BAD_CANOPY_SHAPE" for any other text.
double GetCanopyShapeCoeff(const std::string& shape);
/// The density coefficient of a density text ("TOP" ... "BOTTOM"); -1 with the message
/// "MB_BAD_CANOPY_DENS_DIST" for any other text.
double GetCanopyDensDistCoeff(const std::string& density);

/// DUMMY_VEG_DATES (the vegetation's growth-chart dates) and ADJUSTED_FALL_HEIGHT on them:
/// bottom + (max(top, bottom) - bottom) x shape x density, both coefficients interpolated
/// between the canopy description's dates. The OR of the stores.
int FnAdjustedFallHeight(CAttr* trigger, CSubObj* tool);
/// Start function of VEG_ADJUST_RETARDANCE: records the inputs the switch puts in use and
/// makes VEG_ADJ_HARV_UNITS exist; 1.
int FnVegAdjustRetardanceObj(CAttr* trigger, CSubObj* tool);
/// VEG_RANGE_DATE_WITH_OP: one row per day from the first to the last VEG_RANGE_DATE, or one
/// row without a value when the first VEG_RANGE_OP_DATE is below 1. No catalog entry binds it.
int FnVegRangeDateWithOp(CAttr* trigger, CSubObj* range);
