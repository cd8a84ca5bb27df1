// The topographic factor of a profile's segments, day by day: the rill exponent of the cover
// effect, the slope-length exponent and the rill-to-interrill term it comes from, and the
// steepness factor, the LS at the top and bottom of each segment, its average over the segment
// and the centroid of its detachment.
#pragma once

class CAttr;
class CSubObj;

/// SOIL_RILL_RATIO of the SOIL of segment in the pointers of SEG_SOIL; 0 without a soil or a
/// ratio.
double SegSoilRillRatio(CAttr* soils, int segment);
/// b = 0.05 + 0.01 x min(1, 6.024744486282947e-6 x B^2 x (1 - D)) of the buried residue B
/// (lb/ac/in) and the density factor D.
double RillExponent(double buriedResidue, double density);
/// F = (sin / 0.0896377) / (3 sin^0.8 + 0.564374) of a steepness in percent.
double RillInterrillSteepnessTerm(double steepness);
/// beta_left = r (0.45 + 1.55 P^2) exp(-b g) / exp(-0.025 g), g the cover (percent) weighted
/// by 0.4 at b = 0.05 up to 1 at b = 0.06.
double RillInterrillBetaLeft(double rillRatio, double priorLandUse, double rillExponent, double coverPercent);
/// m = beta / (1 + beta), beta = F x beta_left.
double SlopeLengthExponent(double steepnessTerm, double betaLeft);

/// The LS values of a segment from x_top to x_bottom (feet from the top of erosion).
struct SegmentLS {
    double top = 0, bottom = 0;
    double average = 0;   ///< (LS_bottom x_bottom - LS_top x_top) / length
    double centroid = 0;  ///< of the detachment, feet from the top of erosion
};
/// The LS values of a segment of the steepness (percent) and the length exponent; a segment
/// without length has the LS and the centroid of its bottom.
SegmentLS SegmentLSValues(bool coldRegion, double steepness, double top, double bottom, double exponent);

/// FN_SEG_SIM_DAY_RILL_EXP: SEG_SIM_DAY_RILL_EXP of every day and segment.
int FnSegSimDayRillExp(CAttr* trigger, CSubObj* slope);
/// FN_SEG_SIM_DAY_SLOPE_LENGTH_EXPON: SEG_SIM_DAY_SLOPE_LENGTH_EXPON and
/// SEG_SIM_DAY_BETA_LEFT_SIDE, or the frozen-soil method's fixed exponent.
int FnSegSimDaySlopeLengthExpon(CAttr* trigger, CSubObj* slope);
/// FN_SEG_AND_SLOPE_SIM_DAY_LS: SEG_S_VAL and the daily S, LS at top and bottom, average LS and
/// centroid of every segment, by sections or by the network of input segments; the slope's
/// length-weighted LS of each day in SLOPE_SIM_DAY_L_VAL.
int FnSegAndSlopeSimDayLS(CAttr* trigger, CSubObj* slope);
