// The start functions of a slope's layer control sub-objects (MASC, water balance, bulk
// density), which mark which of their parameters are in use.
#pragma once

class CAttr;
class CSubObj;

/// Start functions of the three sub-object types: the control parameters may be edited while
/// the switch is on (or missing), the value parameters while the source is the sub-object's
/// own. 0.
int FnMASCObj(CAttr* trigger, CSubObj* masc);
int FnWaterBalanceObj(CAttr* trigger, CSubObj* waterBalance);
int FnBulkDensityObj(CAttr* trigger, CSubObj* bulkDensity);
