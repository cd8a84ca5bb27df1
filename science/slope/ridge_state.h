// The ridge state of the daily contour calculation: the roughness ridge worn day by day, the
// ridge of the last surface disturbance, the ratio of equal ridge effect and the wear
// coefficient, and the reset a surface-disturbing operation makes of it. Heights in inches.
#pragma once

class CSegStuff;
class CSubObj;

/// The ridges of one segment (or combination) through the days. The "amount" parts wear with
/// the day's rainfall depth, the "energy" parts with its erosivity.
struct CRidgeStuff {
    double equivalenceRatio = 1.0;  ///< height of equal ridge effect over the blended height
    double roughAmount = 0;         ///< Hr1: 40 % of a freshly built ridge
    double roughEnergy = 0;         ///< Hr2: 60 % of a freshly built ridge
    double contourAmount = 0;       ///< Hc1: the last disturbance's ridge, 40 %
    double contourEnergy = 0;       ///< Hc2: the last disturbance's ridge, 60 %
    double decayCoeff = 0.013;      ///< wear per unit of erosivity of the energy parts

    double Roughness() const { return roughAmount + roughEnergy; }
    double Contour() const { return contourAmount + contourEnergy; }
    void Reset() { *this = CRidgeStuff(); }
};

/// The ridges that the surface-disturbing process in seg.operation (OP_PERC_SURF_DIST and
/// OP_RIDGE_HEIGHT, 0 when missing) leaves: the new ridge blended with the surviving one on
/// the undisturbed part, its height of equal effect at the segment's steepness and sine, and
/// the wear coefficient of the result.
void OpRidgeHeightAfter(const CSegStuff& seg, CRidgeStuff& ridges);
/// The same from the disturbed portion (fraction) and the ridge height the process builds.
void RidgeStateAfterDisturbance(double disturbed, double height, double steepness, double sinAngle,
                                CRidgeStuff& ridges);
