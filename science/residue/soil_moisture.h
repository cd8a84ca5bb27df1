// The soil moisture subfactor of a slope's segments and a combination's management days: soil water recharged by precipitation in
// the cool season and depleted by a growing crop in summer, where the climate uses frozen-soil
// erosivity; 1 on every day where it does not.
#pragma once

class CAttr;
class CSubObj;

/// The daily recharge of the subfactor from the annual precipitation in inches: 1 / 182 above
/// 18, ((P - 10) x 0.0625 + 0.5) / 182 above 10, else 0.5 / 182.
double SoilMoistureRecharge(double annualPrecip);
/// One day's update of the subfactor w on day of the year k (1 to 365): recharge before day 92
/// and after day 274, depletion on days 122 to 213, held within 0 to 1.
double SoilMoistureDay(double w, int k, double recharge, double depletion);

/// FN_SEG_SIM_DAY_SOIL_MOISTURE on SLOPE: SEG_SIM_DAY_SOIL_MOISTURE.
int FnSegSimDaySoilMoisture(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_SOIL_MOISTURE on COMBO_OBJ: MAN_DAY_SOIL_MOISTURE, one pass over the management
/// days with the day of the year from 0; 1 everywhere without frozen-soil erosivity; the no
/// value while the combination is not ready.
int FnManDaySoilMoisture(CAttr* trigger, CSubObj* combo);
