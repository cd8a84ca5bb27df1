// Small operations of the slope science on its management layers: the row of an integer
// attribute holding a number, the management at a position along the slope, and the name shown
// for the management after a new-use break that an internal management replaces.
#pragma once
#include <string>

class CAttr;

/// A negative n as it is; else the first row whose value, truncated, equals n; -999 when none.
int AttrIndexOfInt(CAttr* attr, int n);
/// The MAN_PTR text of the layer whose stretch (previous end, end] of the cumulative lengths
/// (feet) holds the position; the last layer's beyond the slope, empty without layers.
std::string ManPtrAtPosition(CAttr* manHoriz, CAttr* manPtr, double position);
/// The text shown for the management after break index: at break 0 the management at the
/// position; else the first layer, not internal and not seen before, whose management has the
/// same (vegetation, date) rows as the management of layer index - 1, else the last layer
/// compared; the text of layer index - 1 when no layer could be compared.
std::string ManOpVegDateText(CAttr* manPtr, CAttr* manHoriz, CAttr* breaks, double position, int index);
