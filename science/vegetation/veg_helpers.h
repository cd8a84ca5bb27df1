// Vegetation helpers that the daily calculations of the other sciences call: cyclic sums and
// weighted averages of daily attributes, operation dates made ascending, the biomass a canopy stands
// for, and the catalog functions of phosphorus uptake and management-layer days.
#pragma once
#include <string>
#include "science/common/constants.h"
#include <vector>

class CAttr;
class CSubObj;
class CVegInstance;

/// The sum of count rows of a daily attribute from start in the column and unit, count being
/// end - start + 1, or end - start + period + 1 when end < start; rows wrap at the period.
/// Values are added as read; 0 for a count below 1 or a missing attribute.
double AttrCyclicSum(CAttr* attr, int start, int end, int period, int column, const char* unit);
/// The mean of the values over the rows of AttrCyclicSum weighted by the weight attribute's
/// first column (U_FRACTION; a weight not above kZeroBelow counts 0); the plain mean when the
/// weights add up to less than 1e-6, the start row's value for a count below 1.
double AttrWeightedPeriodAvg(CAttr* weights, CAttr* values, int start, int end, int period, int column,
                             const char* unit);
/// The aboveground biomass (lb/ac) that the vegetation's canopy cover on the day stands for,
/// by the canopy-mass values of its senescence object and the instance's biomass scale; 0 for
/// a negative day, a missing vegetation, instance or values object.
double VegHasCanopySource(CSubObj* vegetation, int day, const CVegInstance* instance);

/// VEG_P_UPTAKE_PER_LB_BIOMASS_GROWTH: VEG_TOTAL_P_UPTAKE over the growth of root plus
/// aboveground biomass along the growth chart at the vegetation's own yield; the store result.
int FnVegPUptakePerLBBiomassGrowth(CAttr* trigger, CSubObj* vegetation);
/// MAN_DAY_IN_SIM of a sub-object sized to its owner's DAY_IN_SIM and numbered from 1; whether
/// the size changed, 0 without an object, owner or output.
int FnManLayerManDayInSim(CAttr* trigger, CSubObj* object);
