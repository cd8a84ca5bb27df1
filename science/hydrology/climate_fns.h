// The calculation functions of a climate's daily series, its erosivity and the constant label
// lists, and the object, interlock and clean-up functions of its erosivity entry forms and its
// climate change; the catalog binds each by its name (hydrology_registry.cpp). Each takes the
// trigger attribute (the clean-up only the object) and reads and writes through the parameter
// access.
#pragma once

class CAttr;
class CSubObj;

// Precipitation and temperature by day and half-month, the annual total and the label lists.
int FnDailyPrecip(CAttr* trigger, CSubObj* climate);
int FnDailyTemp(CAttr* trigger, CSubObj* climate);
int FnAnnualPpt(CAttr* trigger, CSubObj* climate);
int FnMonths(CAttr* trigger, CSubObj* constants);
int FnHalfMonth(CAttr* trigger, CSubObj* constants);

// Evapotranspiration, insolation, degree days, runoff adjustment and snow-adjusted precipitation.
int FnBlaneyCriddle(CAttr* trigger, CSubObj* climate);
int FnDailyPanEvap(CAttr* trigger, CSubObj* climate);
int FnDailyClimateInsolationPortion(CAttr* trigger, CSubObj* climate);
int FnCQESTRDegreeDays(CAttr* trigger, CSubObj* climate);
int FnMonthlyClimateRunoffAdjust(CAttr* trigger, CSubObj* climate);
int FnDailyClimateRunoffAdjust(CAttr* trigger, CSubObj* climate);
int FnDailySnowAdjustedPrecip(CAttr* trigger, CSubObj* climate);

// Erosivity: the monthly and daily distributions, the daily amounts, the frozen-soil choice
// and equivalent, the 10-year storm, the daily erosivity density and a date range's sum.
int FnEIMonthly(CAttr* trigger, CSubObj* climate);
int FnEIDaily(CAttr* trigger, CSubObj* erosivities);
int FnEIDailyInUse(CAttr* trigger, CSubObj* climate);
int FnChooseFrozenEI(CAttr* trigger, CSubObj* climate);
int FnREquiv(CAttr* trigger, CSubObj* climate);
int FnEI10Yr(CAttr* trigger, CSubObj* climate);
int FnDailyErosivityDensity(CAttr* trigger, CSubObj* climate);
int FnDistCumEI(CAttr* trigger, CSubObj* climate);

/// The 10-year storm erosivity of the 24-hour form (U_ENGLISH_EROS_STORM): twice the 10-year
/// 24-hour depth (inches) times the largest monthly erosivity density (per inch, the largest
/// starting at 0); the no value when the depth has none.
double TenYearStormFromDepth(CAttr* depth, CAttr* densities);

// The entry forms of a climate's erosivity: the object function that opens the chosen form,
// the interlocks that derive the others after an edit, the one that keeps an erosivity
// distribution at 100 percent, and the clean-up of a loaded climate.
int FnClimateObj(CAttr* trigger, CSubObj* climate);
void InterlockErosivity(CAttr* trigger, CSubObj* climate);
void InterlockRainfallRunoff(CAttr* trigger, CSubObj* climate);
void InterlockEI(CAttr* trigger, CSubObj* erosivities);
void ClimateCleanupFn(CSubObj* climate);

// The climate change: the apply switch's interlock and the marker of a change entered.
void InterlockClimChangeApply(CAttr* trigger, CSubObj* change);
int FnClimChangeGraphic(CAttr* trigger, CSubObj* climate);
