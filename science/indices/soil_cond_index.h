// The segments of a slope's soil conditioning index.
#pragma once

class CAttr;
class CSubObj;

/// SOIL_COND_INDEX_NUM_SEGS: one labelled entry per segment of the owning slope; 1, or -1
/// when the owner is not a slope.
int FnSoilCondIndexNumSegs(CAttr* trigger, CSubObj* index);
