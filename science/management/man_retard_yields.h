// The retardance and yield columns of a management's rows: the intercept, slope and class of the
// line from a planting's yield mass to its retardance class, the yield mass stored with a row and
// the harvest units derived from it, and the interlock that stores the mass of typed units.
#pragma once
#include <string>

class CAttr;
class CSubObj;

/// The retardance class key of an index 0 to 7; "NO_RETARD" for any other index.
std::string RetardClassName(int index);

/// MAN_OP_VEG_RETARD_Y_INT: the vegetation's intercept on a planting row, no value on others.
int FnManOpVegRetardEqnInt(CAttr* trigger, CSubObj* management);
/// MAN_OP_VEG_RETARD_SLOPE: the slope of the line through the row's intercept and its class at
/// the row's yield mass.
int FnManOpVegRetardEqnSlope(CAttr* trigger, CSubObj* management);
/// MAN_OP_VEG_RETARD_CLASS: the class of a planting row's yield mass on the vegetation's slope
/// and the row's intercept; empty on other rows.
int FnManOpVegRetardClass(CAttr* trigger, CSubObj* management);
/// The yield mass of each planting row, stored with the vegetation and unit mass it was
/// stored for, and the vegetation's row spacing.
int FnManOpVegStoreYieldMass(CAttr* trigger, CSubObj* management);
/// MAN_OP_VEG_NUM_HARV_UNITS from the stored yield mass while the row keeps its vegetation;
/// the vegetation's own units otherwise; "MB_NO_VEG_WHERE_SHOULD_BE" for a vegetation that
/// is neither stored nor open.
int FnCleanYieldArray(CAttr* trigger, CSubObj* management);
/// Typed harvest units of a row: its stored yield mass becomes units x unit mass.
void InterlockManOpVegNumHarvUnits(CAttr* attr, CSubObj* management);
