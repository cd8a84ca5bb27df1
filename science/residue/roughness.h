// Random roughness of the soil surface: raised by soil-disturbing operations and new-biomass
// removal, lowered by rain, rebuilt as the soil consolidates toward the management's long-term
// roughness; with the roughness subfactor, for every segment of a slope. Lengths in mm.
#pragma once
#include <limits>
#include <vector>

#include "science/common/seg_state.h"

class CAttr;
class CSubObj;

/// What the roughness model reads besides its state, for one segment; the daily columns are the
/// segment's, indexed by simulation day.
struct RoughContext {
    double clay = 0, silt = 0;  ///< fractions of the segment's soil
    double years = 0;           ///< years to consolidate
    double nwrrFraction = 0.8;  ///< the biomass share of the texture adjustment
    std::vector<double> canopy;     ///< canopy-cover subfactor
    std::vector<double> flatCover;  ///< flat cover, percent
    double initialFlatCover = 0;    ///< percent, the day before day 0
    // A running new-biomass-removal period.
    double target = 0;
    double remaining = 0;
    double total = 0;
    double rate = 0;
    double startRoughness = 0;

    /// T, the consolidation time in days.
    double Days() const { return 365 * years; }
    /// The texture factor max(0.6, 1.47 clay^0.27 + 0.16 silt^0.25), worked out again only when
    /// the clay or silt has changed.
    double TextureFactor() const;

private:
    mutable double m_textureClay = std::numeric_limits<double>::quiet_NaN();
    mutable double m_textureSilt = std::numeric_limits<double>::quiet_NaN();
    mutable double m_texture = 0;
};

/// The state before the first day: base, cycle and final roughness 6.0, fraction 1.0, clock 0,
/// consolidated roughness 6.1, saved fraction 1.0, roughness 6.1, biomass 0, with the long-term
/// roughness and the switches given.
void RoughStateInit(CRoughnessStuff& state, double longTerm, int biomassAdjust, int decay);

/// A roughness adjusted for the soil's texture and, with the biomass switch, the buried biomass;
/// never below the final roughness, and unchanged when not above it.
double RoughTextureAdjust(const CRoughnessStuff& state, const RoughContext& context, double roughness);
/// The roughness subfactor; above 1 for surfaces smoother than the base roughness.
double RoughSubfactor(const CRoughnessStuff& state, double roughness);
/// The roughness of a subfactor: the cycle roughness above 1.
double RoughFromSubfactor(const CRoughnessStuff& state, double subfactor);
/// The consolidation curve at the clock: a logistic rise from the smaller of the base and cycle
/// roughness to the adjusted long-term roughness over the consolidation time (that roughness at
/// once when the time is under a day).
double RoughConsolCurve(const CRoughnessStuff& state, const RoughContext& context);
/// The clock at which the curve gives the roughness; 0 when the roughness or the adjusted
/// long-term roughness is not above the base, the consolidation time at or beyond the curve's end.
int RoughConsolDays(const CRoughnessStuff& state, const RoughContext& context, double roughness);
/// The roughness after a day's rain (mm) and erosivity on simulation day day.
double RoughDecay(const CRoughnessStuff& state, const RoughContext& context, int day, double precipitation,
                  double erosivity);
/// One disturbing process: surface share p, initial roughness r0 (mm), tillage intensity q.
void RoughOperationDisturb(CRoughnessStuff& state, const RoughContext& context, double p, double r0, double q);

/// FN_SEG_SIM_DAY_ROUGH_CALC on SLOPE: SEG_SIM_DAY_ROUGHNESS, _ROUGHNESS_END, _SR and
/// SEG_INIT_ROUGHNESS of every segment.
int FnSegSimDayRoughCalc(CAttr* trigger, CSubObj* slope);
/// FN_MAN_DAY_ROUGH_CALC on COMBO_OBJ: MAN_DAY_ROUGHNESS, _ROUGHNESS_END and MAN_DAY_SR of every
/// management day of the combination's instance, each day with its own soil; 0 everywhere for an
/// external combination, the no value while the combination is not ready.
int FnManDayRoughCalc(CAttr* trigger, CSubObj* combo);
