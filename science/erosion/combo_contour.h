// The contour effect of a combination day by day: the ridges its management's surface
// disturbances build, worn by the day's erosivity and rainfall, and from them the contouring
// factor, the ridge effect and the ridge heights of every simulation day. The day pieces are the
// segment form's (science/slope/contour_days.h).
#pragma once

#include "science/slope/contour_days.h"

class CAttr;
class CSubObj;

/// FN_SIM_DAY_CONTOUR_EFFECT: SIM_DAY_CONTOUR_FACTOR, SIM_DAY_CONTOUR_RIDGE_HEIGHT,
/// SIM_DAY_EFFECTIVE_RIDGE_HEIGHT and SIM_DAY_RIDGE_EFFECT of a combination (0 everywhere on
/// an external one); a rotation is walked until its ridges settle, at most
/// kContourSpinUpPasses passes, then stored in one more.
int FnSimDayContourEffect(CAttr* trigger, CSubObj* combo);
