// The flow spread inputs of a treatment area's practice inputs: how the spread is found, the
// flow spread object that calculates it, the inlet values and the peak inflow that drive it,
// the total spread area handed to the split design, and the inputs of a flow spread object.
#pragma once

class CAttr;
class CSubObj;

/// The largest total spread area stored (ft2); a larger one is stored as this with a message.
inline constexpr double kZtSpreadTotalAreaMax = 10000;

/// The peak inflow rate (ft3/s) into a design element: per storm step of its main design the
/// incoming runoff and drain volumes times their multipliers, each contribution clipped at 0,
/// summed; the largest sum over the first step. 0 for no element, fewer than two storm times
/// or a first step not above zero.
double ZtElementPeakInflowRate(CSubObj* element);

int FnZTInfilPractInputSpreadHowCalc(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractInputSpreadPtr(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractInputSpreadVals(CAttr* trigger, CSubObj* inputs);
int FnZTInfilPractSpreadTotalArea(CAttr* trigger, CSubObj* inputs);
/// The five inputs of a flow spread object: filled from the practice inputs that hold it and
/// made read-only while their spread is calculated; a design's own object keeps them editable.
int FnZtRratFlowSpreadInputs(CAttr* trigger, CSubObj* spread);
