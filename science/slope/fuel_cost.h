// The cost of a fuel amount given in diesel-equivalent gallons.
#pragma once

class CSubObj;

/// The cost of volume diesel-equivalent gallons of the fuel: its price per gallon times the
/// volume divided by its energy relative to diesel (FUEL_CONVERT_DIESEL_TO_THIS_FUEL); 0
/// without a fuel, for no volume or a conversion factor of 0. Both values are read as inputs
/// of the running function.
double FuelCostFromDiesel(CSubObj* fuel, double volume);
