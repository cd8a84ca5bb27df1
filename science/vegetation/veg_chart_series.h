// The biomass, residue and root columns of a growth chart entered directly: live biomass from
// canopy cover (or grown as daily cohorts for a modeled annual), the rates at which dying
// biomass and roots become residue, and the standing and flat residue those rates build up
// while they decompose.
#pragma once
#include <vector>

#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// The decomposition settings of a vegetation's residue with its daily decomposition limits.
struct VegDecompInputs {
    double decompCoeff = 0;          ///< RES_SURF_DECOMP_COEFF, per day
    double standingDecompFrac = 0;   ///< STANDING_DECOMP_FRAC
    double stemDecompMult = 1;       ///< STEM_DECOMP_MULT
    double flatLimit = 0;            ///< VEG_DECOMP_LIMIT, the limit without a climate series
    int plantDate = 0;               ///< PLANT_DATE, day of the year
    CFloatArray dailyLimits;         ///< the climate's 365 limits; empty without them
    /// exp(-limit x decompCoeff) on the day counted from the chart's day 0.
    double Factor(int counter) const;
};

/// The residue's settings read from VEG_RES (none: no decay, stems at 1, both limits used) and
/// the limits of the assumed climate; each read is recorded as an input.
VegDecompInputs VegReadDecompInputs(CSubObj* vegetation);
/// The assumed climate's daily decomposition limits (365 values, U_FRACTION) that the two
/// switches choose; empty without a climate, a plant date or such a series.
CFloatArray VegClimateDecompLimits(CSubObj* vegetation, bool useTempLimit, bool usePptLimit);
/// The row (0 to 364) of a day-of-year series for a day counted from the plant date.
int VegDecompLimitRow(int counter, int plantDate);

/// One day's decay of the standing stems: the stem fraction falls by (1 - factor) x mult
/// (to 0 once no stem stands); the share of the standing mass that falls that day.
double VegStemFallStep(double& stemFraction, double factor, double mult);

/// The daily cohort growth of a modeled annual over its chart rows.
struct VegCohortGrowth {
    std::vector<double> live;        ///< lb/ac per row
    std::vector<double> toStanding;  ///< lb/ac/day over the interval ending at the row
    std::vector<double> toFlat;      ///< lb/ac/day over the interval ending at the row
    double peakTotal = 0;            ///< live plus standing at the peak row
    bool converged = false;
};
/// The cohort lifespan and birth scale fitted so that live plus standing mass at the peak of
/// the biomass meets the peak biomass (at most 50 passes); without convergence the closest
/// pass walked to the last row.
VegCohortGrowth VegBiomassCohortFit(const std::vector<int>& days, const std::vector<double>& biomass,
                                    const VegDecompInputs& decomp, double deathToFlat);

/// VEG_BIOMASS and the three residue addition rates of a chart entered directly; 0 without
/// writing for a chart from the perennial model.
int FnVegBiomass(CAttr* trigger, CSubObj* vegetation);
/// STANDING_RES built up from STAND_RES_ADD_RATE while it decomposes and falls.
int FnVegStandingRes(CAttr* trigger, CSubObj* vegetation);
/// FLAT_RES built up from the two surface rates and the falling standing residue.
int FnVegFlatRes(CAttr* trigger, CSubObj* vegetation);
/// ROOTMASS_ADD_BY_DEATH_RATE: each fall of root mass spread over the days to the next row;
/// 0 without writing for a chart from the perennial model.
int FnVegRootmass(CAttr* trigger, CSubObj* vegetation);
