// The cost of a fuel amount given in diesel-equivalent gallons.
#include "science/slope/fuel_cost.h"
#include "science/common/constants.h"

#include <cfloat>

#include "framework/catalog/attr.h"
#include "framework/catalog/param_access.h"

// Divides the cost of the volume at the fuel's own price by its diesel conversion factor, so 10
// gallons at 3 dollars with a factor of 0.5 cost 60; a missing parameter counts as 0 and gives 0.
double FuelCostFromDiesel(CSubObj* fuel, double volume) {
    if (!fuel || !(volume > kZeroBelow)) return 0;
    CAttr* factor = GetParam("FUEL_CONVERT_DIESEL_TO_THIS_FUEL", fuel);
    CAttr* price = GetParam("FUEL_COST_PER_UNIT_VOLUME", fuel);
    const double energy = factor ? factor->GetFloat(0, 0, kVariantInterval, nullptr) : 0;
    const double perGallon = price ? price->GetFloat(0, 0, kVariantInterval, "U_US_DOLLARS_P_GALLON") : 0;
    return energy > kZeroBelow ? perGallon * volume / energy : 0;
}
