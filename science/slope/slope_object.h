// The start function of a slope: the segments kept in step with the profile, which of the
// slope's parameters the user may edit under its approaches and choices, a pending strip build
// applied, and the rotation year offsets of the management layers put in order.
#pragma once

class CAttr;
class CSubObj;

/// FN_SLOPE_OBJ: 1 (and the slope's views redrawn) when it applied a strip build, else 0.
int FnSlopeObj(CAttr* trigger, CSubObj* slope);
