// The row grade: the steepness along the crop rows or contour furrows of each segment and of the
// whole slope, from the slope's contour system, and the calculation function that stores them.
#pragma once
#include <vector>

class CAttr;
class CSubObj;

/// The row grade of each segment (percent slope, one per segment) and the slope's
/// length-weighted row grade, from the contour system (none: rows run up and down the slope).
/// The profile is rebuilt first when SLOPE_HORIZ lies more than 0.1 ft from the segments' total.
void SlopeRowGrades(CSubObj* contourSystem, CSubObj* slope, std::vector<double>& grades, double& slopeGrade);

/// FN_ROW_GRADE: SEG_ROW_GRADE, SLOPE_ROW_GRADE and SLOPE_RELATIVE_ROW_GRADE (stored from a
/// fraction); the OR of the changed results.
int FnRowGrade(CAttr* trigger, CSubObj* slope);
