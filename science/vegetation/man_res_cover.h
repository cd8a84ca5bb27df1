// The surface cover of the residue a management's rows add.
#pragma once

class CAttr;
class CSubObj;

/// RES_ADDED_COVER of each row with a process list: the added residue's cover by its
/// residue's choice (by mass, by cover, by effect), else the cover of the row's amount on the
/// cover coefficient of the crop in effect. Stops (0, rows done kept) at an add-residue row
/// without its residue.
int FnManOpResAddedCover(CAttr* trigger, CSubObj* management);
