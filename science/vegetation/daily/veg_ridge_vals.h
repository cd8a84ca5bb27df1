// The values a starting vegetation fixes for a slope segment until the next start: its
// retardance class, the roughness it gives along the slope and the largest ridge height its
// rows can build.
#pragma once
#include <string>

class CSubObj;
class CVegInstance;

/// The roughness across the rows (q) and the ridge height (r) of a row spacing class, from the
/// class's roughness nRet and m = class x the maximum ridge coefficient; false (q = r = 0) for
/// a text that names no row spacing.
bool VegRowSpacingValues(const std::string& rowSpacing, double nRet, double m, double& q, double& r);
/// The roughness base: t = sqrt(g / |S|) within 0..1 (0 on a flat segment), then
/// (1 - t) (nRet - q) + q.
double VegRowRoughnessBase(double rowGrade, double steepness, double nRet, double q);
/// The retardance class yieldMass x retardSlope + retardYInt within 0..7, its roughness base
/// and the maximum ridge height (in) of the instance's vegetation on the segment. An unknown
/// row spacing is reported once per text.
void CalcVegContourRidgeVals(CSubObj* slope, const CVegInstance& instance, int segment, double* retardClass,
                             double* nBase, double* ridgeMax);
