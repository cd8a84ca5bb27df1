// The day pieces of the contour effect's walk, one for the segment and the combination forms:
// the operations of a management by day, the ridges' daily wear, the storm runoff measure of the
// contouring factor and the day's ridge effect.
#pragma once
#include <vector>

class CSubObj;
struct CRidgeStuff;

/// The surface-disturbing processes of the operations of one day of a management.
struct ContourOpDay {
    int day = 0;  ///< days after the first operation
    std::vector<CSubObj*> processes;
};
/// A management's operations grouped by day (in date order), days counted from its first;
/// the first operation's date into firstDate when given (0 without operations).
std::vector<ContourOpDay> ContourOpDaysOf(CSubObj* management, int* firstDate = nullptr);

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
