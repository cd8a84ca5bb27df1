// The residue a management's rows add: the walk over the rows in date order with the crop that
// grows between them.
#pragma once

class CAttr;
class CSubObj;

/// Whether a planting on a day of the year (0 to 364) lies within the days allowed before and
/// after the vegetation's planting day (1 to 365), counted around the year's end.
bool PlantingDayAccepted(int plantingDay, int allowedDays, int day);

/// RES_ADDED (flat) and STANDING_RES_ADDED_BY_DESC of each row, walking the rows in date order
/// with the growing crop (twice for a rotation, the first pass only carrying the crop to the
/// cycle's end). A typed amount on a row that adds residue stands unless its operation was
/// just chosen. An add-residue row without its residue is reported and left as it is, the
/// other rows are written, and the result is -1.
int FnManOpResAdded(CAttr* trigger, CSubObj* management);
