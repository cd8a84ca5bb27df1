// Consumptive water use of vegetation: the reference copy of a vegetation's growth series in
// its consumptive-use sub-object, and the daily water use that the sub-object's rate table
// gives along a management, for every day and segment of a slope or every management day of
// a combination.
#pragma once

class CAttr;
class CSubObj;

/// FN_VEG_CONS_USE_SET_UP on VEG_CONSUMPTIVE_WATER_USE: the owning vegetation's dates, canopy,
/// root mass, fall height and live cover copied into the VEG_CONS_USE_BASE_ series. 0 without
/// the object or its vegetation, else the OR of the stores.
int FnVegConsumptiveUseSetUp(CAttr* trigger, CSubObj* consumptiveUse);
/// FN_SEG_SIM_DAYS_VEG_CONS_WATER on SLOPE: SEG_SIM_DAY_VEG_CONS_WATER_USE of every day and
/// segment, each segment walking its management's cycles over the simulation (every cycle
/// applies the operations). By cells: the combinations' values; -1 without a simulation.
int FnSegSimDaysVegConsWaterUse(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_VEG_CONS_WATER_USE on COMBO_OBJ: MAN_DAY_VEG_CONS_WATER_USE of every day of the
/// combination's management instance.
int FnManDayVegConsWaterUse(CAttr* trigger, CSubObj* combo);
