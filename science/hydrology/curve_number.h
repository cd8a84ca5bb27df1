// The daily runoff curve number of a profile's segments: the curve number of the soil's
// hydrologic class under the day's cover, roughness, density and buried biomass, lifted by
// non-erodible cover, scaled by the climate's runoff adjustment and, where the water balance
// runs, corrected for the soil water and long storms; with the day's Manning's n and the
// transport factor it gives. The formulas of a day are plain functions so that the combo
// form and the tests use them alone.
#pragma once
#include "science/common/layer_controls.h"

class CAttr;
class CSubObj;

/// Subsurface biomass (lb/ac/in) above 1750 limited smoothly toward 2187.5:
/// 1750 (1 + 0.25 (1 - e^(k (B - 1750)))), k = ln 0.25 / 1750; 1750 and below as given.
double LimitSubBiomass(double biomass);
/// Non-erodible cover e (fraction) of which p is permanent lifts the curve number toward 100:
/// ((1 - p) 100 + CN0 p) e + (1 - e) CN0, within 10 to 100.
double NonErodibleCoverCN(double baseCN, double nonErodible, double permanent);
/// The curve number whose retention 1000 / CN - 10 is scaled by the adjustment a.
double RunoffAdjustedCN(double curveNumber, double adjustment);
/// Manning's n of surface cover c (fraction) and random roughness r (in, counted up to 5):
/// at least 0.01.
double CoverRoughnessN(double cover, double roughness);
/// The total of four parts of Manning's n: their sum, or with the power rule
/// (Σ n^1.5)^(2/3); a negative term, the no value among them, counts 0.
double TotalManningsN(double vegetation, double coverRough, double standingResidue, double barrier,
                      bool powerRule);

/// The soil-water balance of one segment, day by day (mm). The normal store and the weight
/// factor must be above 0.
class SegWaterBalance {
public:
    explicit SegWaterBalance(const CWBControlsClass& controls) : m_controls(controls) { Reset(); }
    /// The start of a segment: the normal store, not running, no ET yet.
    void Reset();

    struct Day {
        double precip = 0;        ///< mm
        bool doWB = false;        ///< the day object's switch
        double rainDuration = 0;  ///< hours of the rain data
        double duration = 0;      ///< hours of the storm
        double liveBiomass = 0;   ///< kg/ha
        double coverMass = 0;     ///< kg/ha
        double potentialET = 0;   ///< mm
    };
    /// One day for the curve number CN1 (after the climate adjustment): the day's final curve
    /// number, CN1 on a day the balance did not run. Then stops or starts by the switch.
    double Step(double cn1, const Day& day);

    double store = 0;  ///< WB at the end of the day; the no value while stopped
    double lastPotentialET = 0;
    double lastAdjustedET = 0;
    bool running = false;

private:
    CWBControlsClass m_controls;
};

/// Calculation function of the nine daily segment outputs of the curve number, water balance
/// and Manning's n; the OR of the store results.
int FnSegSimDayCN(CAttr* trigger, CSubObj* slope);
/// FN_SIM_DAY_CN: the combination's curve numbers and water balance of every simulation day
/// from the cover of its management days; the OR of the store results.
int FnSimDayCN(CAttr* trigger, CSubObj* combo);
