// The fuel object's own rules (energy content and diesel factor kept in step, a missing energy
// content filled at clean-up) and the fuel, cost and energy a slope's operations use per area.
#pragma once
#include <string>

#include "science/vegetation/man_fuel.h"

class CAttr;
class CSubObj;

/// True for a fuel object whose name is neither empty nor "#ENTRY_NONE" (any case).
bool IsRealFuel(CSubObj* fuel, const std::string& text);

/// Sets the energy content from a changed diesel factor, or the factor from a changed energy
/// content; nothing for any other attribute.
void InterlockFuelEnergy(CAttr* changed, CSubObj* fuel);
/// Fills a missing energy content (none, or not above 0) from the diesel factor.
void FuelCleanupFn(CSubObj* fuel);
/// The slope's diesel-equivalent volume, cost and energy per area over the simulation.
int FnSlopeFuelPerArea(CAttr* trigger, CSubObj* slope);
