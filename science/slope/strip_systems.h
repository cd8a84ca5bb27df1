// The strip/barrier and contour systems: their object functions, the strip numbers of a
// rotational system, the upgrade of stored strip systems, and the check that strips and
// contouring agree (the row grade), run when the slope takes another system of either kind.
#pragma once

class CAttr;
class CSubObj;

/// FN_STRIP_BARRIER_SYSTEM_OBJ: marks the parameters the system's type uses as in use, sizes
/// the strip numbers of a rotational system and gives it the custom strip management. 0.
int FnStripBarrierSystemObj(CAttr* trigger, CSubObj* system);
/// FN_STRIP_BARRIER_OFFSET_STRIP_NUM: one strip number, or one per strip of a rotational
/// system, labelled from 1; whether the labels changed.
int FnStripBarrierOffsetStripNum(CAttr* trigger, CSubObj* system);
/// Upgrades a stored strip system by its science version (the rotation offsets per strip).
void StripBarrierCleanupFn(CSubObj* system);
/// FN_CONTOUR_SYSTEM_OBJ: reads the contour type and the row grade that applies to it. 0.
int FnContourSystemObj(CAttr* trigger, CSubObj* contourSystem);

/// Whether the slope's average row grade under the contour system (null: rows up and down the
/// slope) suits strips: 1 accepts, 0 refuses. A row grade close to the steepness only informs;
/// one above the limit for the steepness is refused; one above a tenth of it asks.
int StripRowGradeCheck(CSubObj* contourSystem, CSubObj* slope);
/// VALIDATE_STRIP_SYSTEM_PTR: with flag bit 2, a named strip system passes the row-grade check
/// with the slope's contour system.
int ValidateStripSystemPtr(CAttr* attr, const char* text, int index, int flags);
/// VALIDATE_CONTOUR_SYSTEM_PTR: with flag bit 2 and a named strip system on the slope, the
/// contour system that the new text names passes the row-grade check.
int ValidateContourSystemPtr(CAttr* attr, const char* text, int index, int flags);
