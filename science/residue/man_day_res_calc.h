// The daily residue calculation of a combination: the residue state of its management
// instance, stepped over the instance's days (a rotation until it settles), every pass writing
// the combination's day and layer columns.
#pragma once

class CAttr;
class CSubObj;

/// FN_MAN_DAY_RES_CALC on a COMBO_OBJ: every residue output of every management day; an
/// external combination gets 0 and one that is not ready the no value everywhere. The OR of
/// the stores, or -1 when a pass fails.
int FnManDayResCalc(CAttr* trigger, CSubObj* combo);
