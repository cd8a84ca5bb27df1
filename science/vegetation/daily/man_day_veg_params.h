// The daily vegetation values of a combination: every management day of its management
// instance walked by the vegetation timeline, in passes that carry the state of one pass into
// the next under rotation.
#pragma once

#include "science/vegetation/daily/veg_timeline.h"

class CAttr;
class CSubObj;

/// Whether a combination's walk takes another pass: without rotation one pass; under rotation
/// a pass settles when the vegetation at its end is not perennial-applied, or when the
/// perennial measures changed by at most 5 % against the pass before; the walk ends at the
/// second settled pass, or after the last pass the bound allows (reported when unsettled).
class CComboPasses {
public:
    explicit CComboPasses(bool rotation) : m_rotation(rotation) {}
    /// After a pass: true when another one follows. perennial: the vegetation at the end of
    /// the pass is perennial-applied, with its state's measures.
    bool Another(bool perennial, const CPerennialMeasures& measures, CSubObj* vegetation);
    int Passes() const { return m_passes; }

private:
    bool m_rotation;
    bool m_oneMore = true;
    int m_passes = 0;
    CPerennialMeasures m_previous;
};

/// FN_MAN_DAYS_VEG_PARAMS on COMBO_OBJ: the 26 MAN_DAY_ vegetation values of every management
/// day (and MAN_DAY_BIOMASS_HT, which nothing computes, 0). An external combination sets the
/// first value of each to 0 or the empty text. Without rotation one pass; under rotation two,
/// or with a perennial-applied vegetation at the end passes until the second settled one, at
/// most four; the last pass's values are written. -1 when the walk fails, else 1 when a value
/// changed.
int FnManDayVegParams(CAttr* trigger, CSubObj* combo);
