// The root model of an earlier approach to perennial roots: daily active and woody root cohorts
// fed by a share of the live aboveground biomass, and the search of that share (the root birth
// coefficient) that makes the root mass peak at the perennial's maximum root mass. Its input
// series are no longer declared, so the calculation functions fall back without them.
#pragma once
#include <deque>

#include "framework/catalog/float_array.h"

class CAttr;
class CSubObj;

/// The settings of the root model (fractions, whole days, lb/ac).
struct PerennRootSettings {
    double activeToWoody = 0;
    int activeLifespan = 0;
    int woodyLifespan = 0;
    double maxRespiration = 0;
    double respirationAsBirth = 0;
    bool mature = false;   ///< passes repeated to a steady state
    double targetRootMass = 0;
    CSubObj* perennial = nullptr;  ///< named in the reports
};

/// The daily inputs of the root model, one value per row of the ideal live biomass.
struct PerennRootDays {
    CFloatArray liveMass;  ///< lb/ac
    CFloatArray netProd;   ///< lb/ac/day; 0 on rows it lacks
    CFloatArray limit;     ///< decomposition limit, fraction
};

/// Root cohorts in lb/ac, newest first.
struct PerennRootCohorts {
    std::deque<double> active;
    std::deque<double> woody;
};

/// One pass of the cohort model over the rows with the birth coefficient, from the cohorts as
/// they are; the largest total root mass of the pass.
double PerennRootPass(PerennRootCohorts& cohorts, double coeff, const PerennRootDays& days,
                      const PerennRootSettings& settings);
/// The passes of one trial from empty cohorts: one, or for a mature stand up to 10 until the
/// active and woody masses settle within 1 %; the largest total of the last pass.
double PerennRootTrial(PerennRootCohorts& cohorts, double coeff, const PerennRootDays& days,
                       const PerennRootSettings& settings);
/// The bisection of the coefficient in [0, 1], at most 10 trials, to within 1 % of the target;
/// the last trial's coefficient. A target that is not positive gives 0.
double PerennRootBirthCoeff(const PerennRootDays& days, const PerennRootSettings& settings);

/// VEG_PERENN_ROOT_BIRTH_COEFF by the search when the ideal live biomass series exists, else its
/// catalog default; the store's result.
int FnVegPerennRootmass(CAttr* trigger, CSubObj* perennial);
/// The live plus standing dead mass of each row of the live aboveground series; the OR of the
/// stores, 0 when there are no rows (the series is no longer declared).
int FnVegPerennTotalStandingBiomass(CAttr* trigger, CSubObj* perennial);
