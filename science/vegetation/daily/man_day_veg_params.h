// The daily vegetation values of a combination: every management day of its management
// instance walked by the vegetation timeline, in passes that carry the state of one pass into
// the next under rotation.
#pragma once

class CAttr;
class CSubObj;

/// FN_MAN_DAYS_VEG_PARAMS on COMBO_OBJ: the 26 MAN_DAY_ vegetation values of every management
/// day (and MAN_DAY_BIOMASS_HT, which nothing computes, 0). An external combination sets the
/// first value of each to 0 or the empty text. Without rotation one pass; under rotation two,
/// or with a perennial-applied vegetation at the end passes until the second settled one, at
/// most four; the last pass's values are written. -1 when the walk fails, else 1 when a value
/// changed.
int FnManDayVegParams(CAttr* trigger, CSubObj* combo);
