// The time-area routing of a design storm through one routing element: the element function
// that loads the element, writes its layer stores and runs the storm's steps, and the bounds
// the step loop keeps.
#pragma once

class CAttr;
class CSubObj;

/// The most sub-steps of one time step; the step is finished without limits when reached.
inline constexpr int kZtMaxSubsteps = 100000;

/// The element's per-layer stores, curve number, potential storage and per-step flows over
/// the design storm; toggles the element's calculation-done switch and queues its readers.
int FnTimeAreaElemFlow(CAttr* trigger, CSubObj* element);

/// Called with each element whose routing run ends (a test records the order); none by default.
using ZtElementRunHook = void (*)(CSubObj* element);
void ZtSetElementRunHook(ZtElementRunHook hook);
