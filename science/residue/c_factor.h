// The daily cover-management factor: the product of the canopy, prior land use, roughness and
// soil moisture subfactors with the surface-cover subfactor at the top, the bottom and the
// critical length of a segment or combination, and its length-weighted value.
#pragma once

class CAttr;
class CSubObj;

/// The cover-management factors of one day.
struct CoverManagementFactors {
    double c = 0, top = 0, bottom = 0, crit = 0;
};
/// The factors of a day from the length-independent subfactors (canopy cc, prior land use plu,
/// roughness sr, soil moisture), the surface-cover subfactors at top, bottom and critical
/// length, and the erosion lengths lt and lb (ft). The critical factor is 0 when SC_CRIT is not
/// above 1e-4, else C_TOP when that exceeds SC_CRIT times the product, else the smaller of
/// C_BOTTOM and that.
CoverManagementFactors CoverManagementFactorsOfDay(double cc, double plu, double sr, double moisture,
                                                   double scTop, double scBottom, double scCrit, double lt,
                                                   double lb);

/// FN_SEG_SIM_DAY_C_FACTOR_CALC: the daily cover-management factors of a profile's segments.
int FnSegSimDayCFactorCalc(CAttr* trigger, CSubObj* slope);
/// FN_SIM_DAY_C_FACTOR_CALC: the daily cover-management factors of a combination.
int FnSimDayCFactorCalc(CAttr* trigger, CSubObj* combo);
/// FN_SIM_DAY_DETACH: the daily detachment of a combination.
int FnSimDayDetach(CAttr* trigger, CSubObj* combo);
