// The ridge formulas shared by the contour, erosion and residue science: the contouring factor
// of a ridge height and storm, the ridge roughness factor and its inverse. Heights in inches,
// steepness and row grade in percent.
#pragma once

/// The contouring factor in (0, 1] of ridges of height h (at most 8 counts) under the storm
/// runoff measure q, with the minimum contour coefficient, the sine of the slope angle, the row
/// grade and the steepness; never below 0.95 exp(-cmin h) + 0.05, 1 for rows downhill.
double ContourEffectCalc(double ridgeHeight, double runoff, double minContourCoeff, double sinAngle,
                         double rowGrade, double steepness);
/// The ridge roughness factor of a ridge height; below 6 % the slope plays no part.
double RidgeHeightFactor(double steepness, double sinAngle, double ridgeHeight);
/// The ridge height in [0, 20] whose RidgeHeightFactor is the target, by at most 20 bisections
/// stopping within 0.001; the last midpoint tried.
double RidgeHeightFactorInverse(double steepness, double sinAngle, double target);
