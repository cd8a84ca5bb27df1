// Checks on attributes shared with the science: ancestry, and the order of a date list.
#pragma once

class CAttr;
class CEntity;

/// True when the attribute is alive and entity is its owner or one of the owner's owners.
bool AttrIsWithin(CAttr* attr, CEntity* entity);

/// Reports every index of a date attribute whose count is below the previous one
/// ("ERR_DATE_INVALID") and then switches automatic update off; true when all are in order.
bool AttrCheckDateOrder(CAttr* attr);
