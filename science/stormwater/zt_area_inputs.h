// The inputs of a design's treatment areas filled by the design's role, and the design's total
// area: the site's area for a site's main design, the user's with an adjusting area, else the
// sum of the areas.
#pragma once

class CAttr;
class CSubObj;

/// Soil, depth to an impervious layer, restrictive layer, size and special condition of every
/// area; the OR of the stores.
int FnZTInfilAreaInputs(CAttr* trigger, CSubObj* design);
/// The included-design multiplier of the area that holds the included design: lowered, or the
/// included areas scaled, until the copies fit into the area and 95 % of the parent's adjusting
/// area. The OR of the stores.
int ZtFitIncludedDesign(CSubObj* included, CSubObj* parent, int area);
/// ZT_INFIL_DESIGN_TOTAL_AREA.
int FnZTInfilDesignTotalArea(CAttr* trigger, CSubObj* design);
