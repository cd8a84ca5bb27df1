// Small pure functions of the perennial growth model: the three-point growth curve, the
// coefficient of a removal-height impact choice, the asymptotic limit on a take that reaches
// below a height, and the last digit of a removal on/off code.
#pragma once
#include <string>

#include "framework/catalog/float_array.h"

/// The curve through (x0, y0), (x1, y1), (x2, y2), level at x0 and x2, two cubic pieces meeting
/// at x1 with the slope min(3 (y1 - y0), 3 (y2 - y1)); one output per input, negatives as 0.
void CurveThreePointCubic(double x0, double x1, double x2, double y0, double y1, double y2,
                          const CFloatArray& xs, CFloatArray& ys);
/// CurveThreePointCubic at one x.
double PerennCurveValue(double x0, double x1, double x2, double y0, double y1, double y2, double x);
/// The coefficient of a VEG_PERENN_REMOVAL_HT_IMPACT choice; 0 for any other text.
double PerennRemovalHtImpactCoeff(const std::string& choice);
/// Limits a take of the available mass that reaches into the mass below a height: the part
/// above the height goes freely, the rest by 0.75 ^ (excess / slow part), nothing below the floor.
void PerennAsymptoticTake(double* take, double available, double belowHeight, double floor);
/// The last decimal digit of an on/off code (codes above 100 first folded into 1 to 100).
int ModVegLastDigit(int code);
