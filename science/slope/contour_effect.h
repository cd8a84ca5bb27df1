// The daily contour effect of a slope's segments: each segment's management walked through its
// operations and days, the ridges it builds worn by rain, and from them the contouring factor,
// the ridge roughness effect and the ridge heights of every simulation day.
#pragma once

class CAttr;
class CSubObj;

/// The most spin-up passes a rotation gets before its storing pass.
inline constexpr int kContourSpinUpPasses = 20;

/// FN_SEG_SIM_DAY_CONTOUR_EFFECT: SEG_SIM_DAY_RIDGE_EFFECT, SEG_SIM_DAY_CONTOUR_RIDGE_HEIGHT,
/// SEG_SIM_DAY_EFF_RIDGE_HEIGHT and SEG_SIM_DAY_CONTOUR_FACTOR, or from the cells; -1 when
/// a day walk cannot run (no climate year) or a slope by cells has no simulation.
int FnSegSimDayContourEffect(CAttr* trigger, CSubObj* slope);
