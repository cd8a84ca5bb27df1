// The treatment areas of a design kept in step: the adjusting area that takes up the
// difference between the design's total and its areas, the row edits that renumber the areas'
// links, the checks of the user's entries, and the load step that records the number of areas.
#pragma once

class CAttr;
class CSubObj;

/// The default adjusting area of a site design: the number of the last area whose unit type
/// contains "SURF" and whose size is not calculated from its spread; 0 when there is none.
int ZtDefaultAdjustArea(CSubObj* design);
/// Whether area i counts in the design's sum of sizes, the sum the design's total stands for: a surface-type area, or an include area
/// with a size above zero.
bool ZtAreaInSum(CSubObj* design, int i);

/// The new size (ft2) of the adjusting area: its 1-based number with the size, 0 when the
/// design has none, -1 when the total or the sum of the areas is missing or negative. The
/// difference is given to the adjusting area or, when the areas exceed the total, taken from
/// it and then from the areas before it, round once, none below 1 ft2. With apply false
/// (a check before an entry is stored) nothing is stored and nothing shown; adjust above 0
/// stands for the stored adjusting area.
int ZtComputeAdjustElemArea(CSubObj* design, double& size, bool apply, int adjust = -1);
/// Stores the adjusting area's new size and marks the area changed.
void ZtApplyAdjustElemArea(CSubObj* design);

/// Interlock of the desired number of areas and of the area rows.
void InterlockZTInfilNumAreas(CAttr* attr, CSubObj* design);
/// Interlock of the total, the adjusting area and the area sizes.
void InterlockZtInfilDesignAreas(CAttr* attr, CSubObj* design);

int ValidateZTPractObjPtr(CAttr* attr, const char* text, int index, int flags);
int ValidateZTDesignAreas(CAttr* attr, const char* text, int index, int flags);
int ValidateZtInfilAreaDischargeArea(CAttr* attr, const char* text, int index, int flags);

/// The clean-up of a loaded design: the desired number of areas records the areas it holds;
/// an old incentive yes becomes a portion of 100 %, depths to an impervious layer are at least
/// 1 in, volume areas have no size; a site's main design stored with another total than its
/// site's takes the site's, its adjusting area the difference; the stored sizes and total wait
/// for their functions.
void ZtInfilObjCleanupFn(CSubObj* design);
