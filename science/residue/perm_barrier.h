// Permanent barriers (grass strips and the like) that operations place and take away: the
// barrier's hydraulic roughness day by day on a slope's segments and a combination's management
// days, and a combination's cover-and-roughness n, total Manning's n and transport factor.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The class number of a retardance text: 1, 2, 4, 6 or 8; 2 for any other text.
int PermBarrierRetardClass(const char* text);

/// An addition (with its barrier's n) or removal of a barrier on its run day.
struct PermBarrierOp {
    int day = 0;
    bool add = true;
    double n = 0;
};
/// The barrier operations of a management in OP_DATE order, each operation's processes in
/// order; an added barrier's n is VegRetardanceN of its class with the owner's coefficients.
/// Each addition on an owner longer than limit (ft) asks the long-segment warning, at most
/// once per call and never again once it was answered 2 (the answer is kept per form).
std::vector<PermBarrierOp> PermBarrierOps(CSubObj* management, CSubObj* owner, double length, double limit,
                                          bool& asked);

/// One run of count days from the state n: on run day t the operations of day t, then n stored
/// at day (start + t) mod period of values when given.
void PermBarrierRun(double& n, const std::vector<PermBarrierOp>& ops, int start, int count, int period,
                    double* values);

/// FN_SEG_SIM_DAY_PERM_BARRIER_N: the daily barrier n of every segment of a slope.
int FnSegSimDayPermBarrierN(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_PERM_BARRIER_N: the barrier n of a combination's management days.
int FnManDayPermBarrierN(CAttr* trigger, CSubObj* combo);
/// FN_MAN_DAY_FLOW_ROUGH_VALS: the cover-and-roughness n, the total n and the transport factor
/// of a combination's management days.
int FnManDayFlowRoughVals(CAttr* trigger, CSubObj* combo);
