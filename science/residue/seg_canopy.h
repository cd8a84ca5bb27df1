// The net canopy of living vegetation and standing residue, the canopy-cover subfactor, and the
// date text of the simulation days, for every segment of a slope; the net canopy and the
// subfactor of a combination's management days.
#pragma once

class CAttr;
class CSubObj;

/// The net canopy cover in percent of a live cover cc and a standing-residue cover sc (fractions).
double NetCanopyCover(double cc, double sc);
/// The net canopy height of the live canopy (cover cc, height hc) and the standing residue (cover
/// sc, height hs), heights in feet: the residue's height weighted by the square of its cover, the
/// live height by its cover; 0 when the covers add up to 1e-5 or less.
double NetCanopyHeight(double cc, double hc, double sc, double hs);
/// The canopy-cover subfactor of a net cover (percent) and net height (ft), over a flat cover
/// fraction; with newMethod the canopy counts only over the soil not yet covered and the
/// subfactor is at least exp(-0.035 x that cover). 1 for a net cover of 1e-4 percent or less.
double CanopySubfactor(double netCover, double netHeight, double flatCover, bool newMethod);

/// FN_SEG_SIM_DAY_NET_CANOPY on SLOPE: SEG_SIM_DAY_NET_CANOPY_COVER and _HEIGHT.
int FnSegSimDayNetCanopy(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_CC_CALC on SLOPE: SEG_SIM_DAY_CC.
int FnSegSimDayCCCalc(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_NET_CANOPY on COMBO_OBJ: MAN_DAY_NET_CANOPY_COVER and _HEIGHT of every management
/// day; nothing without management days, the no value while the combination is not ready.
int FnManDayNetCanopy(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_CC_CALC on COMBO_OBJ: MAN_DAY_CC of every management day, by the combination's
/// canopy method; the no value while the combination is not ready.
int FnManDayCCCalc(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_DATE_STRING on SLOPE: SIM_DAY_DATE_STRING, each day's date as mm/dd/yy.
int FnSimDayDateString(CAttr* trigger, CSubObj* slope);
