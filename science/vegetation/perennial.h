// Calculation functions of the perennial vegetation sub-object (VEG_PERENNIAL).
#pragma once

class CAttr;
class CSubObj;

/// Retired functions of an earlier form of the perennial model: the catalog still binds them,
/// but no parameter names them, so they are never run. They touch nothing and return 0.
int FnVegPerennBirthDeath(CAttr* trigger, CSubObj* perennial);
int FnVegPerennSums(CAttr* trigger, CSubObj* perennial);
int FnVegPerennBirthDeathFromMonthlyForage(CAttr* trigger, CSubObj* perennial);
