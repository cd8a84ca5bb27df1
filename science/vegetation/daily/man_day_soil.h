// A combination's vegetation roughness and ridge height, and its soil, by management day.
#pragma once

class CAttr;
class CSubObj;

/// FN_MAN_DAY_VEG_N_RIDGE_HEIGHT on COMBO_OBJ: MAN_DAY_VEGETATION_N and MAN_DAY_VEG_RIDGE_HEIGHT
/// 0 on every management day, whatever grows. An external combination: the OR of the two
/// stores; otherwise 1. The management's stored dates are not touched.
int FnManDaysVegNRidgeHeight(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_SOIL_PTR on COMBO_OBJ: MAN_DAY_SOIL_PTR of every management day, the combination's
/// current soil at day 0 and, from the day after a surface-disturbing operation of the
/// management that names a soil, that soil. The operations are taken in stored order and the
/// walk stops at a date before its predecessor's. A one-day simulation stores the current soil
/// at day 0 only. 1 when a day after the first took another soil than it held.
int FnManDaySoilPtr(CAttr* trigger, CSubObj* combo);
