// The fuel of a management: its diesel-equivalent use, cost and energy per area, and the
// interlock that keeps the management's fuel and its rows' fuels in step.
#pragma once

class CAttr;
class CSubObj;

/// The diesel energy content (BTU per gallon).
inline constexpr double kDieselBtuPerGallon = 138694;

/// MAN_EQUIV_DIESEL_USE_PER_AREA, MAN_FUEL_COST_PER_AREA and MAN_ENERGY_USE_PER_AREA over one
/// pass of the rows; a harvest's diesel per yield mass takes the yield of the latest planting
/// before it (in a rotation, before the first planting the last one's). -1, storing nothing,
/// without row fuels, for a row without its operation or a planting without its vegetation.
int FnManFuelPerArea(CAttr* trigger, CSubObj* management);
/// MAN_FUEL_USE_PTR chosen: every row takes it; a row's MAN_OP_FUEL_USE_PTR changed: the
/// management's fuel becomes the rows' common fuel, or "#ENTRY_NONE" when they differ.
void InterlockManFuelUsePtr(CAttr* attr, CSubObj* management);
