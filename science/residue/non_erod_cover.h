// Non-erodible cover (gravel, plastic, blankets) that operations lay on the soil and take away
// again: the running state of one segment, its additions and removals, one run over days, and
// the daily cover and permanent share of every segment of a slope.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The running state: the cover at the last addition (percent), its permanent share (percent),
/// the half life (whole days, at least 1) and the days since the last addition.
struct CNonErodState {
    double cover = 0;
    double perm = 100;
    int halfLife = 365;
    int days = 0;
    /// The cover left today, C 0.5^(n/H), percent.
    double Today() const;
};

/// One addition of cover A (percent) with half life h (days; below 1 counts 1) and permanent
/// share p (percent).
void NonErodAdd(CNonErodState& state, double cover, double halfLife, double perm);
/// One removal of the share R (percent) of the cover left today.
void NonErodRemove(CNonErodState& state, double share);

/// An addition or removal process of a management, on its run day.
struct NonErodOp {
    int day = 0;
    bool add = true;
    double cover = 0;     ///< A of an addition, R of a removal (percent)
    double halfLife = 0;  ///< days
    double perm = 0;      ///< percent
};
/// The additions and removals of a management in OP_DATE order, each operation's processes in
/// order; a parameter that cannot be found counts 0.
std::vector<NonErodOp> NonErodOps(CSubObj* management);

/// One run of count days: on run day t the operations of day t, then the day's cover and
/// permanent share (percent) stored at day (start + t) mod period of the arrays when they are
/// given (none for a period below 1), then a day more since the last addition.
void NonErodRun(CNonErodState& state, const std::vector<NonErodOp>& ops, int start, int count, int period,
                double* cover, double* perm);

/// The daily non-erodible cover and its permanent share of every segment of a slope.
int FnSegSimDayNonErodCover(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_NON_EROD_COVER on COMBO_OBJ: MAN_DAY_NON_EROD_COVER and _PERM over the management
/// days, a rotation run again from its end state while that changes (at most four runs); the no
/// value while the combination is not ready.
int FnManDayNonErodCover(CAttr* trigger, CSubObj* combo);
