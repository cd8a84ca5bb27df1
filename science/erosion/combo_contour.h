// The contour effect of a combination day by day: the ridges its management's surface
// disturbances build, worn by the day's erosivity and rainfall, and from them the contouring
// factor, the ridge effect and the ridge heights of every simulation day. The day pieces (the
// operations by day, the wear, the storm's runoff measure, the factor and the ridge effect) are
// those of the segment form's walk.
#pragma once
#include <vector>

class CAttr;
class CSubObj;
struct CRidgeStuff;

/// The surface-disturbing processes of the operations of one day of a management.
struct ContourOpDay {
    int day = 0;  ///< days after the first operation
    std::vector<CSubObj*> processes;
};
/// A management's operations grouped by day (in date order), days counted from its first.
std::vector<ContourOpDay> ContourOpDaysOf(CSubObj* management);

/// The day's wear of the ridges: the erosivity-worn parts lose the cover's share of the wear
/// coefficient times the day's erosivity, the rain-worn parts keep the rain's share.
void RidgeDayWear(CRidgeStuff& ridges, double coverShare, double erosivity, double rainKept);

/// The storm runoff measure of the contouring factor: the design storm's excess (in/h, none
/// below 0) or, with the 10-year storm, the runoff of the storm of erosivity 200 at the curve
/// number and initial abstraction; over the base discharge B where B is above kZeroBelow.
double ContourStormRunoff(double excess, bool tenYearStorm, double curveNumber, double abstraction, double base);

/// The ridge effect of a day from the combined ridge's roughness height, the steepness and sine,
/// the row grade and the day's contouring factor: 1 when it is off; limited so that with the
/// factor it never exceeds the ridges' own effect.
double RidgeDayEffect(bool on, double roughness, double steepness, double sinAngle, double rowGrade, double factor);

/// FN_SIM_DAY_CONTOUR_EFFECT: SIM_DAY_CONTOUR_FACTOR, SIM_DAY_CONTOUR_RIDGE_HEIGHT,
/// SIM_DAY_EFFECTIVE_RIDGE_HEIGHT and SIM_DAY_RIDGE_EFFECT of a combination (0 everywhere on
/// an external one); a rotation is walked until its ridges settle, at most
/// kContourSpinUpPasses passes, then stored in one more.
int FnSimDayContourEffect(CAttr* trigger, CSubObj* combo);
