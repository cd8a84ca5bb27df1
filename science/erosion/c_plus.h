// Two daily multipliers of the detachment of a profile's segments: the C-plus factor (the cover
// factor with the ridge effect and the contouring factor, contouring holding only above its
// critical position) and the ponding adjustment of flat ground with its erosivity-weighted net;
// the same factors of a combination.
#pragma once

class CAttr;
class CSubObj;

/// The contouring factor averaged over a segment from top to bottom (feet): F above the
/// critical position, 1 below it; F itself when it is above 0.99999.
double EffectiveContourFactor(double factor, double critical, double top, double bottom);
/// The effective contouring factor of a combination of the length (ft): F itself when the
/// critical position is below 0 (the practice holds over the whole combination), 1 for a
/// combination without length, else EffectiveContourFactor from its top 0.
double ComboEffectiveContourFactor(double factor, double critical, double length);
/// The ponding adjustment of a steepness (percent) and a runoff depth (inches; a negative
/// depth counts as none), in [0.4, 1]; 0.4 on ground without steepness.
double PondingAdjustment(double steepness, double runoff);

/// FN_SEG_SIM_DAY_C_PLUS: SEG_SIM_DAY_C_PLUS = RE x C x the effective contouring factor.
int FnSegSimDayCPlus(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_PONDING_ADJUSTMENT: SEG_SIM_DAY_PONDING_ADJUSTMENT of every day and segment
/// from the design storm of erosivity 200, and NET_PONDING_ADJUSTMENT.
int FnSegSimDayPondingAdjustment(CAttr* trigger, CSubObj* slope);

/// FN_SIM_DAY_C_PLUS: SIM_DAY_C_PLUS = RE x C x the combination's effective contouring factor,
/// 0 on days without erosivity; the no value while the combination is not ready.
int FnSimDayCPlus(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_PONDING_ADJUSTMENT: SIM_DAY_PONDING_ADJUSTMENT of every day from the design storm
/// of erosivity 200 (1 on frozen soil), or of the one day at curve number 89.
int FnSimDayPondingAdjustment(CAttr* trigger, CSubObj* combo);
