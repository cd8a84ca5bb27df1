// An irrigation system: the object function that opens the entries of its chosen schedule
// form, the clean-up of application depths (shared with the management's schedule), and the
// month labels of its monthly depths.
#pragma once

class CAttr;
class CSubObj;

/// The depth clean-up of an application-depth table: of the n rows of the date column, every
/// negative depth before the last becomes 0 and the last holds the no value (its date ends the
/// last application); nothing for an empty date column. The OR of the stores.
int CleanApplDepths(CAttr* dates, CAttr* depths);

/// Object and start function: closes every entry of the system for the user and opens those of
/// the form IRRIGATION_CHOICE names; the application-depth form also cleans its depths. 1.
int FnIrrigationObj(CAttr* trigger, CSubObj* system);
/// The depth clean-up of IRRIG_BY_APPL_DEPTH_DEPTH; the OR of the stores.
int FnIrrigByApplDepthDepth(CAttr* trigger, CSubObj* system);
/// IRRIG_BY_MONTH_YR_MONTH_STR: twelve rows labelled "1/1" to "12/1"; the OR of the stores.
int FnIrrigByMonthTable(CAttr* trigger, CSubObj* system);
