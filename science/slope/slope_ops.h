// Small operations of the slope science on its management layers: the row of an integer
// attribute holding a number, the management at a position along the slope, and the name shown
// for the management after a new-use break that an internal management replaces.
#pragma once
#include <string>

#include "science/slope/man_breaks.h"

class CAttr;
class CSubObj;

/// The text shown for the management after break index: at break 0 the management at the
/// position; else the first layer, not internal and not seen before, whose management has the
/// same (vegetation, date) rows as the management of layer index - 1, else the last layer
/// compared; the text of layer index - 1 when no layer could be compared.
std::string ManOpVegDateText(CAttr* manPtr, CAttr* manHoriz, CAttr* breaks, double position, int index);
/// ManOpVegDateText over the slope's MAN_PTR, MAN_HORIZ and MAN_NEW_USE_BREAK, as the break-list
/// and layer builds show an internal management.
ManDisplayText SlopeManDisplayText(CSubObj* slope);
